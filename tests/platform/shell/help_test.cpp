/*
 * Checks that WinHelp turns a request for a .hlp file into an HTML page shown in a single
 * QTextBrowser. SetHelpDirectory sets where pages are looked up, HelpDocumentPath maps the name,
 * and HelpWindow gives the open window or null. Directory and window outlive a test, so each test
 * has to put back what it changed.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <gtest/gtest.h>

#include "platform/shell/help.h"
#include "platform/user/dialogs/message_box.h"
#include "platform/shell/qt/shell_qt.h"

namespace {

TEST(WinHelp, HlpNameMapsToHtmlInHelpDirectory)
{
    SetHelpDirectory("/data/vellumi");
    EXPECT_EQ(HelpDocumentPath("vellumi.hlp"), "/data/vellumi/vellumi.html");
    // The extension matches in either case, while the rest of the name keeps its own.
    EXPECT_EQ(HelpDocumentPath("VELLUMI.HLP"), "/data/vellumi/VELLUMI.html");
    EXPECT_EQ(HelpDocumentPath("/abs/guide.html"), "/abs/guide.html");
    // Only an ending counts: ".hlp" within a directory name is left alone.
    EXPECT_EQ(HelpDocumentPath("/a.hlp/readme"), "/a.hlp/readme");
    SetHelpDirectory({});
}

TEST(WinHelp, IndexShowsTheDocumentAndQuitClosesIt)
{
    QTemporaryDir dir;
    QFile page(dir.path() + "/vellumi.html");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><head><title>Vellumi Help</title></head><body><h1>Contents</h1>"
               "<p>Browsing pictures</p></body></html>");
    page.close();
    SetHelpDirectory(dir.path().toStdString());

    ASSERT_EQ(WinHelp(nullptr, "vellumi.hlp", HELP_INDEX, 0), TRUE);
    QTextBrowser* window = HelpWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->toPlainText().contains("Browsing pictures"));
    // The title comes from the page's title element, not from the file name.
    EXPECT_EQ(window->windowTitle(), "Vellumi Help");

    // A second request reuses the window.
    ASSERT_EQ(WinHelp(nullptr, "vellumi.hlp", HELP_INDEX, 0), TRUE);
    EXPECT_EQ(HelpWindow(), window);

    EXPECT_EQ(WinHelp(nullptr, "vellumi.hlp", HELP_QUIT, 0), TRUE);
    EXPECT_EQ(HelpWindow(), nullptr);
    SetHelpDirectory({});
}

TEST(WinHelp, ShippedHelpFileOpensFromItsDirectory)
{
    SetHelpDirectory(VELLUMI_BINARY_DIR "/share/doc/vellumi");
    ASSERT_EQ(WinHelp(nullptr, "vellumi.hlp", HELP_INDEX, 0), TRUE);
    ASSERT_NE(HelpWindow(), nullptr);
    EXPECT_TRUE(HelpWindow()->toPlainText().contains("Vellumi"));
    // Quitting needs no file name. A window left open would fail the next test, which expects
    // HelpWindow() to be null.
    WinHelp(nullptr, nullptr, HELP_QUIT, 0);
    SetHelpDirectory({});
}

TEST(WinHelp, MissingFileIsReportedAndOpensNothing)
{
    QTemporaryDir dir;
    SetHelpDirectory(dir.path().toStdString());
    std::vector<MessageBoxRequest> boxes;
    // Answers the error box in place of a user, so the test does not wait for a click, and records
    // its text.
    ScopedMessageBoxHandler handler([&](const MessageBoxRequest& r) {
        boxes.push_back(r);
        return IDOK;
    });
    EXPECT_EQ(WinHelp(nullptr, "vellumi.hlp", HELP_INDEX, 0), FALSE);
    EXPECT_EQ(HelpWindow(), nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("vellumi.html"), std::string::npos);
    SetHelpDirectory({});
}

} // namespace
