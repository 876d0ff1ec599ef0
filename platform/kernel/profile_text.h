// The text of an INI file held as its lines, looked up and changed with the rules of the
// Windows profile functions: "[section]" lines open sections, "key=value" lines hold values,
// names compare case-insensitively, and a change keeps every other line where it was.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ProfileText {
public:
    explicit ProfileText(std::string_view content = {});

    // The value of key in section (blanks around it and one pair of enclosing quotes
    // removed); nullopt when the section or the key is missing. The first of repeated
    // sections or keys counts.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;

    // Every "key=value" line of section, in order, with the values as Find gives them;
    // empty when the section is missing.
    std::vector<std::pair<std::string, std::string>> Section(std::string_view section) const;

    // Replaces the value of key, or adds "key=value" at the end of the section, or adds the
    // section with the key at the end of the text. false, text unchanged, when a name or the
    // value could not be read back as written (line breaks, '=' in a key, ']' in a section).
    bool Set(std::string_view section, std::string_view key, std::string_view value);

    // The whole text, lines ended as the original text ended its first line.
    std::string Content() const;

private:
    // Index of the header line of section, or npos.
    std::size_t FindSection(std::string_view section) const;
    // Index one past the last line of the section whose header is at header.
    std::size_t SectionEnd(std::size_t header) const;
    // Index of the line of key inside the section at header, or npos.
    std::size_t FindKey(std::size_t header, std::string_view key) const;

    std::vector<std::string> lines_;
    std::string newline_ = "\n";
    bool byteOrderMark_ = false;
};
