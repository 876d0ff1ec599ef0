// The text parsers of the platform on arbitrary bytes: INI files, DOS wildcard patterns and
// the mount table. Never a crash or a hang; a value set in an INI text reads back, also
// from the written text, and leaves the other keys as they were.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/kernel/dir_search.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/profile_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // First line: a pattern; second line: a name; the whole input: an INI text.
    const std::size_t first = input.find('\n');
    const std::string_view pattern = input.substr(0, first);
    const std::string_view rest = first == std::string_view::npos ? std::string_view() : input.substr(first + 1);
    const std::string_view name = rest.substr(0, rest.find('\n'));
    (void)MatchesDosPattern(name, pattern);

    (void)ParseMountTable(input);

    ProfileText text(input);
    const auto left = text.Find("Settings", "WndLeft");
    const auto item = text.Find("Thumbnails", "NItem");
    (void)text.Section("Thumbnails");
    if (!text.Set("Settings", "TmbCx", "123") || text.Find("Settings", "TmbCx") != "123")
        std::abort();
    const ProfileText written(text.Content());
    if (written.Find("Settings", "TmbCx") != "123" || written.Find("Settings", "WndLeft") != left ||
        written.Find("Thumbnails", "NItem") != item)
        std::abort();
    return 0;
}
