/*
 * Turns argument text into checked values, with nullopt for text that does not fit in full.
 */
#include "app/batch/batch_arguments.h"

#include <charconv>

#include "platform/kernel/paths.h"
#include "platform/kernel/working_dir.h"

std::optional<int> ParseDimension(std::string_view text)
{
    int value = 0;
    // from_chars skips no blanks and reports overflow as an error; the test of end refuses a
    // remainder, as in "80a".
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > 32767)
        return std::nullopt;
    return value;
}

std::optional<BoxSize> ParseBox(std::string_view text)
{
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos)
        return std::nullopt;
    const auto cx = ParseDimension(text.substr(0, x));
    // A second x is left in this part, so "80x60x2" fails here on "60x2".
    const auto cy = ParseDimension(text.substr(x + 1));
    if (!cx || !cy)
        return std::nullopt;
    return BoxSize{*cx, *cy};
}

std::string AbsolutePath(const std::string& path)
{
    if (!path.empty() && path.front() == kPathSeparator)
        return path;
    // Uses the directory of the moment, so callers convert their paths before they change it.
    const auto cwd = GetWorkingDirectory();
    return WithTrailingSeparator(cwd.value_or("/")) + path;
}
