#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/shell/shell.h"

namespace {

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

// A desktop of its own: XDG directories and a search path inside a temporary directory,
// with one viewer program associated with PNG pictures.
class ShellDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "PATH"})
            saved.emplace_back(name, qgetenv(name));
        qputenv("XDG_DATA_HOME", (root.path() + "/data").toLocal8Bit());
        qputenv("XDG_DATA_DIRS", (root.path() + "/shared").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (root.path() + "/config").toLocal8Bit());
        qputenv("XDG_CONFIG_DIRS", (root.path() + "/etc").toLocal8Bit());
        qputenv("PATH", (root.path() + "/bin").toLocal8Bit());
        // The type database of the system, without its installed applications.
        QDir().mkpath(root.path() + "/shared");
        QFile::link("/usr/share/mime", root.path() + "/shared/mime");
        viewer = root.path() + "/bin/viewer";
        WriteText(viewer, "#!/bin/sh\nexit 0\n", true);
        WriteText(root.path() + "/shared/applications/viewer.desktop",
                  "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer --single \"two words\" %f\n");
        WriteText(root.path() + "/config/mimeapps.list",
                  "[Default Applications]\nimage/png=missing.desktop;viewer.desktop;\n");
    }
    void TearDown() override
    {
        for (auto& [name, value] : saved)
            qputenv(name, value);
    }

    std::string Picture(const QString& name, const QByteArray& content = "\x89PNG\r\n\x1a\n", bool exec = false)
    {
        QString path = root.path() + "/pics/" + name;
        WriteText(path, content, exec);
        return path.toStdString();
    }

    QTemporaryDir root;
    QString viewer;
    std::vector<std::pair<const char*, QByteArray>> saved;
    std::vector<ShellCommand> started;
    ScopedShellLauncher launcher{[this](const ShellCommand& c) { started.push_back(c); return true; }};
};

TEST_F(ShellDesktop, OpensPictureWithItsAssociationAsOneArgument)
{
    // Characters that a shell would act on stay inside the one argument.
    const std::string path = Picture("a; rm -rf ~ $(x) `y`.png");
    ASSERT_GT(ShellExecute(nullptr, nullptr, path.c_str(), nullptr, nullptr, SW_SHOW), 32);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, viewer.toStdString());
    EXPECT_EQ(started[0].arguments, (std::vector<std::string>{"--single", "two words", path}));
}

TEST_F(ShellDesktop, FindExecutableThenRunProgramWithPathAsParameter)
{
    const std::string path = Picture("holiday pic.png");
    char program[128] = "garbage";
    ASSERT_GT(FindExecutable(path.c_str(), nullptr, program), 32);
    EXPECT_EQ(std::string(program), viewer.toStdString());

    ASSERT_GT(ShellExecute(nullptr, nullptr, program, path.c_str(), nullptr, SW_SHOW), 32);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (ShellCommand{viewer.toStdString(), {path}, ""}));
}

TEST_F(ShellDesktop, PictureWithExecuteBitIsOpenedNotRun)
{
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
    EXPECT_EQ(std::string(program), "");
    EXPECT_EQ(ShellExecute(nullptr, nullptr, unknown.c_str(), nullptr, nullptr, SW_SHOW), SE_ERR_NOASSOC);

    const std::string missing = (root.path() + "/pics/none.png").toStdString();
    Picture("x.png");
    EXPECT_EQ(FindExecutable(missing.c_str(), nullptr, program), SE_ERR_FNF);
    EXPECT_EQ(ShellExecute(nullptr, nullptr, missing.c_str(), nullptr, nullptr, SW_SHOW), SE_ERR_FNF);
    EXPECT_EQ(ShellExecute(nullptr, nullptr, "/no/such/dir/a.png", nullptr, nullptr, SW_SHOW), SE_ERR_PNF);
    EXPECT_EQ(ShellExecute(nullptr, "print", Picture("p.png").c_str(), nullptr, nullptr, SW_SHOW), SE_ERR_NOASSOC);
    EXPECT_TRUE(started.empty());
}

TEST_F(ShellDesktop, RelativeNameIsTakenFromDirectory)
{
    Picture("rel.png");
    const std::string directory = (root.path() + "/pics").toStdString();
    ASSERT_GT(ShellExecute(nullptr, nullptr, "rel.png", nullptr, directory.c_str(), SW_SHOW), 32);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].arguments.back(), directory + "/rel.png");
    EXPECT_EQ(started[0].workingDirectory, directory);
}

TEST(ExpandDesktopExec, QuotingAndFieldCodes)
{
    struct Case {
        std::string exec;
        std::vector<std::string> expected;
    };
    const std::string file = "/p/a b.png";
    const std::vector<Case> cases = {
        {"prog %f", {"prog", file}},
        {"prog %U", {"prog", "file:///p/a%20b.png"}},
        {"prog", {"prog", file}},                         // no field code: the file goes last
        {"prog --name=%c %i 100%% %F", {"prog", "--name=", "100%", file}},
        {"\"/opt/my prog\" \"a \\\"q\\\"\" %f", {"/opt/my prog", "a \"q\"", file}},
        {"prog \"unterminated", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandDesktopExec(c.exec, file), c.expected) << c.exec;
}

} // namespace
