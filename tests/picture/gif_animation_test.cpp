#include "picture/gif_animation.h"

#include <gtest/gtest.h>

#include "picture/animation_file.h"
#include "tests/picture/animation_test_support.h"
#include "tests/picture/animated_gif_builder.h"
#include "tests/support/scratch_dir.h"

using namespace testing_animation;
using testing_gif::AnimatedFrame;
using testing_gif::AnimatedGif;
using testing_gif::Filled;
using testing_gif::MakeAnimatedGif;

namespace {

constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00;

std::unique_ptr<AnimationDecoder> Open(const AnimatedGif& gif) { return OpenGifAnimation(MakeAnimatedGif(gif)); }

} // namespace

TEST(GifAnimation, EveryDisposalMethodPlaysAsImageMagickCoalescesIt)
{
    ScratchDir dir;
    const auto bytes = MakeAnimatedGif(testing_gif::EveryDisposal());
    const std::string path = dir.Write("every.gif", {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    const std::vector<Canvas> expected = CoalescedFrames(path, 12, 10);
    ASSERT_EQ(expected.size(), 6u) << "convert -coalesce failed";

    auto decoder = OpenAnimation(path);
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->Width(), 12);
    EXPECT_EQ(decoder->Height(), 10);
    EXPECT_EQ(decoder->FramesComposed(), 0u); // nothing is decoded ahead
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_TRUE(decoder->Next()) << "frame " << i;
        EXPECT_TRUE(SameCanvas(decoder->Canvas(), expected[i], 12)) << "frame " << i;
    }
    // Looping for ever, the second play begins on a clear canvas again.
    ASSERT_TRUE(decoder->Next());
    EXPECT_TRUE(SameCanvas(decoder->Canvas(), expected[0], 12)) << "second play";
    EXPECT_EQ(decoder->FramesComposed(), 7u);
}

TEST(GifAnimation, DelaysOfZeroAndOneShowAsAHundredMilliseconds)
{
    auto decoder = Open(testing_gif::EveryDisposal());
    ASSERT_NE(decoder, nullptr);
    const Played played = PlayOnce(*decoder, 6);
    // 0 and 1 hundredths → 100 ms; 25 → 250; 7 → 70; no graphic control → 100; 2 → 20.
    EXPECT_EQ(played.delays, (std::vector<int>{100, 100, 250, 70, 100, 20}));
}

TEST(GifAnimation, TheLoopCountSaysHowOftenItPlays)
{
    struct Case {
        std::optional<std::uint16_t> loops;
        int plays; // 0: for ever
        int framesShown;
    };
    // Browsers repeat the animation n times after the first play; without the block it
    // plays once. 50 frames stand for "for ever".
    const Case cases[] = {{std::nullopt, 1, 2}, {1, 2, 4}, {2, 3, 6}, {0, 0, 50}};
    for (const Case& c : cases) {
        AnimatedGif gif;
        gif.width = 8;
        gif.height = 2;
        gif.globalTable = {kRed, kBlue};
        gif.loops = c.loops;
        gif.frames = {Filled(0, 0, 4, 2, 0), Filled(4, 0, 4, 2, 1)};
        auto decoder = Open(gif);
        ASSERT_NE(decoder, nullptr);
        EXPECT_EQ(decoder->Plays(), c.plays);
        int shown = 0;
        while (shown < 50 && decoder->Next()) {
            // Each play starts on a clear canvas: the right half of its first frame is
            // transparent again.
            if (shown % 2 == 0) {
                EXPECT_EQ(decoder->Canvas()[4 * 4 + 3], 0) << "frame " << shown;
            }
            ++shown;
        }
        EXPECT_EQ(shown, c.framesShown) << "loops " << (c.loops ? *c.loops : -1);
        EXPECT_FALSE(decoder->Damaged());
        if (c.plays != 0) {
            EXPECT_FALSE(decoder->Next()); // it stays ended
        }
    }
}

TEST(GifAnimation, ADamagedFrameEndsTheAnimationOnTheLastGoodOne)
{
    AnimatedGif gif;
    gif.width = 8;
    gif.height = 2;
    gif.globalTable = {kRed, kBlue, kGreen, kYellow};
    gif.loops = 0;
    gif.frames = {Filled(0, 0, 8, 2, 0), Filled(0, 0, 4, 2, 1), Filled(4, 0, 4, 2, 2)};
    const auto good = MakeAnimatedGif(gif);

    // The third frame with a code beyond the table.
    gif.frames.pop_back();
    auto corrupt = MakeAnimatedGif(gif);
    corrupt.pop_back(); // the trailer
    const std::uint8_t badImage[] = {0x2C, 4, 0, 0, 0, 4, 0, 2, 0, 0, 2, 1, 0xFF, 0, ';'};
    corrupt.insert(corrupt.end(), std::begin(badImage), std::end(badImage));
    // The third frame cut off in its data.
    const std::vector<std::uint8_t> cut(good.begin(), good.end() - 4);
    // The third frame beyond the size of a GIF picture, and one whose data cannot fill it.
    auto huge = MakeAnimatedGif(gif);
    huge.pop_back();
    const std::uint8_t hugeImage[] = {0x2C, 0, 0, 0, 0, 0x40, 0x9C, 1, 0, 0, 2, 2, 0x4C, 0x01, 0, ';'};
    huge.insert(huge.end(), std::begin(hugeImage), std::end(hugeImage));
    auto unfillable = MakeAnimatedGif(gif);
    unfillable.pop_back();
    const std::uint8_t unfillableImage[] = {0x2C, 0, 0, 0, 0, 0x30, 0x75, 0x30, 0x75, 0, 2, 2, 0x4C, 0x01, 0, ';'};
    unfillable.insert(unfillable.end(), std::begin(unfillableImage), std::end(unfillableImage));
    // The third frame without any colour table (the file has none either).
    AnimatedGif tableless = gif;
    tableless.frames.push_back(Filled(0, 0, 2, 2, 0));
    for (auto& frame : tableless.frames)
        frame.localTable = {kRed, kBlue, kGreen, kYellow};
    tableless.globalTable.clear();
    auto noTable = MakeAnimatedGif(tableless);
    // Patch the last frame's descriptor to use no local table: drop its 12 table bytes.
    const std::size_t lastDescriptor = [&] {
        std::size_t at = 0;
        for (std::size_t i = 0; i + 10 < noTable.size(); ++i)
            if (noTable[i] == 0x2C && noTable[i + 5] == 2 && noTable[i + 7] == 2)
                at = i;
        return at;
    }();
    ASSERT_GT(lastDescriptor, 0u);
    noTable[lastDescriptor + 9] = 0;
    noTable.erase(noTable.begin() + static_cast<std::ptrdiff_t>(lastDescriptor + 10),
                  noTable.begin() + static_cast<std::ptrdiff_t>(lastDescriptor + 22));

    const struct {
        const char* name;
        const std::vector<std::uint8_t>& bytes;
    } cases[] = {{"corrupt code", corrupt},
                 {"cut off", cut},
                 {"40000 wide", huge},
                 {"data cannot fill", unfillable},
                 {"no colour table", noTable}};
    for (const auto& c : cases) {
        auto decoder = OpenGifAnimation(c.bytes);
        ASSERT_NE(decoder, nullptr) << c.name;
        ASSERT_TRUE(decoder->Next()) << c.name;
        ASSERT_TRUE(decoder->Next()) << c.name;
        const Canvas second(decoder->Canvas().begin(), decoder->Canvas().end());
        EXPECT_FALSE(decoder->Next()) << c.name;
        EXPECT_TRUE(decoder->Damaged()) << c.name;
        EXPECT_EQ(Canvas(decoder->Canvas().begin(), decoder->Canvas().end()), second) << c.name;
        EXPECT_FALSE(decoder->Next()) << c.name;
    }
    // The good file plays on past its third frame.
    auto decoder = OpenGifAnimation(good);
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(PlayOnce(*decoder, 9).frames.size(), 9u);
    EXPECT_FALSE(decoder->Damaged());
}

TEST(GifAnimation, StillPicturesAndOtherFilesAreNoAnimation)
{
    AnimatedGif one;
    one.globalTable = {kRed, kBlue};
    one.frames = {Filled(0, 0, 8, 8, 1)};
    EXPECT_EQ(Open(one), nullptr);
    AnimatedGif zeroScreen = one;
    zeroScreen.width = 0;
    zeroScreen.frames.push_back(Filled(0, 0, 8, 8, 0));
    EXPECT_EQ(Open(zeroScreen), nullptr);
    // A screen of 10000 × 10000 costs the file nothing but would hold 400 MB a frame.
    AnimatedGif hugeScreen = zeroScreen;
    hugeScreen.width = hugeScreen.height = 10000;
    EXPECT_EQ(Open(hugeScreen), nullptr);
    hugeScreen.width = hugeScreen.height = 4000; // 16 megapixels plays
    EXPECT_NE(Open(hugeScreen), nullptr);
    EXPECT_EQ(OpenGifAnimation({'G', 'I', 'F', '8', '9', 'a', 1, 0}), nullptr);
    EXPECT_EQ(OpenGifAnimation({}), nullptr);
    const std::string png = "\x89PNG\r\n\x1a\n0000000000";
    EXPECT_EQ(OpenGifAnimation({png.begin(), png.end()}), nullptr);
}

TEST(GifAnimation, CanvasAsPackedDibComposesOverWhiteBottomRowFirst)
{
    AnimatedGif gif;
    gif.width = 8;
    gif.height = 2;
    gif.globalTable = {kRed, kBlue};
    AnimatedFrame top = Filled(0, 0, 8, 1, 0); // red top row, the bottom row left transparent
    gif.frames = {top, Filled(0, 1, 8, 1, 1)};
    auto decoder = Open(gif);
    ASSERT_NE(decoder, nullptr);
    ASSERT_TRUE(decoder->Next());
    const GlobalBlock dib = CanvasAsPackedDib(*decoder);
    ASSERT_EQ(dib.size(), 40u + 2 * 24);
    const std::uint8_t* rows = dib.data() + 40;
    EXPECT_EQ((std::vector<std::uint8_t>(rows, rows + 3)), (std::vector<std::uint8_t>{255, 255, 255})); // bottom: white
    EXPECT_EQ((std::vector<std::uint8_t>(rows + 24, rows + 27)), (std::vector<std::uint8_t>{0, 0, 255})); // top: red
}
