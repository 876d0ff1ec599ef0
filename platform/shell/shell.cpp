#include "platform/shell/shell.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace {

bool StartDetached(const ShellCommand& command)
{
    QStringList arguments;
    for (const std::string& argument : command.arguments)
        arguments << QString::fromStdString(argument);
    return QProcess::startDetached(QString::fromStdString(command.program), arguments,
                                   QString::fromStdString(command.workingDirectory));
}

ShellLauncher& CurrentLauncher()
{
    static ShellLauncher launcher = StartDetached;
    return launcher;
}

bool Launch(const ShellCommand& command) { return CurrentLauncher()(command); }

std::string Resolve(const char* file, const char* directory)
{
    std::string path = file;
    if (directory != nullptr && *directory != '\0' && !path.empty() && path.front() != '/')
        path = std::string(directory) + "/" + path;
    return path;
}

// A file counts as a program only when its name does not give it a document type and its
// content is an executable or a script: a picture with the execute bit, as files on
// FAT volumes have, is opened, never run.
bool IsProgramFile(const QFileInfo& info)
{
    if (!info.isFile() || !info.isExecutable())
        return false;
    QMimeDatabase mimes;
    QMimeType byName = mimes.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    if (!byName.isDefault() && !byName.inherits("application/x-executable") &&
        !byName.inherits("application/x-shellscript") && !byName.inherits("application/x-sharedlib"))
        return false;
    QMimeType byContent = mimes.mimeTypeForFile(info, QMimeDatabase::MatchContent);
    for (const char* type : {"application/x-executable", "application/x-pie-executable",
                             "application/x-sharedlib", "application/x-shellscript",
                             "text/x-python", "text/x-perl"}) {
        if (byContent.inherits(type))
            return true;
    }
    return false;
}

// The program of an Exec line, as a path: an absolute name as it stands, a bare name
// found on the search path; empty when it is not there.
std::string ProgramPath(const std::string& name)
{
    if (name.empty())
        return {};
    if (name.front() == '/')
        return ::access(name.c_str(), X_OK) == 0 ? name : std::string{};
    return QStandardPaths::findExecutable(QString::fromStdString(name)).toStdString();
}

void CopyResult(const std::string& text, char* result)
{
    if (result == nullptr)
        return;
    const std::size_t n = std::min<std::size_t>(text.size(), 127);
    std::memcpy(result, text.data(), n);
    result[n] = '\0';
}

} // namespace

ScopedShellLauncher::ScopedShellLauncher(ShellLauncher launcher)
    : previous_(std::move(CurrentLauncher()))
{
    CurrentLauncher() = std::move(launcher);
}

ScopedShellLauncher::~ScopedShellLauncher() { CurrentLauncher() = std::move(previous_); }

std::vector<std::string> ExpandDesktopExec(std::string_view exec, const std::string& file)
{
    // Split into arguments by the quoting rules: blanks separate, double quotes group, and
    // inside quotes a backslash takes the next character literally.
    std::vector<std::pair<std::string, bool>> words; // text, was quoted
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        char c = exec[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < exec.size()) {
                word += exec[++i];
            } else {
                word += c;
            }
        } else if (c == '"') {
            quoted = true;
            inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord)
                words.emplace_back(std::move(word), false);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted)
        return {};
    if (inWord)
        words.emplace_back(std::move(word), false);

    const std::string url = QUrl::fromLocalFile(QString::fromStdString(file)).toString(QUrl::FullyEncoded).toStdString();
    std::vector<std::string> arguments;
    bool fileUsed = false;
    for (auto& [text, unused] : words) {
        if (text == "%f" || text == "%F" || text == "%u" || text == "%U") {
            arguments.push_back(text[1] == 'f' || text[1] == 'F' ? file : url);
            fileUsed = true;
            continue;
        }
        // Field codes inside a word: %% is a percent sign, the others are dropped.
        std::string expanded;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '%' || i + 1 == text.size()) {
                expanded += text[i];
                continue;
            }
            char code = text[++i];
            if (code == '%')
                expanded += '%';
            else if (code == 'f' || code == 'F') {
                expanded += file;
                fileUsed = true;
            } else if (code == 'u' || code == 'U') {
                expanded += url;
                fileUsed = true;
            }
        }
        if (!expanded.empty() || text.empty())
            arguments.push_back(std::move(expanded));
    }
    if (arguments.empty())
        return {};
    if (!fileUsed)
        arguments.push_back(file);
    return arguments;
}

int FindExecutable(const char* file, const char* directory, char* result)
{
    CopyResult({}, result);
    if (file == nullptr || *file == '\0')
        return SE_ERR_FNF;
    const std::string path = Resolve(file, directory);
    QFileInfo info(QString::fromStdString(path));
    if (!info.exists())
        return info.dir().exists() ? SE_ERR_FNF : SE_ERR_PNF;
    if (IsProgramFile(info)) {
        CopyResult(info.absoluteFilePath().toStdString(), result);
        return kShellSuccess;
    }
    std::vector<std::string> arguments = ExpandDesktopExec(DefaultApplicationExec(path), path);
    std::string program = arguments.empty() ? std::string{} : ProgramPath(arguments.front());
    if (program.empty())
        return SE_ERR_NOASSOC;
    CopyResult(program, result);
    return kShellSuccess;
}

int ShellExecute(HWND, const char* verb, const char* file, const char* parameters,
                 const char* directory, int)
{
    if (verb != nullptr && *verb != '\0' && QString(verb).compare("open", Qt::CaseInsensitive) != 0)
        return SE_ERR_NOASSOC;
    if (file == nullptr || *file == '\0')
        return SE_ERR_FNF;
    const std::string path = Resolve(file, directory);
    const std::string workingDirectory = directory != nullptr ? directory : "";
    QFileInfo info(QString::fromStdString(path));

    ShellCommand command;
    command.workingDirectory = workingDirectory;
    const bool bareName = std::strchr(file, '/') == nullptr && !info.exists();
    if (bareName || IsProgramFile(info)) {
        command.program = bareName ? ProgramPath(file) : info.absoluteFilePath().toStdString();
        if (command.program.empty())
            return SE_ERR_FNF;
        // The parameters are one argument: the callers pass a single path, which may hold blanks.
        if (parameters != nullptr && *parameters != '\0')
            command.arguments.emplace_back(parameters);
        return Launch(command) ? kShellSuccess : SE_ERR_OOM;
    }
    if (!info.exists())
        return info.dir().exists() ? SE_ERR_FNF : SE_ERR_PNF;

    std::vector<std::string> arguments = ExpandDesktopExec(DefaultApplicationExec(path), path);
    std::string program = arguments.empty() ? std::string{} : ProgramPath(arguments.front());
    if (!program.empty()) {
        command.program = program;
        command.arguments.assign(arguments.begin() + 1, arguments.end());
    } else {
        // No association of our own: leave the choice to the desktop's opener when it exists.
        command.program = ProgramPath("xdg-open");
        if (command.program.empty())
            return SE_ERR_NOASSOC;
        command.arguments = {path};
    }
    return Launch(command) ? kShellSuccess : SE_ERR_OOM;
}
