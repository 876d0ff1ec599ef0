// Appending to the byte vectors that tests build files in.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

namespace testing_bytes {

// Byte by byte: GCC 12 at -O3 reports a copy out of bounds, wrongly, for a range insert at the
// end of a vector whose size it knows at that point, and these files are small.
inline void AppendBytes(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes)
{
    for (const std::uint8_t b : bytes)
        out.push_back(b);
}

inline void AppendBytes(std::vector<std::uint8_t>& out, std::initializer_list<std::uint8_t> bytes)
{
    AppendBytes(out, std::span<const std::uint8_t>(bytes.begin(), bytes.size()));
}

// The characters of text as bytes.
inline void AppendText(std::vector<std::uint8_t>& out, std::string_view text)
{
    for (const char c : text)
        out.push_back(static_cast<std::uint8_t>(c));
}

} // namespace testing_bytes
