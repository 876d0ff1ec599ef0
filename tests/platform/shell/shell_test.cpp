/*
 * Checks how a document or program name becomes a started command, using a temporary desktop with
 * its own programs, entries and default associations. FindExecutable and ShellExecute look up the
 * entry for a file, and ExpandDesktopExec turns its Exec line into an argument list. The fixture's
 * launcher records each ShellCommand instead of running it, so tests compare program, arguments
 * and working directory exactly. Results above 32 mean success; lower ones are error codes.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

#include "platform/kernel/working_dir.h"
#include "platform/shell/desktop_entry.h"
#include "platform/shell/shell.h"
#include "tests/support/xdg_desktop.h"

namespace {

// Returns nothing because ASSERT_TRUE needs a void function. A failed open ends only this helper,
// and the calling test runs on.
void WriteText(const QString& path, const QByteArray& text, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    if (executable)
        ::chmod(path.toLocal8Bit().constData(), 0755);
}

// A desktop with one viewer program associated with PNG pictures, and a directory for
// the pictures.
class ShellDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        viewer = QString::fromStdString(desktop.Program("viewer"));
        desktop.Entry("viewer.desktop", "Exec=viewer --single \"two words\" %f\n");
        // No entry named missing.desktop exists, so the lookup has to pass over it and take the
        // second name.
        desktop.Default("image/png", "missing.desktop;viewer.desktop;");
    }

    // The default content is the PNG signature, so that name and content agree on the type unless
    // a test wants them to differ.
    std::string Picture(const QString& name, const QByteArray& content = "\x89PNG\r\n\x1a\n", bool exec = false)
    {
        QString path = QString::fromStdString(desktop.root()) + "/pics/" + name;
        WriteText(path, content, exec);
        return path.toStdString();
    }

    XdgDesktop desktop;
    QString viewer;
    std::vector<ShellCommand> started;
    // Declared after started, so it is destroyed first and the lambda never sees a dead vector.
    // Returning true reports a successful start to ShellExecute.
    ScopedShellLauncher launcher{[this](const ShellCommand& c) {
        started.push_back(c);
        return true;
    }};
};

TEST_F(ShellDesktop, OpensPictureWithItsAssociationAsOneArgument)
{
    // Characters that a shell would act on stay inside the one argument.
    const std::string path = Picture("a; rm -rf ~ $(x) `y`.png");
    ASSERT_GT(ShellExecute(nullptr, nullptr, path.c_str(), nullptr, nullptr, SW_SHOW), 32);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, viewer.toStdString());
    // The quotes of the Exec line keep "two words" together, and %f becomes the whole path without
    // any splitting at its blanks.
    EXPECT_EQ(started[0].arguments, (std::vector<std::string>{"--single", "two words", path}));
}

TEST_F(ShellDesktop, FindExecutableGivesTheProgramAndRunningItWithThePathKeepsTheEntrysArguments)
{
    const std::string path = Picture("holiday pic.png");
    // %U hands over a URL instead of a path, so the blank in the name arrives as %20.
    const std::string url =
        QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded).toStdString();
    const std::string flatpak = desktop.Program("flatpak");
    const std::string env = desktop.Program("env");
    struct Case {
        std::string exec;
        std::string program;
        std::vector<std::string> arguments;
    };
    // The program is the first word of the Exec line, even for a wrapper: with env, the viewer
    // stays a plain argument and is not resolved to its full path.
    const Case cases[] = {
        {"viewer --single \"two words\" %f", viewer.toStdString(), {"--single", "two words", path}},
        {"flatpak run org.gnome.eog %U", flatpak, {"run", "org.gnome.eog", url}},
        {"env FOO=1 viewer --new-window %f", env, {"FOO=1", "viewer", "--new-window", path}},
    };
    for (const Case& c : cases) {
        desktop.Entry("viewer.desktop", "Exec=" + c.exec + "\n");
        // The old text shows that the call really overwrites the buffer.
        char program[128] = "garbage";
        ASSERT_GT(FindExecutable(path.c_str(), nullptr, program), 32) << c.exec;
        EXPECT_EQ(std::string(program), c.program) << c.exec;
        // The program with the path as its parameter, and the picture opened by itself.
        started.clear();
        // FindExecutable returns the program alone, without "--single" or "run". ShellExecute has
        // to recognise the pair of associated program and file and rebuild the full command from
        // the entry, or those arguments would be lost.
        ASSERT_GT(ShellExecute(nullptr, nullptr, program, path.c_str(), nullptr, SW_SHOW), 32) << c.exec;
        ASSERT_GT(ShellExecute(nullptr, nullptr, path.c_str(), nullptr, nullptr, SW_SHOW), 32) << c.exec;
        ASSERT_EQ(started.size(), 2u);
        EXPECT_EQ(started[0], (ShellCommand{c.program, c.arguments, ""})) << c.exec;
        EXPECT_EQ(started[1], started[0]) << c.exec;
    }
}

TEST_F(ShellDesktop, AProgramThatIsNotTheAssociationTakesItsParametersAsOneArgument)
{
    const std::string path = Picture("holiday pic.png");
    const std::string other = desktop.Program("other");
    ASSERT_GT(ShellExecute(nullptr, nullptr, other.c_str(), path.c_str(), nullptr, SW_SHOW), 32);
    // This is the associated program, but the parameter names no existing file, so the entry's
    // arguments are not added and the text stays one argument despite its blanks.
    ASSERT_GT(ShellExecute(nullptr, nullptr, "viewer", "--no such file", nullptr, SW_SHOW), 32);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0], (ShellCommand{other, {path}, ""}));
    EXPECT_EQ(started[1], (ShellCommand{viewer.toStdString(), {"--no such file"}, ""}));
}

TEST_F(ShellDesktop, NoNameOfAPictureChangesWhatRuns)
{
    // Relative names from the working directory: a leading '-' would read as an option, so
    // the program gets the absolute path; shell characters stay inside the one argument.
    const std::string pics = desktop.root() + "/pics";
    const std::string previous = GetWorkingDirectory().value_or("/");
    // The last name contains %f and %u, which must not be expanded once the name has been put into
    // the command.
    for (const char* name : {"-rf.png", ";rm -rf ~;.png", "--help.png", "100%f %u \"q\".png"}) {
        Picture(name);
        // The working directory belongs to the whole process. Results are only collected until it
        // is restored, since an assertion that failed in between would leave the later tests in
        // the wrong directory.
        ASSERT_TRUE(ChangeDirectory(pics));
        char program[128] = {};
        const int found = FindExecutable(name, nullptr, program);
        started.clear();
        const int byProgram = ShellExecute(nullptr, nullptr, program, name, nullptr, SW_SHOW);
        const int byPicture = ShellExecute(nullptr, nullptr, name, nullptr, nullptr, SW_SHOW);
        ASSERT_TRUE(ChangeDirectory(previous));
        EXPECT_GT(found, 32) << name;
        EXPECT_EQ(std::string(program), viewer.toStdString()) << name;
        EXPECT_GT(byProgram, 32) << name;
        EXPECT_GT(byPicture, 32) << name;
        ASSERT_EQ(started.size(), 2u) << name;
        for (const ShellCommand& command : started) {
            EXPECT_EQ(command.program, viewer.toStdString()) << name;
            EXPECT_EQ(command.arguments, (std::vector<std::string>{"--single", "two words", pics + "/" + name}))
                << name;
        }
    }
}

TEST_F(ShellDesktop, TheEntrysNameIconLocationAndDirectoryReachTheStart)
{
    // The previous values, with nullopt for a variable that was not set, so that unset and empty
    // are restored differently.
    std::vector<std::pair<const char*, std::optional<QByteArray>>> locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        qunsetenv(name);
    }
    // LC_ALL and LC_MESSAGES take precedence over LANG, hence all three are cleared first.
    // de_DE.UTF-8 has to match Name[de], without country and encoding.
    qputenv("LANG", "de_DE.UTF-8");
    const std::string workDir = desktop.root() + "/work";
    const std::string entry = desktop.Entry("viewer.desktop",
                                            "Name[de]=Betrachter\nName[fr]=Visionneuse\nIcon=viewer-icon\n"
                                            "Path=" +
                                                workDir + "\nExec=viewer %i --class=%c --from %k %f\n");
    const std::string path = Picture("a.png");
    const int shown = ShellExecute(nullptr, nullptr, path.c_str(), nullptr, nullptr, SW_SHOW);
    // Restored before the first assertion, because a failing one leaves the test at once.
    for (const auto& [name, value] : locale) {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ASSERT_GT(shown, 32);
    ASSERT_EQ(started.size(), 1u);
    // %i becomes two arguments, %c is filled in within its word, %k is the path of the entry file,
    // and Path becomes the working directory.
    EXPECT_EQ(started[0], (ShellCommand{viewer.toStdString(),
                                        {"--icon", "viewer-icon", "--class=Betrachter", "--from", entry, path},
                                        workDir}));
}

TEST_F(ShellDesktop, PictureWithExecuteBitIsOpenedNotRun)
{
    // Content and mode both say script and only the name says picture. Running it would make the
    // script itself the program instead of the viewer.
    const std::string path = Picture("trap.png", "#!/bin/sh\necho gotcha\n", true);
    ASSERT_GT(ShellExecute(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOW), 32);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, viewer.toStdString());
    EXPECT_EQ(started[0].arguments.back(), path);
}

TEST_F(ShellDesktop, FailuresReportTheirCodeAndStartNothing)
{
    const std::string unknown = Picture("notes.qqzz", "plain words\n");
    char program[128];
    EXPECT_EQ(FindExecutable(unknown.c_str(), nullptr, program), SE_ERR_NOASSOC);
    // The buffer starts uninitialised, so the empty string proves that a failed lookup still
    // writes a terminator.
    EXPECT_EQ(std::string(program), "");
    EXPECT_EQ(ShellExecute(nullptr, nullptr, unknown.c_str(), nullptr, nullptr, SW_SHOW), SE_ERR_NOASSOC);

    const std::string missing = (QString::fromStdString(desktop.root()) + "/pics/none.png").toStdString();
    Picture("x.png");
    EXPECT_EQ(FindExecutable(missing.c_str(), nullptr, program), SE_ERR_FNF);
    EXPECT_EQ(ShellExecute(nullptr, nullptr, missing.c_str(), nullptr, nullptr, SW_SHOW), SE_ERR_FNF);
    // A missing directory has its own code, distinct from a missing file in a directory that
    // exists.
    EXPECT_EQ(ShellExecute(nullptr, nullptr, "/no/such/dir/a.png", nullptr, nullptr, SW_SHOW), SE_ERR_PNF);
    // The association covers opening only, so another verb finds none even for a PNG.
    EXPECT_EQ(ShellExecute(nullptr, "print", Picture("p.png").c_str(), nullptr, nullptr, SW_SHOW), SE_ERR_NOASSOC);
    EXPECT_TRUE(started.empty());
}

// A text editor that runs in a terminal (Terminal=true, as vim.desktop) starts inside the
// desktop's terminal, through FindExecutable and ShellExecute as Run Associated calls them
// and when the file is opened by itself; without a terminal nothing starts and the code
// says why.
TEST_F(ShellDesktop, AnEntryThatRunsInATerminalStartsInTheTerminal)
{
    const std::string vim = desktop.Program("vim");
    desktop.Entry("vim.desktop", "Exec=vim -p %F\nTerminal=true\n", "Vim");
    desktop.Default("text/plain", "vim.desktop");
    const std::string text = Picture("notes.txt", "plain words\n");
    // Looks up the program, then starts the file both ways and expects equal commands. If the
    // lookup fails it returns early with the code and an empty name, and started stays empty.
    const auto runAssociated = [&] {
        started.clear();
        char program[128] = {};
        const int found = FindExecutable(text.c_str(), nullptr, program);
        if (found <= 32)
            return std::pair{found, std::string()};
        EXPECT_GT(ShellExecute(nullptr, nullptr, program, text.c_str(), nullptr, SW_SHOW), 32);
        EXPECT_GT(ShellExecute(nullptr, nullptr, text.c_str(), nullptr, nullptr, SW_SHOW), 32);
        EXPECT_EQ(started.size(), 2u);
        if (started.size() == 2) {
            EXPECT_EQ(started[1], started[0]);
        }
        return std::pair{found, std::string(program)};
    };

    // No terminal at all.
    const auto none = runAssociated();
    EXPECT_EQ(none.first, SE_ERR_NOTERMINAL);
    EXPECT_EQ(ShellExecute(nullptr, nullptr, text.c_str(), nullptr, nullptr, SW_SHOW), SE_ERR_NOTERMINAL);
    EXPECT_TRUE(started.empty());

    // The desktop's terminal emulator entry, with its own arguments.
    const std::string term = desktop.Program("someterm");
    desktop.Entry("someterm.desktop", "Exec=someterm --title Term\nCategories=System;TerminalEmulator;\n", "Term");
    auto byCategory = runAssociated();
    // The program found is the terminal, not vim, since the terminal is what gets started.
    EXPECT_EQ(byCategory.second, term);
    ASSERT_FALSE(started.empty());
    // The terminal's own arguments come first, then -e and the editor's command, with vim resolved
    // to its full path.
    EXPECT_EQ(started[0], (ShellCommand{term, {"--title", "Term", "-e", vim, "-p", text}, ""}));

    // x-terminal-emulator comes first.
    const std::string x = desktop.Program("x-terminal-emulator");
    // The someterm entry is still installed, so this checks precedence, not just that the program
    // is found.
    auto debian = runAssociated();
    EXPECT_EQ(debian.second, x);
    ASSERT_FALSE(started.empty());
    EXPECT_EQ(started[0], (ShellCommand{x, {"-e", vim, "-p", text}, ""}));
}

TEST_F(ShellDesktop, RelativeNameIsTakenFromDirectory)
{
    Picture("rel.png");
    const std::string directory = (QString::fromStdString(desktop.root()) + "/pics").toStdString();
    ASSERT_GT(ShellExecute(nullptr, nullptr, "rel.png", nullptr, directory.c_str(), SW_SHOW), 32);
    ASSERT_EQ(started.size(), 1u);
    // The directory argument serves twice: as the base of the relative name and as the working
    // directory of the program.
    EXPECT_EQ(started[0].arguments.back(), directory + "/rel.png");
    EXPECT_EQ(started[0].workingDirectory, directory);
}

TEST(ExpandDesktopExec, QuotingEscapesAndFieldCodes)
{
    struct Case {
        std::string line; // as written in the desktop entry file
        std::vector<std::string> expected;
    };
    const std::string file = "/p/a b.png";
    const std::string url = "file:///p/a%20b.png";
    // An empty expected list means the line is refused. Backslashes pass through three layers:
    // eight in this source are four in the entry file, two after UnescapeDesktopString and one in
    // the argument. An unknown escape such as \q keeps its backslash, while \s and \t turn into
    // blanks that separate arguments. Codes that yield nothing vanish even inside a word, so --%m-
    // leaves "---". The program itself must be a non-empty literal, which rules out "%f --view"
    // and "prog-%u".
    const std::vector<Case> cases = {
        {"prog %f", {"prog", file}},
        {"prog %U", {"prog", url}},
        {"prog", {"prog", file}}, // no field code: the file goes last
        {"prog --name=%c %i 100%% %F", {"prog", "--name=Viewer", "--icon", "viewer-icon", "100%", file}},
        {"prog %k %d %D %n %N %v %m --%m- %u", {"prog", "/apps/viewer.desktop", "---", url}},
        {"env FOO=1 prog --new-window %f", {"env", "FOO=1", "prog", "--new-window", file}},
        {"flatpak run org.gnome.eog %U", {"flatpak", "run", "org.gnome.eog", url}},
        // Quoting, after the key file's own escapes.
        {"\"/opt/my prog\" \"a \\\\\"q\\\\\" \\\\$x \\\\`y\\\\`\" %f", {"/opt/my prog", "a \"q\" $x `y`", file}},
        {"prog \"a\\\\\\\\b\" x\\sy \"a\\qb\"", {"prog", "a\\b", "x", "y", "a\\qb", file}},
        {"prog \"\" %f", {"prog", "", file}},
        {"prog\t%f\\targ", {"prog", file, "arg"}},
        // Lines that must not run.
        {"prog %x %f", {}},
        {"prog 50%", {}},
        {"%f --view", {}},
        {"prog-%u", {}},
        {"\"\" %f", {}},
        {"prog \"unterminated", {}},
        {"", {}},
    };
    // Exec is left empty here and filled in for each case. The other values are what %c, %i and %k
    // expand to.
    const DesktopEntry viewer{"", "Viewer", "viewer-icon", "/apps/viewer.desktop", ""};
    for (const Case& c : cases) {
        DesktopEntry entry = viewer;
        // The key file's escapes are undone first, as ExpandDesktopExec handles only the quoting
        // of the Exec line itself.
        entry.exec = UnescapeDesktopString(c.line);
        EXPECT_EQ(ExpandDesktopExec(entry, file), c.expected) << c.line;
    }
    // Without an icon %i gives nothing; without a name %c gives nothing.
    EXPECT_EQ(ExpandDesktopExec(DesktopEntry{"prog %i %c %f", "", "", "", ""}, file),
              (std::vector<std::string>{"prog", file}));
}

} // namespace
