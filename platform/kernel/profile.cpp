#include "platform/kernel/profile.h"

#include <cerrno>
#include <limits>
#include <optional>
#include <sys/stat.h>

#include "platform/kernel/file_io.h"
#include "platform/kernel/profile_text.h"
#include "platform/kernel/replacement_file.h"

namespace {

// The INI file's text; an empty text when it does not exist, nullopt when it exists but
// cannot be read.
std::optional<ProfileText> LoadProfile(std::string_view file)
{
    if (file.empty())
        return ProfileText();
    const auto bytes = ReadWholeFile(file);
    if (bytes)
        return ProfileText(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    struct stat info {};
    if (::stat(std::string(file).c_str(), &info) != 0 && errno == ENOENT)
        return ProfileText();
    return std::nullopt;
}

std::optional<std::string> FindValue(std::string_view section, std::string_view key, std::string_view file)
{
    const auto profile = LoadProfile(file);
    return profile ? profile->Find(section, key) : std::nullopt;
}

int LeadingInteger(std::string_view text)
{
    std::size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    long long value = 0;
    constexpr long long kLimit = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value < kLimit)
            value = value * 10 + (text[i] - '0');
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

} // namespace

int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                         std::string_view file)
{
    const auto value = FindValue(section, key, file);
    return value ? LeadingInteger(*value) : defaultValue;
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::size_t bufferSize,
                                    std::string_view file)
{
    std::string value;
    if (auto found = FindValue(section, key, file)) {
        value = std::move(*found);
    } else {
        while (!defaultValue.empty() && defaultValue.back() == ' ')
            defaultValue.remove_suffix(1);
        value.assign(defaultValue);
    }
    if (value.size() >= bufferSize)
        value.resize(bufferSize == 0 ? 0 : bufferSize - 1);
    return value;
}

std::vector<std::pair<std::string, std::string>> GetPrivateProfileSection(std::string_view section,
                                                                         std::string_view file)
{
    const auto profile = LoadProfile(file);
    return profile ? profile->Section(section) : std::vector<std::pair<std::string, std::string>>{};
}

BOOL WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               std::string_view file)
{
    if (file.empty())
        return FALSE;
    auto profile = LoadProfile(file);
    if (!profile || !profile->Set(section, key, value))
        return FALSE;
    ReplacementFile replacement(file);
    return replacement.WriteAll(profile->Content()) && replacement.Commit() ? TRUE : FALSE;
}
