/*
 * Turns the text of a .dia file into a count and a list of patterns, and a list of paths back into
 * such text. ReadDiashowFile loads the bytes up to the size limit, notes whether more follow and
 * hands both to ParseDiashowText, which splits them into lines. WriteDiashowFile sends the text
 * built by DiashowFileText into a replacement file. Both directions share kLineBlanks: the parser
 * trims those characters, so the writer leaves out paths that begin or end with one.
 */
#include "mosaic/diashow_file.h"

#include <algorithm>
#include <limits>

#include "platform/kernel/byte_reader.h"
#include "platform/kernel/file_handle.h"
#include "platform/kernel/replacement_file.h"

namespace {

constexpr std::string_view kLineBlanks = " \t";

// The leading decimal digits of a line, after blanks and tabs; 0 without digits. Values
// too large for an int stay at its maximum.
int CountOfLine(std::string_view line)
{
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    long long value = 0;
    // Clamping after each digit keeps the next multiplication by ten well inside a long long:
    // "99999999999" ends at 2147483647, "12 pictures" gives 12.
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
        value = std::min<long long>(value * 10 + (line[i] - '0'), std::numeric_limits<int>::max());
    return static_cast<int>(value);
}

} // namespace

DiashowFileContent ParseDiashowText(std::span<const std::uint8_t> bytes, bool truncated)
{
    DiashowFileContent content;
    ByteReader reader(bytes.first(std::min(bytes.size(), kDiashowFileLimit)));
    std::size_t lines = 0;
    // The count line and empty lines use up the line limit too.
    while (!reader.atEnd() && lines < kDiashowLineLimit) {
        const std::span<const std::uint8_t> rest = reader.data().subspan(reader.position());
        const auto end = std::find(rest.begin(), rest.end(), std::uint8_t{'\n'});
        const bool complete = end != rest.end();
        if (!complete && truncated)
            break; // a line cut by the size limit could name another file
        const std::size_t length = static_cast<std::size_t>(end - rest.begin());
        std::string_view line(reinterpret_cast<const char*>(rest.data()), length);
        reader.skip(complete ? length + 1 : length);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.remove_suffix(1);
        // Blanks around a path, as an editor or another program may leave them, are not
        // part of it.
        const std::size_t first = line.find_first_not_of(kLineBlanks);
        // "  a b.gif\t" has first 2 and last 8, so 7 characters remain: "a b.gif". A line of
        // blanks alone needs the npos case, as substr would throw on that position.
        line = first == std::string_view::npos ? std::string_view()
                                               : line.substr(first, line.find_last_not_of(kLineBlanks) - first + 1);
        // The first line is taken as the count whatever it holds, so a path there never reaches
        // specs.
        if (lines++ == 0)
            content.count = CountOfLine(line);
        else if (!line.empty())
            content.specs.emplace_back(line);
    }
    return content;
}

std::optional<DiashowFileContent> ReadDiashowFile(std::string_view path)
{
    OFSTRUCT info;
    FileHandle file = OpenFile(path, info, OF_READ);
    if (!file.IsOpen())
        return std::nullopt;
    // One byte beyond the limit tells whether the file goes on.
    const LONG size = _llseek(file, 0, SEEK_FROM_END);
    if (size < 0 || _llseek(file, 0, SEEK_FROM_START) != 0)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(std::min<std::size_t>(static_cast<std::size_t>(size), kDiashowFileLimit) + 1);
    std::size_t filled = 0;
    // One read may bring fewer bytes than asked for, so reading goes on until the buffer is full
    // or a read returns 0.
    while (filled < bytes.size()) {
        const UINT n = _lread(file, bytes.data() + filled, static_cast<UINT>(bytes.size() - filled));
        if (n == static_cast<UINT>(HFILE_ERROR))
            return std::nullopt;
        if (n == 0)
            break;
        filled += n;
    }
    const bool truncated = filled > kDiashowFileLimit;
    bytes.resize(std::min(filled, kDiashowFileLimit));
    return ParseDiashowText(bytes, truncated);
}

bool IsStorableDiashowPath(std::string_view path)
{
    // The length 3 is given because the view would otherwise end before the zero byte. The test
    // for empty comes first, since front and back need a character.
    return !path.empty() && path.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos &&
           kLineBlanks.find(path.front()) == std::string_view::npos &&
           kLineBlanks.find(path.back()) == std::string_view::npos;
}

std::string DiashowFileText(std::span<const std::string> paths)
{
    // Counting with the same test as the loop below keeps the number equal to the lines written:
    // "a.gif" and " b.gif" give "1\r\na.gif\r\n".
    const auto storable = std::count_if(paths.begin(), paths.end(),
                                        [](const std::string& p) { return IsStorableDiashowPath(p); });
    std::string text = std::to_string(storable) + "\r\n";
    for (const std::string& path : paths) {
        if (IsStorableDiashowPath(path))
            text += path + "\r\n";
    }
    return text;
}

bool WriteDiashowFile(std::string_view path, std::span<const std::string> paths)
{
    ReplacementFile file(path);
    return file.IsOpen() && file.WriteAll(DiashowFileText(paths)) && file.Commit();
}
