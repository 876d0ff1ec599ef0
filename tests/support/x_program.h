// What the end-to-end tests of the real program share on top of the X session: the
// program's path, the tools a test needs or it skips, and reading the tools' output.
#pragma once
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "tests/support/x_session.h"

namespace x_session {

inline const std::string kProgram = std::string(VELLUMI_BINARY_DIR) + "/bin/vellumi-bin";

// The text without the line ends and spaces at its end (a window id from xdotool).
inline std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// The number after key in text (xwininfo's "Width:" and the like), or -99999 without it.
inline int ValueAfter(const std::string& text, const std::string& key)
{
    const std::size_t at = text.find(key);
    return at == std::string::npos ? -99999 : std::atoi(text.c_str() + at + key.size());
}

// The first of the tools that is not on the PATH, or empty when all are.
inline std::string FirstMissing(std::initializer_list<const char*> tools)
{
    for (const char* tool : tools)
        if (!OnPath(tool))
            return tool;
    return {};
}

} // namespace x_session

// Skips the test when one of the tools it needs is missing (fails it when an X server is
// required, as in CI).
#define VELLUMI_REQUIRE_TOOLS(...)                                                                                     \
    if (const std::string missing = x_session::FirstMissing({__VA_ARGS__}); !missing.empty()) {                        \
        if (x_session::RequireX())                                                                                     \
            FAIL() << missing << " is needed for this test";                                                           \
        GTEST_SKIP() << missing << " is missing";                                                                      \
    }
