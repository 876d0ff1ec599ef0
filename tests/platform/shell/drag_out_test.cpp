// Handing a drag of files to the desktop: on a real X server, a drop target of another
// program receives the files as text/uri-list.
#include <gtest/gtest.h>

#include <QUrl>

#include "platform/shell/drag_out.h"
#include "platform/user/window.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/x_session.h"

namespace {

// One helper executable plays both parts: its first argument makes it the drop target or the drag
// source. Each part runs as its own process, so the files really cross from one program to
// another.
const std::string kHelper = std::string(VELLUMI_BINARY_DIR) + "/bin/vellumi_drag_helper";

// Gives the percent-encoded form in which the target is expected to print a file, so the blanks in
// "Summer 2026 beach.bmp" become "%20" and the ü in "Grüße.gif" becomes "%C3%BC". Comparing with
// the plain path would not match.
std::string EncodedUrl(const std::string& path)
{
    return QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded).toStdString();
}

// Presses at from, moves in steps to to and releases there, as a hand on the mouse would.
void DragWithXdotool(const x_session::XServer& x, POINT from, POINT to)
{
    x.Run("xdotool mousemove " + std::to_string(from.x) + " " + std::to_string(from.y) + " mousedown 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Multiplying before dividing keeps the integer steps even and makes the last one land exactly
    // on the end point: from 200 to 700, step 1 is at 241 and step 12 at 700. The pauses let both
    // programs handle each motion before the next.
    for (int i = 1; i <= 12; ++i) {
        const int px = from.x + (to.x - from.x) * i / 12;
        const int py = from.y + (to.y - from.y) * i / 12;
        x.Run("xdotool mousemove " + std::to_string(px) + " " + std::to_string(py));
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
    }
    // The pointer rests over the end point before the button goes up, so that the program there
    // can still answer the last motion.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    x.Run("xdotool mouseup 1");
}

} // namespace

// Both calls give the same answer for different reasons: the first list is empty, the second has a
// file but finds no desktop.
TEST(DragOut, NothingToDragOrNoDesktop)
{
    const std::vector<std::string> none;
    EXPECT_EQ(DragFilesToDesktop(nullptr, none), DesktopDrag::Unavailable);
    // The tests' offscreen platform has no desktop to drag to.
    const std::vector<std::string> one = {"/tmp/a.bmp"};
    EXPECT_EQ(DragFilesToDesktop(nullptr, one), DesktopDrag::Unavailable);
}

TEST(DragOut, ADropTargetOfAnotherProgramReceivesTheFileUrls)
{
    VELLUMI_START_X_SERVER(x);
    ScratchDir dir;
    const std::string first = dir.Write("Summer 2026 beach.bmp", "BM");
    const std::string second = dir.Write("Grüße.gif", "GIF89a");
    x_session::Process target({kHelper, "target", "600", "100"}, x.Environment());
    x_session::Process source({kHelper, "source", "100", "100", first, second}, x.Environment());
    // Both programs must have reported ready before the mouse moves, or the press could land where
    // no window is yet.
    ASSERT_TRUE(target.WaitForOutput("ready", std::chrono::seconds(20))) << target.Written();
    ASSERT_TRUE(source.WaitForOutput("ready", std::chrono::seconds(20))) << source.Written();

    DragWithXdotool(x, POINT{200, 200}, POINT{700, 200});
    // The wait ends on either outcome, so a refused drag fails at the next check with the source's
    // output instead of running into the timeout.
    ASSERT_TRUE(source.WaitForOutput("drag ", std::chrono::seconds(10))) << source.Written();
    EXPECT_NE(source.Written().find("drag accepted"), std::string::npos) << source.Written();
    ASSERT_TRUE(target.WaitForOutput("action", std::chrono::seconds(10))) << target.Written();
    // The newline is part of the search, so a longer URL that merely begins with the expected one
    // does not count.
    EXPECT_NE(target.Written().find("dropped " + EncodedUrl(first) + "\n"), std::string::npos) << target.Written();
    EXPECT_NE(target.Written().find("dropped " + EncodedUrl(second) + "\n"), std::string::npos) << target.Written();
    EXPECT_NE(target.Written().find("action copy"), std::string::npos) << target.Written();
}

TEST(DragOut, ReleasedWhereNobodyTakesTheFiles)
{
    VELLUMI_START_X_SERVER(x);
    ScratchDir dir;
    const std::string file = dir.Write("a.bmp", "BM");
    x_session::Process source({kHelper, "source", "100", "100", file}, x.Environment());
    ASSERT_TRUE(source.WaitForOutput("ready", std::chrono::seconds(20))) << source.Written();
    // No target process is started in this test, so the release finds no taker and the source has
    // to report a refusal.
    DragWithXdotool(x, POINT{200, 200}, POINT{800, 600});
    ASSERT_TRUE(source.WaitForOutput("drag ", std::chrono::seconds(10))) << source.Written();
    EXPECT_NE(source.Written().find("drag refused"), std::string::npos) << source.Written();
}
