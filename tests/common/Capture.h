// What the library says: its messages and its few progress lines (which the library sends to
// the standard output) are caught through the library's message sink, so a test sees only the
// library's lines, not whatever else the process writes.
#ifndef SPRINX_CAPTURE_H
#define SPRINX_CAPTURE_H

#include "Messages.h"

#include <sstream>
#include <string>

namespace testutil {

namespace detail {
struct Caught
{
    std::ostringstream text;
    std::ostream* before = nullptr;
};
inline Caught& messages()
{
    static Caught caught;
    return caught;
}
inline Caught& notices()
{
    static Caught caught;
    return caught;
}
} // namespace detail

inline void captureMessages()
{
    detail::messages().text.str("");
    detail::messages().before = Sprinx::setMessageSink(&detail::messages().text);
}
inline std::string capturedMessages()
{
    Sprinx::setMessageSink(detail::messages().before);
    return detail::messages().text.str();
}

inline void captureOutput()
{
    detail::notices().text.str("");
    detail::notices().before = Sprinx::setNoticeSink(&detail::notices().text);
}
inline std::string capturedOutput()
{
    Sprinx::setNoticeSink(detail::notices().before);
    return detail::notices().text.str();
}

} // namespace testutil

#endif
