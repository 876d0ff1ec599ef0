// The full-size view decodes at the size it shows a picture, and holds its neighbours: the
// decode size for fit and for fixed scales, the next picture decoded ahead on a worker and
// shown without a new decode, what is no longer needed dropped, at most three pictures.
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <thread>

#include "app/full_size_ahead.h"
#include "app/main_window.h"
#include "mosaic/thumbnail_picture.h"
#include "picture/jpeg_picture.h"
#include "platform/user/input.h"
#include "tests/app/main_window_support.h"
#include "tests/picture/jpeg_test_support.h"
#include "tests/support/scratch_dir.h"

namespace {

// A JPEG of width × height whose colour says which one it is.
void WriteJpegOf(const std::string& path, int width, int height, std::uint8_t red)
{
    testing_jpeg::JpegImage image;
    image.width = width;
    image.height = height;
    image.components = 3;
    image.samples.assign(static_cast<std::size_t>(width) * height * 3, 0);
    for (std::size_t i = 0; i < image.samples.size(); i += 3)
        image.samples[i] = red;
    testing_jpeg::WriteJpeg(path, image, 90);
}

// The view's decoder, counted per path on the thread that made it (the window's) and on the
// workers.
struct CountingDecoder {
    std::thread::id window = std::this_thread::get_id();
    std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
    std::shared_ptr<std::map<std::string, int>> onWorker = std::make_shared<std::map<std::string, int>>();
    std::shared_ptr<std::map<std::string, int>> onWindow = std::make_shared<std::map<std::string, int>>();

    ViewDecoder Decoder() const
    {
        return [window = window, mutex = mutex, onWorker = onWorker,
                onWindow = onWindow](HWND owner, const std::string& path, const ViewRequest& request) {
            {
                std::lock_guard lock(*mutex);
                ++(*(std::this_thread::get_id() == window ? onWindow : onWorker))[path];
            }
            return DecodeForView(owner, path, request);
        };
    }
    int Worker(const std::string& path) const
    {
        std::lock_guard lock(*mutex);
        return onWorker->contains(path) ? onWorker->at(path) : 0;
    }
    int Window(const std::string& path) const
    {
        std::lock_guard lock(*mutex);
        return onWindow->contains(path) ? onWindow->at(path) : 0;
    }
};

ViewRequest Fit(int cx, int cy) { return ViewRequest{cx, cy, true, 1.0}; }

ViewRequest Fixed(double scale) { return ViewRequest{630, 310, false, scale}; }

TEST(JpegViewScale, TheSmallestDctScaleStillAtLeastTheShownSize)
{
    struct Case {
        int width, height;
        double scale;
        int expected;
    } cases[] = {
        {6000, 4000, 0.0775, 1}, // fitted into 630 x 310: 1/8 gives 750 x 500
        {6000, 4000, 0.125, 1},  // exactly 1/8
        {6000, 4000, 0.126, 2},  // a hair more needs 1/4
        {6001, 4001, 0.125, 1},  // the library rounds its sides up
        {800, 600, 0.375, 4},    {800, 600, 0.5, 4}, {800, 600, 0.51, 8}, {800, 600, 1.0, 8}, {800, 600, 2.0, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JpegViewScale(c.width, c.height, c.scale), c.expected)
            << c.width << " x " << c.height << " at " << c.scale;
}

class ViewDecodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = (std::filesystem::path(dir.path()) / "a.jpg").string();
        WriteJpegOf(path, 800, 600, 200);
    }
    ScratchDir dir;
    std::string path;
};

TEST_F(ViewDecodeTest, DecodesAtTheShownSizeAndAtFullSizeFromOneHundredPercent)
{
    struct Case {
        const char* what;
        ViewRequest request;
        int cx, cy;
    } cases[] = {
        {"fit into 100 x 75", Fit(100, 75), 100, 75},
        {"fit into 300 x 300 (300 x 225 shown)", Fit(300, 300), 400, 300},
        {"fit enlarging into 1000 x 1000", Fit(1000, 1000), 800, 600},
        {"fixed 25 %", Fixed(0.25), 200, 150},
        {"fixed 50 %", Fixed(0.5), 400, 300},
        {"fixed 63 %", Fixed(0.63), 800, 600},
        {"fixed 100 %", Fixed(1.0), 800, 600},
        {"fixed 200 %", Fixed(2.0), 800, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto picture = DecodeForView(nullptr, path, c.request);
        ASSERT_TRUE(picture && picture->valid);
        EXPECT_EQ(picture->width, c.cx);
        EXPECT_EQ(picture->height, c.cy);
        EXPECT_EQ(picture->FullWidth(), 800);
        EXPECT_EQ(picture->FullHeight(), 600);
        EXPECT_TRUE(HoldsEnoughFor(*picture, c.request));
    }
    // A picture decoded for a fit into 100 x 75 is too small for 50 %.
    const auto small = DecodeForView(nullptr, path, Fit(100, 75));
    EXPECT_FALSE(HoldsEnoughFor(*small, Fixed(0.5)));
    EXPECT_FALSE(HoldsEnoughFor(*small, Fit(200, 150)));
}

class PicturesAheadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"a", "b", "c", "d", "e"}) {
            paths[name] = (std::filesystem::path(dir.path()) / (std::string(name) + ".jpg")).string();
            WriteJpegOf(paths[name], 160, 120, 100);
        }
    }
    // Shows name from the picture shown before, as the window does when stepping.
    HeldPicture Show(PicturesAhead& ahead, HeldPicture& shown, const std::string& name, const std::string& behind,
                     const std::string& next)
    {
        HeldPicture left = std::move(shown);
        return ahead.Step(nullptr, paths[name], Fit(40, 30), std::move(left), behind.empty() ? "" : paths[behind],
                          next.empty() ? "" : paths[next]);
    }
    ScratchDir dir;
    std::map<std::string, std::string> paths;
    CountingDecoder counts;
    std::shared_ptr<DecoderPool> pool = std::make_shared<DecoderPool>(2);
};

TEST_F(PicturesAheadTest, TheNextPictureIsDecodedAheadAndShownWithoutANewDecodeKeepingThePreviousOne)
{
    PicturesAhead ahead(pool, counts.Decoder());
    HeldPicture shown;
    shown = Show(ahead, shown, "a", "", "b");
    ASSERT_TRUE(shown.picture && shown.picture->valid);
    EXPECT_EQ(shown.picture->width, 40); // decoded for the fit, not at full size
    ahead.WaitIdle();
    EXPECT_TRUE(ahead.Holds(paths["b"]));
    EXPECT_EQ(counts.Worker(paths["b"]), 1);

    // Right: b comes from what is held; a stays behind, c is decoded ahead.
    shown = Show(ahead, shown, "b", "a", "c");
    ASSERT_TRUE(shown.picture && shown.picture->valid);
    EXPECT_EQ(shown.path, paths["b"]);
    EXPECT_EQ(counts.Window(paths["b"]), 0);
    ahead.WaitIdle();
    EXPECT_TRUE(ahead.Holds(paths["a"]));
    EXPECT_TRUE(ahead.Holds(paths["c"]));
    EXPECT_EQ(ahead.Held(), PicturesAhead::kHeld); // with the shown one, three

    // Left: a is held, b stays behind; c is no longer needed and goes.
    shown = Show(ahead, shown, "a", "b", "");
    EXPECT_EQ(counts.Window(paths["a"]), 1); // only its first showing
    EXPECT_TRUE(ahead.Holds(paths["b"]));
    EXPECT_FALSE(ahead.Holds(paths["c"]));
    EXPECT_EQ(ahead.Held(), 1u);
}

TEST_F(PicturesAheadTest, APictureChangedOnDiskSinceItWasDecodedAheadIsDecodedAgain)
{
    PicturesAhead ahead(pool, counts.Decoder());
    HeldPicture shown;
    shown = Show(ahead, shown, "a", "", "b");
    ahead.WaitIdle();
    ASSERT_TRUE(ahead.Holds(paths["b"]));
    // An editor saves b again at another size (and so another length).
    WriteJpegOf(paths["b"], 320, 240, 50);
    shown = Show(ahead, shown, "b", "a", "");
    ASSERT_TRUE(shown.picture && shown.picture->valid);
    EXPECT_EQ(counts.Window(paths["b"]), 1);
    EXPECT_EQ(shown.picture->FullWidth(), 320);
}

TEST_F(PicturesAheadTest, ANewKeyCancelsTheDecodeAskedForBeforeAndDropsTheOneUnderWay)
{
    // The first decode on the worker waits until it is let go.
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool entered = false;
        bool open = false;
    };
    auto gate = std::make_shared<Gate>();
    ViewDecoder counted = counts.Decoder();
    const std::thread::id window = std::this_thread::get_id();
    ViewDecoder gated = [gate, counted, window](HWND owner, const std::string& path, const ViewRequest& request) {
        if (std::this_thread::get_id() != window) {
            std::unique_lock lock(gate->mutex);
            gate->entered = true;
            gate->changed.notify_all();
            gate->changed.wait(lock, [&] { return gate->open; });
        }
        return counted(owner, path, request);
    };
    PicturesAhead ahead(pool, gated);
    HeldPicture shown;
    shown = Show(ahead, shown, "a", "", "b");
    {
        std::unique_lock lock(gate->mutex);
        gate->changed.wait(lock, [&] { return gate->entered; });
    }
    // While b is being decoded the user moves on twice: c is asked for, then d in its place.
    shown = Show(ahead, shown, "c", "", "e");
    shown = Show(ahead, shown, "d", "", "c");
    {
        std::lock_guard lock(gate->mutex);
        gate->open = true;
    }
    gate->changed.notify_all();
    ahead.WaitIdle();
    EXPECT_EQ(counts.Worker(paths["b"]), 1); // finished, and dropped
    EXPECT_EQ(counts.Worker(paths["e"]), 0); // asked for, replaced before it began
    EXPECT_EQ(counts.Worker(paths["c"]), 1);
    EXPECT_FALSE(ahead.Holds(paths["b"]));
    EXPECT_TRUE(ahead.Holds(paths["c"]));
    EXPECT_EQ(ahead.Held(), 1u);
}

class FullSizeAheadWindowTest : public MainWindowTest {};

TEST_F(FullSizeAheadWindowTest, EnterDecodesForTheFitAndRightShowsTheHeldPictureAtOnce)
{
    WriteJpegOf(pics + "/1.jpg", 2400, 1600, 220);
    WriteJpegOf(pics + "/2.jpg", 2400, 1600, 30);
    WriteIni("SortMode=1\nShowStreched=1\nWildcardSpec=*.jpg\n");
    ASSERT_NE(Start(pics), nullptr);
    ASSERT_EQ(Mosaic().GetCount(), 2);
    CountingDecoder counts;
    App().picturesAhead = std::make_unique<PicturesAhead>(SharedDecoderPool(), counts.Decoder());
    const std::string first = Mosaic().GetPath(0);
    const std::string second = Mosaic().GetPath(1);

    SendMessage(main, WM_KEYDOWN, VK_RETURN, 0);
    ASSERT_TRUE(App().fullSizePicture);
    // Fitted into the window the picture is decoded at a DCT scale, not at 2400 x 1600.
    EXPECT_LT(App().fullSizePicture->width, 2400);
    EXPECT_EQ(App().fullSizePicture->FullWidth(), 2400);
    EXPECT_EQ(counts.Window(first), 1);
    App().picturesAhead->WaitIdle();
    EXPECT_EQ(counts.Worker(second), 1);

    SendMessage(main, WM_KEYDOWN, VK_RIGHT, 0);
    PumpMessages();
    EXPECT_EQ(App().fullSizePath, second);
    EXPECT_EQ(counts.Window(second), 0);
    EXPECT_TRUE(App().picturesAhead->Holds(first));

    // 100 % shows every pixel: the picture is decoded again at full size.
    SendMessage(main, WM_KEYDOWN, '1', 0);
    PumpMessages();
    EXPECT_EQ(App().fullSizePicture->width, 2400);
    EXPECT_EQ(App().fullSizePicture->height, 1600);
    EXPECT_EQ(counts.Window(second), 1);
    Quit();
}

} // namespace
