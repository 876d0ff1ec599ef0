/*
 * Keeps an INI file as a list of lines and parses them anew at each look-up, so there is no index
 * to keep in step with changes. Look-ups find the section's header line first, then scan up to the
 * next header. Set goes the same way, then replaces or inserts a single line, or appends a
 * section; comments and unknown lines stay as they are. Content joins the lines again with the
 * newline and byte order mark noted by the constructor.
 */
#include "platform/kernel/profile_text.h"

namespace {

// '\n' is not listed because the constructor splits at it; a stray '\r' counts as a blank.
constexpr std::string_view kBlanks = " \t\r\v\f";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view text)
{
    const std::size_t start = text.find_first_not_of(kBlanks);
    if (start == std::string_view::npos)
        return {};
    // The second search cannot fail, since start has already found a character that is not blank.
    return text.substr(start, text.find_last_not_of(kBlanks) - start + 1);
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// The name of a "[name]" line, or nullopt for any other line.
std::optional<std::string_view> SectionName(std::string_view line)
{
    line = Trim(line);
    if (!line.starts_with('['))
        return std::nullopt;
    line.remove_prefix(1);
    // Text after ']' is ignored, so "[ Main ] x" is named "Main". Without a ']' find gives npos
    // and the rest of the line is the name.
    return Trim(line.substr(0, line.find(']')));
}

struct KeyLine {
    std::string_view key;
    std::string_view value;
};

// The key and value of a "key=value" line; nullopt for comments, headers and other lines.
std::optional<KeyLine> ParseKeyLine(std::string_view line)
{
    const std::string_view trimmed = Trim(line);
    // The first '=' divides the line, so "a=b=c" has the key "a" and the value "b=c".
    const std::size_t equals = trimmed.find('=');
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[' || equals == std::string_view::npos)
        return std::nullopt;
    return KeyLine{Trim(trimmed.substr(0, equals)), Trim(trimmed.substr(equals + 1))};
}

// A value without one pair of enclosing quotes.
std::string_view Unquoted(std::string_view value)
{
    // The size check keeps a lone quote from being taken as both the opening and the closing one.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

} // namespace

ProfileText::ProfileText(std::string_view content)
{
    // A file saved by an editor may begin with a UTF-8 byte order mark: kept, but no part of
    // the first line.
    if (content.starts_with(kByteOrderMark)) {
        byteOrderMark_ = true;
        content.remove_prefix(kByteOrderMark.size());
    }
    const std::size_t firstBreak = content.find('\n');
    // The first line break decides for the whole text; a file with mixed endings gets one kind
    // throughout when written. The test for firstBreak > 0 keeps the index from wrapping when the
    // text starts with '\n'.
    if (firstBreak != std::string_view::npos && firstBreak > 0 && content[firstBreak - 1] == '\r')
        newline_ = "\r\n";
    while (!content.empty()) {
        const std::size_t end = content.find('\n');
        std::string_view line = content.substr(0, end);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines_.emplace_back(line);
        // A final '\n' leaves nothing behind it, so it adds no empty line: "a\n" and "a" both
        // become the one line "a".
        content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
    }
}

std::size_t ProfileText::FindSection(std::string_view section) const
{
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const auto name = SectionName(lines_[i]);
        if (name && SameName(*name, section))
            return i;
    }
    return std::string::npos;
}

std::size_t ProfileText::SectionEnd(std::size_t header) const
{
    std::size_t i = header + 1;
    // A header ends the section whatever its name, even an empty one; the last section runs to the
    // end of the text.
    while (i < lines_.size() && !SectionName(lines_[i]))
        ++i;
    return i;
}

std::size_t ProfileText::FindKey(std::size_t header, std::string_view key) const
{
    const std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        const auto line = ParseKeyLine(lines_[i]);
        if (line && SameName(line->key, key))
            return i;
    }
    return std::string::npos;
}

std::optional<std::string> ProfileText::Find(std::string_view section, std::string_view key) const
{
    const std::size_t header = FindSection(Trim(section));
    if (header == std::string::npos)
        return std::nullopt;
    const std::size_t index = FindKey(header, Trim(key));
    if (index == std::string::npos)
        return std::nullopt;
    // FindKey returns only lines that ParseKeyLine accepts, so the result can be dereferenced
    // unchecked. The copy is needed because the views point into lines_.
    return std::string(Unquoted(ParseKeyLine(lines_[index])->value));
}

std::vector<std::pair<std::string, std::string>> ProfileText::Section(std::string_view section) const
{
    std::vector<std::pair<std::string, std::string>> entries;
    const std::size_t header = FindSection(Trim(section));
    if (header == std::string::npos)
        return entries;
    const std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        // Repeated keys are all listed here, whereas Find stops at the first.
        if (const auto line = ParseKeyLine(lines_[i]))
            entries.emplace_back(line->key, Unquoted(line->value));
    }
    return entries;
}

bool ProfileText::Set(std::string_view section, std::string_view key, std::string_view value)
{
    section = Trim(section);
    key = Trim(key);
    // These forms would be read back as something else: "a=b" as the key "a", ";a" as a comment,
    // "[a" as a header. The names are trimmed beforehand, so a leading blank cannot hide such a
    // character, and the test for an empty key comes before front().
    if (section.empty() || key.empty() || HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) ||
        section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos || key.front() == ';' ||
        key.front() == '[')
        return false;
    std::string line = std::string(key) + "=" + std::string(value);

    std::size_t header = FindSection(section);
    if (header == std::string::npos) {
        // A blank line sets the new section apart, unless the text is empty or already ends in
        // one.
        if (!lines_.empty() && !Trim(lines_.back()).empty())
            lines_.emplace_back();
        std::string sectionLine = "[";
        sectionLine.append(section).append("]");
        lines_.push_back(std::move(sectionLine));
        lines_.push_back(std::move(line));
        return true;
    }
    if (const std::size_t index = FindKey(header, key); index != std::string::npos) {
        // The whole line is replaced, so the key takes the caller's spelling and any blanks around
        // '=' go.
        lines_[index] = std::move(line);
        return true;
    }
    // A new key goes after the last line of the section that is not blank.
    std::size_t at = SectionEnd(header);
    // With a header at 0, "a=1" at 1, a blank at 2 and the next header at 3, at moves from 3 to 2
    // and the blank line still divides the sections. It stops at header + 1, so the key cannot
    // land above its own header.
    while (at > header + 1 && Trim(lines_[at - 1]).empty())
        --at;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
    return true;
}

std::string ProfileText::Content() const
{
    std::string text(byteOrderMark_ ? kByteOrderMark : std::string_view());
    for (const std::string& line : lines_) {
        text += line;
        // The last line is ended too, even if the text that was read had no line break there.
        text += newline_;
    }
    return text;
}
