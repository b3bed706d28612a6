// The library's message sinks.
#include "Messages.h"

#include <atomic>
#include <iostream>

namespace Sprinx {

namespace {

// Both stream functions load their sink on every call and fall back to the process stream when it
// is null, so a swap takes effect at the next call, while a reference fetched earlier still names
// the old sink.
std::atomic<std::ostream*> messageSink{nullptr};
std::atomic<std::ostream*> noticeSink{nullptr};

} // namespace

std::ostream& messageStream()
{
    std::ostream* sink = messageSink.load(std::memory_order_acquire);
    return sink ? *sink : std::cerr;
}

std::ostream& noticeStream()
{
    std::ostream* sink = noticeSink.load(std::memory_order_acquire);
    return sink ? *sink : std::cout;
}

std::ostream* setMessageSink(std::ostream* sink) { return messageSink.exchange(sink, std::memory_order_acq_rel); }

std::ostream* setNoticeSink(std::ostream* sink) { return noticeSink.exchange(sink, std::memory_order_acq_rel); }

} // namespace Sprinx
