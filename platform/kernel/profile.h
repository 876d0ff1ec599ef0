// The private profile (INI file) functions. A missing file, section or key gives the
// default; names compare case-insensitively. Each call reads the file afresh; PrivateProfile
// reads it once for many keys. Each write has reached the disk when it returns: the new text
// is written to a temporary file beside the INI file and renamed over it, so a crash never
// leaves a truncated file behind. An INI file above kMostProfileBytes is damaged: it gives
// the defaults and is never replaced.
#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/kernel/win_types.h"

class ProfileText;

inline constexpr std::size_t kMostProfileBytes = std::size_t{1} << 20;

// An INI file read once: look-ups without reading it again, and changes written back in one
// step by Write.
class PrivateProfile {
public:
    explicit PrivateProfile(std::string_view file);
    ~PrivateProfile();
    PrivateProfile(const PrivateProfile&) = delete;
    PrivateProfile& operator=(const PrivateProfile&) = delete;

    // false when the file exists but could not be read, or is damaged (too large).
    bool IsReadable() const { return text_ != nullptr; }
    // As GetPrivateProfileInt, GetPrivateProfileString and GetPrivateProfileSection.
    int GetInt(std::string_view section, std::string_view key, int defaultValue) const;
    std::string GetString(std::string_view section, std::string_view key, std::string_view defaultValue,
                          std::size_t bufferSize) const;
    std::vector<std::pair<std::string, std::string>> GetSection(std::string_view section) const;
    // Changes the text held (see WritePrivateProfileString); false when the file is not
    // readable or the names or the value cannot be stored.
    bool Set(std::string_view section, std::string_view key, std::string_view value);
    // Writes the changed text to the file; false when that failed or the file is not readable.
    bool Write();

private:
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;

    std::string file_;
    std::unique_ptr<ProfileText> text_;
    bool changed_ = false;
};

// The leading decimal number of the value, with an optional sign; 0 when the value has no
// digits, the default when the key is missing. Values beyond the range of int saturate.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue, std::string_view file);

// The value of the key, else the default (its trailing blanks removed), cut to what a buffer
// of bufferSize bytes holds: at most bufferSize - 1 characters.
std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                    std::size_t bufferSize, std::string_view file);

// Every key of the section with its value, in the order of the file; empty when the file
// or the section is missing.
std::vector<std::pair<std::string, std::string>> GetPrivateProfileSection(std::string_view section,
                                                                          std::string_view file);

// Sets the key to value, keeping every other line of the file in its place; a new key goes
// to the end of its section, a new section to the end of the file, a missing file is
// created. FALSE when the file could not be read or written, or when the names or the value
// hold line breaks (they would change other keys); the file is then unchanged.
BOOL WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               std::string_view file);
