// What the library says. Its messages go to the process's standard error stream, and a few
// progress lines to the standard output; this is the one place the tests know that.
#ifndef SPRINX_CAPTURE_H
#define SPRINX_CAPTURE_H

#include <gtest/gtest.h>

#include <string>

namespace testutil {

inline void captureMessages() { testing::internal::CaptureStderr(); }
inline std::string capturedMessages() { return testing::internal::GetCapturedStderr(); }

inline void captureOutput() { testing::internal::CaptureStdout(); }
inline std::string capturedOutput() { return testing::internal::GetCapturedStdout(); }

} // namespace testutil

#endif
