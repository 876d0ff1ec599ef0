// Animated GIF and WebP pictures in the full-size view, driven by the timer clock of the
// tests: every frame on the screen for its delay as ImageMagick composes it, the loop count
// and a damaged frame ending the play, a few frames held for thousands, and stepping away
// stopping the animation.
#include <gtest/gtest.h>

#include "app/full_size_animation.h"
#include "app/full_size_zoom.h"
#include "dib/alpha_over_white.h"
#include "mosaic/thumbnail_picture.h"
#include "platform/gdi/gdi_draw.h"
#include "platform/kernel/file_io.h"
#include "platform/user/input.h"
#include "platform/user/timer.h"
#include "platform/user/window_paint.h"
#include "resources/commands.h"
#include "tests/app/interop_support.h"
#include "tests/app/main_window_support.h"
#include "tests/picture/animation_test_support.h"
#include "tests/picture/animated_gif_builder.h"

using namespace testing_animation;
using testing_gif::AnimatedGif;
using testing_gif::Filled;

namespace {

class FullSizeAnimationTest : public MainWindowTest {
protected:
    std::string WriteGif(const std::string& name, const AnimatedGif& gif)
    {
        std::string path = pics + "/" + name;
        WriteWholeFile(path, testing_gif::MakeAnimatedGif(gif));
        return path;
    }
    // Starts on the pictures and shows the one of this name at full size, its timer on the
    // test clock.
    void StartAndShow(const std::string& name)
    {
        WriteIni();
        ASSERT_NE(Start(pics), nullptr);
        ASSERT_GT(Mosaic().GetCount(), 0);
        clock.emplace();
        Mosaic().SetCurrent(IndexOf(name));
        SendMessage(main, WM_KEYDOWN, VK_RETURN, 0);
        ASSERT_TRUE(App().fullSizePicture);
        PumpMessages();
    }
    int IndexOf(const std::string& name)
    {
        for (int i = 0; i < Mosaic().GetCount(); ++i)
            if (std::string(Mosaic().GetPath(i)).ends_with("/" + name))
                return i;
        return -1;
    }
    // Steps with Right or Left to the picture of this name beside the one shown.
    void StepTo(const std::string& name)
    {
        SendMessage(main, WM_KEYDOWN, IndexOf(name) > Mosaic().GetCurrent() ? VK_RIGHT : VK_LEFT, 0);
        PumpMessages();
        ASSERT_EQ(Mosaic().GetCurrent(), IndexOf(name));
    }
    FullSizeAnimation& Animation() { return *App().animation; }
    std::optional<UINT> AnimationTimer() const { return clock->Interval(main, kAnimationTimer); }
    // Lets the frame shown now run out: the next one shows once it is decoded (the timer
    // looks again meanwhile), or the animation ends.
    void NextFrame()
    {
        ASSERT_TRUE(App().animation);
        ASSERT_TRUE(AnimationTimer());
        const std::uint64_t before = Animation().FramesShown();
        clock->Advance(*AnimationTimer());
        for (int tries = 0; tries < 500 && Animation().FramesShown() == before && !Animation().Ended(); ++tries) {
            ASSERT_EQ(AnimationTimer(), FullSizeAnimation::kLookAgainMs);
            PumpMessagesUntil([this] { return Animation().FramesWaiting() > 0; }, std::chrono::milliseconds(10));
            clock->Advance(FullSizeAnimation::kLookAgainMs);
        }
        PumpMessages();
    }
    // The picture on the screen, where the view places it, against a frame over white.
    ::testing::AssertionResult ShowsOnScreen(const Canvas& frame, int width, int height)
    {
        const ZoomPlacement placed = App().zoom.Place(FullSizeZoomSizes(main));
        WindowDc dc(main);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = frame.data() + 4 * (y * width + x);
                const COLORREF expected = RGB(ComposeOverWhite(p[2], p[3]), ComposeOverWhite(p[1], p[3]),
                                              ComposeOverWhite(p[0], p[3]));
                const COLORREF shown = GetPixel(dc, placed.x + x, placed.y + y);
                if (shown != expected)
                    return ::testing::AssertionFailure()
                           << "pixel " << x << "," << y << ": shown " << std::hex << shown << ", expected " << expected;
            }
        return ::testing::AssertionSuccess();
    }

    std::optional<ScopedTimerClock> clock;
};

// Two frames, the left and the right half, on an 8 × 2 screen.
AnimatedGif Halves(std::optional<std::uint16_t> loops)
{
    AnimatedGif gif;
    gif.width = 8;
    gif.height = 2;
    gif.globalTable = {0xFF0000, 0x0000FF, 0x00FF00, 0xFFFF00};
    gif.loops = loops;
    gif.frames = {Filled(0, 0, 8, 2, 0), Filled(4, 0, 4, 2, 1)};
    return gif;
}

} // namespace

TEST_F(FullSizeAnimationTest, EveryFrameShowsForItsDelayAsImageMagickComposesIt)
{
    const std::string gif = WriteGif("a.gif", testing_gif::EveryDisposal());
    const std::string webp = pics + "/b.webp";
    ASSERT_EQ(external_picture::Shell("gif2webp -quiet " + external_picture::Quoted(gif) + " -o " +
                                      external_picture::Quoted(webp))
                  .status,
              0);
    const std::vector<Canvas> expected = CoalescedFrames(gif, 12, 10);
    ASSERT_EQ(expected.size(), 6u);
    StartAndShow("a.gif");
    const std::vector<UINT> delays = {100, 100, 250, 70, 100, 20}; // 0 and 1 hundredths as 100 ms
    for (const char* file : {"a.gif", "b.webp"}) {
        SCOPED_TRACE(file);
        if (file != std::string("a.gif"))
            StepTo(file); // the WebP made of the same GIF
        ASSERT_TRUE(App().animation);
        EXPECT_EQ(AnimationTimer(), FullSizeAnimation::kLookAgainMs); // until the first frame is decoded
        for (std::size_t i = 0; i < expected.size(); ++i) {
            NextFrame();
            EXPECT_TRUE(ShowsOnScreen(expected[i], 12, 10)) << "frame " << i;
            EXPECT_EQ(AnimationTimer(), delays[i]) << "frame " << i;
        }
        NextFrame(); // it loops for ever
        EXPECT_TRUE(ShowsOnScreen(expected[0], 12, 10)) << "the second play";
        EXPECT_EQ(Animation().FramesShown(), 7u);
    }
}

TEST_F(FullSizeAnimationTest, ThePlayEndsAfterTheLoopCountOrAtADamagedFrameAndTheLastFrameStays)
{
    WriteGif("a.gif", Halves(1)); // one repeat: two plays
    auto damaged = testing_gif::MakeAnimatedGif(Halves(0));
    damaged.pop_back();
    const std::uint8_t badImage[] = {0x2C, 0, 0, 0, 0, 8, 0, 2, 0, 0, 2, 1, 0xFF, 0, ';'};
    damaged.insert(damaged.end(), std::begin(badImage), std::end(badImage));
    WriteWholeFile(pics + "/b.gif", damaged);
    StartAndShow("a.gif");

    const struct {
        const char* name;
        const char* file;
        std::uint64_t frames;
    } cases[] = {{"two plays", "a.gif", 4}, {"damaged third frame", "b.gif", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.file != std::string("a.gif"))
            StepTo(c.file);
        for (std::uint64_t i = 0; i < c.frames; ++i)
            NextFrame();
        EXPECT_EQ(Animation().FramesShown(), c.frames);
        NextFrame(); // nothing follows: the timer stops
        EXPECT_TRUE(Animation().Ended());
        EXPECT_EQ(AnimationTimer(), std::nullopt);
        EXPECT_EQ(Animation().FramesShown(), c.frames);
        // The last frame stays: the right half blue.
        WindowDc dc(main);
        const ZoomPlacement placed = App().zoom.Place(FullSizeZoomSizes(main));
        EXPECT_EQ(GetPixel(dc, placed.x + 1, placed.y), RGB(255, 0, 0));
        EXPECT_EQ(GetPixel(dc, placed.x + 6, placed.y + 1), RGB(0, 0, 255));
    }
}

// Pictures narrower than 8 pixels play as wider ones do: one pixel, 4 × 4, a tall thin one,
// and a first image 5 pixels wide on a wider screen (the still picture is that image). Each
// frame is on the screen whole: the first one red (white beside it), then all blue.
TEST_F(FullSizeAnimationTest, NarrowAndTinyAnimationsPlayEveryFrame)
{
    const struct {
        const char* name;
        int width;
        int height;
        int firstWidth;
    } cases[] = {{"a.gif", 1, 1, 1}, {"b.gif", 4, 4, 4}, {"c.gif", 7, 100, 7}, {"d.gif", 40, 40, 5}};
    for (const auto& c : cases) {
        AnimatedGif gif;
        gif.width = c.width;
        gif.height = c.height;
        gif.globalTable = {0xFF0000, 0x0000FF};
        gif.loops = 0;
        gif.frames = {Filled(0, 0, c.firstWidth, c.height, 0), Filled(0, 0, c.width, c.height, 1)};
        WriteGif(c.name, gif);
    }
    StartAndShow(cases[0].name);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.name != std::string(cases[0].name)) {
            SendMessage(main, WM_KEYDOWN, VK_ESCAPE, 0);
            Mosaic().SetCurrent(IndexOf(c.name));
            SendMessage(main, WM_KEYDOWN, VK_RETURN, 0);
            PumpMessages();
        }
        ASSERT_TRUE(App().fullSizePicture);
        ASSERT_TRUE(App().animation);
        for (const bool first : {true, false, true}) { // two frames, then the second play
            NextFrame();
            Canvas frame(std::size_t{4} * static_cast<std::size_t>(c.width * c.height), 0);
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < (first ? c.firstWidth : c.width); ++x) {
                    std::uint8_t* p = frame.data() + 4 * (y * c.width + x);
                    p[0] = first ? 0 : 255;
                    p[2] = first ? 255 : 0;
                    p[3] = 255;
                }
            EXPECT_TRUE(ShowsOnScreen(frame, c.width, c.height)) << "frame " << Animation().FramesShown();
        }
        EXPECT_EQ(Animation().FramesShown(), 3u);
    }
}

TEST_F(FullSizeAnimationTest, ThousandsOfFramesPlayWithOnlyAFewDecodedAhead)
{
    AnimatedGif gif;
    gif.width = 16;
    gif.height = 16;
    gif.globalTable = {0xFF0000, 0x0000FF, 0x00FF00, 0xFFFF00};
    gif.loops = 0;
    gif.frames.push_back(Filled(0, 0, 16, 16, 0));
    for (int i = 1; i < 3000; ++i) {
        auto frame = Filled(i % 8 * 2, i % 16, 2, 1, static_cast<std::uint8_t>(i % 4));
        frame.delayCs = 4;
        gif.frames.push_back(frame);
    }
    WriteGif("many.gif", gif);
    StartAndShow("many.gif");
    ASSERT_TRUE(App().animation);
    // Left alone, the decoding stops when the frames ahead are ready.
    ASSERT_TRUE(PumpMessagesUntil([this] { return Animation().FramesWaiting() == FullSizeAnimation::kFramesAhead; }));
    PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(Animation().FramesDecoded(), FullSizeAnimation::kFramesAhead);
    for (int i = 0; i < 200; ++i) {
        NextFrame();
        ASSERT_LE(Animation().FramesWaiting(), FullSizeAnimation::kFramesAhead) << "frame " << i;
        ASSERT_LE(Animation().FramesDecoded(), Animation().FramesShown() + FullSizeAnimation::kFramesAhead)
            << "frame " << i;
    }
    EXPECT_EQ(Animation().FramesShown(), 200u);
    EXPECT_EQ(AnimationTimer(), 40u);
}

TEST_F(FullSizeAnimationTest, SteppingAwayOrClosingTheViewStopsTheAnimationAndTheClipboardTakesTheFirstPicture)
{
    WriteGif("a.gif", Halves(0));
    Picture("b.bmp");
    StartAndShow("a.gif");
    NextFrame();
    NextFrame();
    ASSERT_TRUE(AnimationTimer());

    // The clipboard takes the file's first picture, not the frame shown (the right half of
    // the second frame is blue; the first picture is red all over).
    HandleCommand(main, kCmdCopyToClipboard);
    ASSERT_TRUE(App().clipboardPicture);
    EXPECT_EQ(interop::PixelsOf(*App().clipboardPicture).at(6, 1), 0xFF0000u);
    EXPECT_EQ(interop::PixelsOf(*App().fullSizePicture).at(6, 1), 0x0000FFu);

    StepTo("b.bmp"); // the still picture
    EXPECT_EQ(App().animation, nullptr);
    EXPECT_EQ(AnimationTimer(), std::nullopt);
    StepTo("a.gif"); // back: it plays from its start
    ASSERT_TRUE(App().animation);
    NextFrame();
    EXPECT_EQ(Animation().FramesShown(), 1u);
    EXPECT_TRUE(AnimationTimer());
    SendMessage(main, WM_KEYDOWN, VK_ESCAPE, 0); // back to the mosaic
    PumpMessages();
    EXPECT_EQ(App().animation, nullptr);
    EXPECT_EQ(AnimationTimer(), std::nullopt);
    EXPECT_EQ(App().fullSizeView, 0);
}
