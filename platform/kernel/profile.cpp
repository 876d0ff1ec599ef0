/*
 * Serves settings from an INI file and writes changes back as a whole. The constructor loads the
 * text once into a ProfileText; look-ups and Set work on that copy, and a change reaches the disk
 * only when Write follows. A null text_ marks a file that could not be loaded and is not known to
 * be missing: look-ups then act as if the key were absent, while Set and Write refuse. The free
 * functions build a fresh PrivateProfile for each call.
 */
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
// cannot be read or is too large to be a settings file (damaged).
std::optional<ProfileText> LoadProfile(std::string_view file)
{
    // No file name acts like a missing file for look-ups, which give the defaults; Write refuses
    // it.
    if (file.empty())
        return ProfileText();
    const auto bytes = ReadWholeFile(file, kMostProfileBytes);
    if (bytes)
        return ProfileText(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    struct stat info {};
    // Only ENOENT shows that there is nothing to lose. Any other failure gives nullopt, so that a
    // later Write cannot replace settings that were never read.
    if (::stat(std::string(file).c_str(), &info) != 0 && errno == ENOENT)
        return ProfileText();
    return std::nullopt;
}

int LeadingInteger(std::string_view text)
{
    std::size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    long long value = 0;
    // One above the largest int is the magnitude of the smallest, so "-2147483648" is still
    // computed exactly before the sign is applied.
    constexpr long long kLimit = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Once the limit is reached, further digits are passed over: value is at most 2147483647 *
        // 10 + 9, which long long holds with ease, and the checks below cut it to the range of
        // int.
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

PrivateProfile::PrivateProfile(std::string_view file) : file_(file)
{
    if (auto text = LoadProfile(file))
        text_ = std::make_unique<ProfileText>(std::move(*text));
}

// Defined here because unique_ptr needs the complete ProfileText to delete it, and the header only
// declares that class.
PrivateProfile::~PrivateProfile() = default;

std::optional<std::string> PrivateProfile::Find(std::string_view section, std::string_view key) const
{
    return text_ ? text_->Find(section, key) : std::nullopt;
}

int PrivateProfile::GetInt(std::string_view section, std::string_view key, int defaultValue) const
{
    const auto value = Find(section, key);
    return value ? LeadingInteger(*value) : defaultValue;
}

std::string PrivateProfile::GetString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                      std::size_t bufferSize) const
{
    std::string value;
    if (auto found = Find(section, key)) {
        value = std::move(*found);
    } else {
        while (!defaultValue.empty() && defaultValue.back() == ' ')
            defaultValue.remove_suffix(1);
        value.assign(defaultValue);
    }
    // One byte is kept for the terminating zero: with bufferSize 4, "hello" becomes "hel". A size
    // of 0 gives an empty string and must not reach the subtraction, which would wrap.
    if (value.size() >= bufferSize)
        value.resize(bufferSize == 0 ? 0 : bufferSize - 1);
    return value;
}

std::vector<std::pair<std::string, std::string>> PrivateProfile::GetSection(std::string_view section) const
{
    return text_ ? text_->Section(section) : std::vector<std::pair<std::string, std::string>>{};
}

bool PrivateProfile::Set(std::string_view section, std::string_view key, std::string_view value)
{
    if (!text_ || !text_->Set(section, key, value))
        return false;
    changed_ = true;
    return true;
}

bool PrivateProfile::Write()
{
    if (file_.empty() || !text_)
        return false;
    if (!changed_)
        return true;
    ReplacementFile replacement(file_);
    // If either step fails, the INI file keeps its old text and changed_ stays true, so a later
    // Write tries again.
    if (!replacement.WriteAll(text_->Content()) || !replacement.Commit())
        return false;
    changed_ = false;
    return true;
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue, std::string_view file)
{
    return PrivateProfile(file).GetInt(section, key, defaultValue);
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                    std::size_t bufferSize, std::string_view file)
{
    return PrivateProfile(file).GetString(section, key, defaultValue, bufferSize);
}

std::vector<std::pair<std::string, std::string>> GetPrivateProfileSection(std::string_view section,
                                                                          std::string_view file)
{
    return PrivateProfile(file).GetSection(section);
}

BOOL WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               std::string_view file)
{
    PrivateProfile profile(file);
    // The order matters: after a refused Set nothing is changed, and Write would report success
    // for that.
    return !file.empty() && profile.Set(section, key, value) && profile.Write() ? TRUE : FALSE;
}
