#include "platform/shell/shell.h"

#include "platform/shell/desktop_entry.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <cstring>
#include <optional>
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
    for (const char* type : {"application/x-executable", "application/x-pie-executable", "application/x-sharedlib",
                             "application/x-shellscript", "text/x-python", "text/x-perl"}) {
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

// The terminal that runs a program of a Terminal=true entry, as the program and the
// arguments before the command: x-terminal-emulator -e, else the desktop's terminal
// emulator entry with -e; empty when there is no terminal.
std::vector<std::string> TerminalPrefix()
{
    if (const std::string terminal = ProgramPath("x-terminal-emulator"); !terminal.empty())
        return {terminal, "-e"};
    const std::optional<DesktopEntry> entry = TerminalEmulatorEntry();
    if (!entry)
        return {};
    // The terminal's own Exec line without a file (the empty file it appends goes); the
    // command follows its arguments.
    std::vector<std::string> arguments = ExpandDesktopExec(*entry, {});
    if (!arguments.empty() && arguments.back().empty())
        arguments.pop_back();
    const std::string program = arguments.empty() ? std::string{} : ProgramPath(arguments.front());
    if (program.empty())
        return {};
    arguments.front() = program;
    arguments.emplace_back("-e");
    return arguments;
}

// The start of a document by its type's default application.
struct Association {
    std::optional<ShellCommand> command;
    bool noTerminal = false; // the entry runs in a terminal and there is none
};

// The Exec line expanded for the document's absolute path, the program found (inside the
// terminal for an entry that asks for one), in directory when one is given, else where the
// entry says; no command when no installed application takes the document, its Exec line
// cannot be used or it needs a terminal that is not there.
Association AssociatedCommand(const QFileInfo& document, const std::string& directory = {})
{
    const std::string path = document.absoluteFilePath().toStdString();
    const std::optional<DesktopEntry> entry = DefaultApplication(path);
    if (!entry)
        return {};
    const std::vector<std::string> arguments = ExpandDesktopExec(*entry, path);
    const std::string program = arguments.empty() ? std::string{} : ProgramPath(arguments.front());
    if (program.empty())
        return {};
    const std::string workingDirectory = directory.empty() ? entry->workingDirectory : directory;
    if (!entry->terminal)
        return {ShellCommand{program, {arguments.begin() + 1, arguments.end()}, workingDirectory}};
    std::vector<std::string> terminal = TerminalPrefix();
    if (terminal.empty())
        return {std::nullopt, true};
    terminal.push_back(program);
    terminal.insert(terminal.end(), arguments.begin() + 1, arguments.end());
    return {ShellCommand{terminal.front(), {terminal.begin() + 1, terminal.end()}, workingDirectory}};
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

ScopedShellLauncher::ScopedShellLauncher(ShellLauncher launcher) : previous_(std::move(CurrentLauncher()))
{
    CurrentLauncher() = std::move(launcher);
}

ScopedShellLauncher::~ScopedShellLauncher() { CurrentLauncher() = std::move(previous_); }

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
    const Association associated = AssociatedCommand(info);
    if (!associated.command)
        return associated.noTerminal ? SE_ERR_NOTERMINAL : SE_ERR_NOASSOC;
    CopyResult(associated.command->program, result);
    return kShellSuccess;
}

int ShellExecute(HWND, const char* verb, const char* file, const char* parameters, const char* directory, int)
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
        if (parameters != nullptr && *parameters != '\0') {
            // The program FindExecutable found for a document starts with the document as
            // its desktop entry says (flatpak run org.gnome.eog %U, env VAR=1 prog %f).
            QFileInfo document(QString::fromStdString(Resolve(parameters, directory)));
            if (document.isFile() && !IsProgramFile(document)) {
                const Association associated = AssociatedCommand(document, workingDirectory);
                if (associated.command && associated.command->program == command.program)
                    return Launch(*associated.command) ? kShellSuccess : SE_ERR_OOM;
            }
            // Otherwise the parameters are one argument: the callers pass a single path,
            // which may hold blanks.
            command.arguments.emplace_back(parameters);
        }
        return Launch(command) ? kShellSuccess : SE_ERR_OOM;
    }
    if (!info.exists())
        return info.dir().exists() ? SE_ERR_FNF : SE_ERR_PNF;

    Association associated = AssociatedCommand(info, workingDirectory);
    if (associated.command) {
        command = std::move(*associated.command);
    } else if (associated.noTerminal) {
        return SE_ERR_NOTERMINAL;
    } else {
        // No association of our own: leave the choice to the desktop's opener when it exists.
        command.program = ProgramPath("xdg-open");
        if (command.program.empty())
            return SE_ERR_NOASSOC;
        command.arguments = {info.absoluteFilePath().toStdString()};
    }
    return Launch(command) ? kShellSuccess : SE_ERR_OOM;
}
