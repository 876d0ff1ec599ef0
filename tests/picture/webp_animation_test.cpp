#include "codecs/webp_animation.h"

#include <gtest/gtest.h>

#include "picture/animation_file.h"
#include "platform/kernel/file_io.h"
#include "tests/picture/animation_test_support.h"
#include "tests/picture/animated_gif_builder.h"
#include "tests/support/scratch_dir.h"

using namespace testing_animation;
using external_picture::Quoted;
using external_picture::Shell;

namespace {

std::string WriteGif(const ScratchDir& dir, const std::string& name, const testing_gif::AnimatedGif& gif)
{
    const auto bytes = testing_gif::MakeAnimatedGif(gif);
    return dir.Write(name, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

} // namespace

TEST(WebpAnimation, AGifMadeWebpByGif2webpPlaysTheGifsFrames)
{
    // gif2webp keeps the pictures exactly (lossless), while its frames blend and dispose by
    // the WebP rules instead of the GIF ones. (ImageMagick fills a WebP canvas with opaque
    // black before the first frame, where libwebp and browsers leave it transparent, so the
    // GIF's frames are the reference here.)
    ScratchDir dir;
    const std::string gif = WriteGif(dir, "every.gif", testing_gif::EveryDisposal());
    const std::string webp = dir / "every.webp";
    ASSERT_EQ(Shell("gif2webp -quiet " + Quoted(gif) + " -o " + Quoted(webp)).status, 0);
    const std::vector<Canvas> gifFrames = CoalescedFrames(gif, 12, 10);
    ASSERT_EQ(gifFrames.size(), 6u);

    auto decoder = OpenAnimation(webp);
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->Plays(), 0);
    for (std::size_t i = 0; i < gifFrames.size(); ++i) {
        ASSERT_TRUE(decoder->Next()) << "frame " << i;
        EXPECT_TRUE(SameCanvas(decoder->Canvas(), gifFrames[i], 12)) << "frame " << i;
    }
    ASSERT_TRUE(decoder->Next()); // for ever: the first frame again
    EXPECT_TRUE(SameCanvas(decoder->Canvas(), gifFrames[0], 12));
}

TEST(WebpAnimation, PartlyTransparentFramesOfImg2webpPlayAsTheirPictures)
{
    // img2webp codes each picture as a frame that disposes, blends or replaces what lies
    // below so that the canvas shows that picture exactly (lossless). (ImageMagick's
    // -coalesce blends every WebP frame, also those marked not to be blended, so the
    // pictures themselves are the reference.)
    ScratchDir dir;
    const std::string a = dir / "a.png";
    const std::string b = dir / "b.png";
    const std::string c = dir / "c.png";
    ASSERT_EQ(Shell("convert -size 16x8 xc:red " + Quoted(a)).status, 0);
    ASSERT_EQ(
        Shell("convert -size 16x8 xc:none -fill 'rgba(0,0,255,0.5)' -draw 'rectangle 4,2 11,5' " + Quoted(b)).status,
        0);
    ASSERT_EQ(
        Shell("convert -size 16x8 xc:'rgba(0,255,0,0.25)' -fill yellow -draw 'rectangle 0,0 3,7' " + Quoted(c)).status,
        0);
    const std::string webp = dir / "three.webp";
    ASSERT_EQ(Shell("img2webp -loop 2 -lossless -d 80 " + Quoted(a) + " -d 5 " + Quoted(b) + " -d 35 " + Quoted(c) +
                    " -o " + Quoted(webp) + " 2>/dev/null")
                  .status,
              0);
    std::vector<Canvas> expected;
    for (const std::string& picture : {a, b, c}) {
        auto frames = CoalescedFrames(picture, 16, 8);
        ASSERT_EQ(frames.size(), 1u) << picture;
        expected.push_back(frames[0]);
    }

    auto decoder = OpenAnimation(webp);
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->Plays(), 2); // a WebP's loop count is the number of plays
    std::vector<int> delays;
    for (int i = 0; i < 6; ++i) {
        const auto delay = decoder->Next();
        ASSERT_TRUE(delay) << "frame " << i;
        delays.push_back(*delay);
        EXPECT_TRUE(SameCanvas(decoder->Canvas(), expected[static_cast<std::size_t>(i % 3)], 16)) << "frame " << i;
    }
    EXPECT_EQ(delays, (std::vector<int>{80, 100, 35, 80, 100, 35}));
    EXPECT_FALSE(decoder->Next());
    EXPECT_FALSE(decoder->Damaged());
}

TEST(WebpAnimation, TheLoopCountOfAGifSurvivesGif2webp)
{
    // gif2webp adds the first play to a GIF's loop count, as browsers count it: both play as
    // often.
    ScratchDir dir;
    testing_gif::AnimatedGif gif;
    gif.width = 8;
    gif.height = 2;
    gif.globalTable = {0xFF0000, 0x0000FF};
    gif.loops = 2;
    gif.frames = {testing_gif::Filled(0, 0, 8, 2, 0), testing_gif::Filled(0, 0, 8, 2, 1)};
    const std::string path = WriteGif(dir, "twice.gif", gif);
    const std::string webp = dir / "twice.webp";
    ASSERT_EQ(Shell("gif2webp -quiet " + Quoted(path) + " -o " + Quoted(webp)).status, 0);
    for (const std::string& file : {path, webp}) {
        auto decoder = OpenAnimation(file);
        ASSERT_NE(decoder, nullptr) << file;
        EXPECT_EQ(decoder->Plays(), 3) << file;
        EXPECT_EQ(PlayOnce(*decoder, 100).frames.size(), 6u) << file;
    }
}

TEST(WebpAnimation, StillAndDamagedFilesAreNoAnimation)
{
    ScratchDir dir;
    const std::string still = dir / "still.webp";
    ASSERT_EQ(Shell("convert -size 8x8 xc:red " + Quoted(dir / "red.png") + " && cwebp -quiet " +
                    Quoted(dir / "red.png") + " -o " + Quoted(still))
                  .status,
              0);
    EXPECT_EQ(OpenAnimation(still), nullptr);
    // An animation cut in half: the demuxer refuses it whole, and the still first frame of
    // today's reader stays what is shown.
    const std::string gif = WriteGif(dir, "every.gif", testing_gif::EveryDisposal());
    const std::string webp = dir / "every.webp";
    ASSERT_EQ(Shell("gif2webp -quiet " + Quoted(gif) + " -o " + Quoted(webp)).status, 0);
    auto bytes = ReadWholeFile(webp);
    ASSERT_TRUE(bytes);
    bytes->resize(bytes->size() / 2);
    auto cut = OpenWebpAnimation(*bytes);
    if (cut) { // a demuxer that takes partial files must end the animation, not crash
        while (cut->Next()) {
        }
        EXPECT_TRUE(cut->Damaged());
    }
    EXPECT_EQ(OpenWebpAnimation({}), nullptr);
}
