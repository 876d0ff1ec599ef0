// Arguments of the command-line tools: sizes such as "80x60" and paths made absolute.
#pragma once
#include <optional>
#include <string>
#include <string_view>

struct BoxSize {
    int cx = 0;
    int cy = 0;
};

// A whole number from 1 to 32767.
std::optional<int> ParseDimension(std::string_view text);
// "WxH" with both parts as ParseDimension takes them.
std::optional<BoxSize> ParseBox(std::string_view text);
// path made absolute against the working directory.
std::string AbsolutePath(const std::string& path);
