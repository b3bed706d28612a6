// The one place the library's messages go. Every "Sprinx: " line (and the gzip, zip and zlib
// ones) is written to messageStream(), std::cerr unless a sink has been set; the few lines that
// have always gone to standard output are written to noticeStream(), std::cout unless set.
// Tests set a sink to read what was said without touching the process's own streams.
#ifndef SPRINX_MESSAGES_H
#define SPRINX_MESSAGES_H

#include <ostream>

namespace Sprinx {

std::ostream& messageStream();
std::ostream& noticeStream();

// Sends later messages (notices) to `sink`, null for the default stream; returns the sink set
// before, to be handed back to restore it. The sink must outlive its use; set it while no
// reader or writer runs on another thread.
std::ostream* setMessageSink(std::ostream* sink);
std::ostream* setNoticeSink(std::ostream* sink);

// Both sinks set for one scope, the earlier ones restored at its end.
class MessageSinkScope
{
public:
    explicit MessageSinkScope(std::ostream& messages) : MessageSinkScope(messages, noticeStream()) {}
    MessageSinkScope(std::ostream& messages, std::ostream& notices)
        : oldMessages(setMessageSink(&messages)), oldNotices(setNoticeSink(&notices))
    {}
    ~MessageSinkScope()
    {
        setMessageSink(oldMessages);
        setNoticeSink(oldNotices);
    }
    MessageSinkScope(const MessageSinkScope&) = delete;
    MessageSinkScope& operator=(const MessageSinkScope&) = delete;

private:
    std::ostream* oldMessages;
    std::ostream* oldNotices;
};

} // namespace Sprinx

#endif
