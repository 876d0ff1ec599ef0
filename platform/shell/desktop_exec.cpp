// The Exec line of a desktop entry turned into the argument vector of one program start.
// Nothing here passes through a shell: the file is one argument whatever its name holds.
#include <QString>
#include <QUrl>

#include "platform/shell/desktop_entry.h"

namespace {

// The characters a backslash escapes inside double quotes.
constexpr std::string_view kQuotedEscapes = "\"`$\\";
// Field codes of earlier versions of the format: dropped.
constexpr std::string_view kDeprecatedCodes = "dDnNvm";

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The words of an Exec line after its quoting; nullopt for an unterminated quote.
std::optional<std::vector<std::string>> SplitExec(std::string_view exec)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted) {
            if (c == '"')
                quoted = false;
            else if (c == '\\' && i + 1 < exec.size() && kQuotedEscapes.find(exec[i + 1]) != std::string_view::npos)
                word += exec[++i];
            else
                word += c;
        } else if (c == '"') {
            quoted = true;
            inWord = true;
        } else if (IsSeparator(c)) {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

bool IsFileCode(char code) { return code == 'f' || code == 'F' || code == 'u' || code == 'U'; }

struct Expansion {
    const DesktopEntry& entry;
    const std::string& file;
    std::string url;
    bool fileUsed = false;

    // The text of one field code inside a word; nullopt for an unknown code.
    std::optional<std::string> Code(char code)
    {
        if (code == '%')
            return "%";
        if (IsFileCode(code)) {
            fileUsed = true;
            return code == 'f' || code == 'F' ? file : url;
        }
        if (code == 'c')
            return entry.name;
        if (code == 'k')
            return entry.location;
        if (code == 'i')
            return entry.icon;
        if (kDeprecatedCodes.find(code) != std::string_view::npos)
            return "";
        return std::nullopt;
    }

    // Appends what one word gives; false when the word holds an unknown field code.
    bool Word(const std::string& word, std::vector<std::string>& arguments)
    {
        if (word == "%i") {
            if (!entry.icon.empty()) {
                arguments.emplace_back("--icon");
                arguments.push_back(entry.icon);
            }
            return true;
        }
        std::string expanded;
        for (std::size_t i = 0; i < word.size(); ++i) {
            if (word[i] != '%') {
                expanded += word[i];
                continue;
            }
            if (i + 1 == word.size())
                return false; // a lone percent sign is no field code
            const std::optional<std::string> text = Code(word[++i]);
            if (!text)
                return false;
            expanded += *text;
        }
        // A word that was only codes without a value goes; a quoted "" stays an argument.
        if (!expanded.empty() || word.empty())
            arguments.push_back(std::move(expanded));
        return true;
    }
};

// True when the program's word holds a field code other than %%.
bool ProgramHasFieldCode(const std::string& word)
{
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] == '%') {
            if (i + 1 == word.size() || word[i + 1] != '%')
                return true;
            ++i;
        }
    }
    return false;
}

} // namespace

std::vector<std::string> ExpandDesktopExec(const DesktopEntry& entry, const std::string& file)
{
    const std::optional<std::vector<std::string>> words = SplitExec(entry.exec);
    if (!words || words->empty() || ProgramHasFieldCode(words->front()))
        return {};
    Expansion expansion{entry, file,
                        QUrl::fromLocalFile(QString::fromStdString(file)).toString(QUrl::FullyEncoded).toStdString()};
    std::vector<std::string> arguments;
    for (const std::string& word : *words) {
        if (!expansion.Word(word, arguments))
            return {};
    }
    if (arguments.empty() || arguments.front().empty())
        return {};
    if (!expansion.fileUsed)
        arguments.push_back(file);
    return arguments;
}

std::string UnescapeDesktopString(std::string_view value)
{
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c != '\\' || i + 1 == value.size()) {
            text += c;
            continue;
        }
        switch (const char next = value[++i]) {
        case 's': text += ' '; break;
        case 'n': text += '\n'; break;
        case 't': text += '\t'; break;
        case 'r': text += '\r'; break;
        case '\\': text += '\\'; break;
        default: // not an escape of the key file: left for the Exec line's quoting
            text += '\\';
            text += next;
            break;
        }
    }
    return text;
}
