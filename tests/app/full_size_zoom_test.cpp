// Zoom, pan and full screen in the full-size view as the user drives them: the keys, the
// wheel and dragging, the scale in the title, the mode kept from picture to picture, the
// smooth and the sharp painting, and full screen entered and left.
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <set>

#include "app/full_size_zoom.h"
#include "app/main_window.h"
#include "mosaic/thumbnail_picture.h"
#include "platform/gdi/gdi_draw.h"
#include "platform/kernel/file_io.h"
#include "platform/kernel/profile.h"
#include "platform/user/input.h"
#include "platform/user/menu.h"
#include "platform/user/window_full_screen.h"
#include "platform/user/window_metrics.h"
#include "platform/user/window_paint.h"
#include "resources/commands.h"
#include "tests/app/main_window_support.h"
#include "tests/picture/bmp_builder.h"
#include "tests/support/window_input.h"

namespace {

constexpr COLORREF kGrey = RGB(128, 128, 128);

class FullSizeZoomTest : public MainWindowTest {
protected:
    // A 24-bit picture of the given size whose pixels the function gives (0x00RRGGBB).
    void PictureOf(const std::string& name, int width, int height, std::function<std::uint32_t(int, int)> pixel)
    {
        testing_bmp::BmpRecipe recipe;
        recipe.width = width;
        recipe.height = height;
        recipe.pixel = std::move(pixel);
        WriteWholeFile(pics + "/" + name, testing_bmp::MakeBmp(recipe));
    }
    // Starts on the pictures and opens the first at full size.
    void StartAndShowFirst(const std::string& settings = "")
    {
        WriteIni("SortMode=0\n" + settings);
        ASSERT_NE(Start(pics), nullptr);
        ASSERT_GT(Mosaic().GetCount(), 0);
        SendMessage(main, WM_KEYDOWN, VK_RETURN, 0);
        ASSERT_TRUE(App().fullSizePicture);
        PumpMessages();
    }
    void Key(UINT key)
    {
        SendMessage(main, WM_KEYDOWN, key, 0);
        PumpMessages();
    }
    std::string Title() const { return GetWindowText(main); }
    std::string PathTitle(int index) { return "Vellumi 1.31 - [" + std::string(Mosaic().GetPath(index)) + "]"; }
    ZoomPlacement Placed() const { return App().zoom.Place(FullSizeZoomSizes(main)); }
    RECT Client() const
    {
        RECT client{};
        GetClientRect(main, &client);
        return client;
    }
    COLORREF At(int x, int y) const
    {
        WindowDc dc(main);
        return GetPixel(dc, x, y);
    }
};

// Left half red, right half blue, a green band along the top 100 rows.
std::uint32_t Halves(int x, int y)
{
    if (y < 100)
        return 0x00FF00;
    return x < 600 ? 0xFF0000 : 0x0000FF;
}

TEST_F(FullSizeZoomTest, TheKeysStepFitAndShowOneHundredPercentWithTheScaleInTheTitle)
{
    PictureOf("big.bmp", 1200, 900, Halves);
    StartAndShowFirst();
    const std::string path = PathTitle(0);
    EXPECT_EQ(Title(), path); // the view starts at 100 %, as the setting says

    struct Step {
        const char* what;
        UINT key;
        std::string title;
    };
    const RECT client = Client();
    const long fitPercent = std::lround(std::min(client.right / 1200.0, client.bottom / 900.0) * 100);
    const Step steps[] = {
        {"+", VK_OEM_PLUS, path + " - 126 %"},
        {"keypad +", VK_ADD, path + " - 159 %"},
        {"-", VK_OEM_MINUS, path + " - 126 %"},
        {"keypad -", VK_SUBTRACT, path},
        {"- below 100 %", VK_OEM_MINUS, path + " - 79 %"},
        {"0 fits", '0', path + " - " + std::to_string(fitPercent) + " %"},
        {"1 is 100 %", '1', path},
        {"keypad 0", VK_NUMPAD0, path + " - " + std::to_string(fitPercent) + " %"},
        {"keypad 1", VK_NUMPAD0 + 1, path},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        Key(step.key);
        EXPECT_EQ(Title(), step.title);
    }

    // Fitted, the picture lies at the top-left corner with its aspect ratio; beside it the
    // background.
    Key('0');
    const ZoomPlacement fitted = Placed();
    EXPECT_TRUE(fitted.fit);
    EXPECT_EQ(fitted.x, 0);
    EXPECT_EQ(fitted.y, 0);
    EXPECT_EQ(At(fitted.cx / 4, fitted.cy / 2), RGB(255, 0, 0));
    EXPECT_EQ(At(fitted.cx * 3 / 4, fitted.cy / 2), RGB(0, 0, 255));
    EXPECT_EQ(At(fitted.cx * 3 / 4, 1), RGB(0, 255, 0));
    if (fitted.cx < client.right - 2) {
        EXPECT_EQ(At(client.right - 2, client.bottom / 2), kGrey);
    }
    // The keys through the platform: the '+' and '-' of the main block.
    TapKey(main, VK_OEM_PLUS);
    PumpMessages();
    EXPECT_FALSE(App().zoom.IsFit());
    EXPECT_GT(Placed().scale, fitted.scale);
    TapKey(main, VK_OEM_MINUS);
    TapKey(main, VK_OEM_MINUS);
    PumpMessages();
    EXPECT_LT(Placed().scale, fitted.scale);
    // Zooming changes no setting.
    EXPECT_EQ(App().settings.showStreched, 0);
}

TEST_F(FullSizeZoomTest, TheZoomKeysDoNothingInTheMosaic)
{
    PictureOf("a.bmp", 50, 40, Halves);
    WriteIni("SortMode=0\n");
    ASSERT_NE(Start(pics), nullptr);
    const std::string title = Title();
    for (UINT key : {VK_OEM_PLUS, VK_OEM_MINUS, UINT{'0'}, UINT{'1'}})
        Key(key);
    EXPECT_EQ(Title(), title);
    EXPECT_EQ(App().fullSizeView, 0);
    EXPECT_TRUE(IsWindowVisible(Mosaic().GetGridWindow()));
}

TEST_F(FullSizeZoomTest, DraggingPansThePictureAndStopsAtItsEdges)
{
    PictureOf("big.bmp", 1200, 900, Halves);
    StartAndShowFirst();
    const RECT client = Client();
    const ZoomPlacement centred = Placed();
    EXPECT_EQ(centred.x, client.right / 2 - 600);
    EXPECT_EQ(centred.y, client.bottom / 2 - 450);

    const POINT middle{client.right / 2, client.bottom / 2};
    DragFromTo(main, middle, POINT{middle.x + 40, middle.y + 30});
    PumpMessages();
    EXPECT_EQ(Placed().x, centred.x + 40);
    EXPECT_EQ(Placed().y, centred.y + 30);

    // Far to the right and down: the top-left corner of the picture stops at the window's.
    for (int i = 0; i < 4; ++i)
        DragFromTo(main, POINT{0, 0}, POINT{client.right - 1, client.bottom - 1});
    PumpMessages();
    EXPECT_EQ(Placed().x, 0);
    EXPECT_EQ(Placed().y, 0);
    EXPECT_EQ(At(0, 0), RGB(0, 255, 0));
    EXPECT_EQ(At(2, client.bottom - 2), RGB(255, 0, 0));
    // Far to the left and up: the bottom-right corner stops at the window's.
    for (int i = 0; i < 8; ++i)
        DragFromTo(main, POINT{client.right - 1, client.bottom - 1}, POINT{0, 0});
    PumpMessages();
    EXPECT_EQ(Placed().x, client.right - 1200);
    EXPECT_EQ(Placed().y, client.bottom - 900);
    EXPECT_EQ(At(client.right - 1, client.bottom - 1), RGB(0, 0, 255));
    // Going back moves at once, however far the pointer went beyond the edge.
    DragFromTo(main, middle, POINT{middle.x + 5, middle.y});
    PumpMessages();
    EXPECT_EQ(Placed().x, client.right - 1200 + 5);

    // 1 shows the picture at 100 % centred again.
    Key('1');
    EXPECT_EQ(Placed().x, centred.x);
    EXPECT_EQ(Placed().y, centred.y);

    // A double click still closes the view.
    DoubleClickAt(main, middle);
    PumpMessages();
    EXPECT_EQ(App().fullSizeView, 0);
}

TEST_F(FullSizeZoomTest, TheWheelScrollsAndWithCtrlZoomsAroundThePointer)
{
    PictureOf("big.bmp", 1200, 900, Halves);
    StartAndShowFirst();
    const RECT client = Client();
    const ZoomPlacement start = Placed();
    // Towards the user shows what lies below; with Shift what lies to the right.
    WheelAt(main, POINT{100, 100}, -120);
    PumpMessages();
    EXPECT_EQ(Placed().y, start.y - client.bottom / 8);
    EXPECT_EQ(Placed().x, start.x);
    WheelAt(main, POINT{100, 100}, -240, MK_SHIFT);
    PumpMessages();
    EXPECT_EQ(Placed().x, start.x - 2 * (client.right / 8));

    // Ctrl: one step per notch, the picture point under the pointer stays under it.
    const POINT pointer{client.right / 3, client.bottom / 3};
    const ZoomPlacement before = Placed();
    const double px = (pointer.x - before.x) / before.scale;
    const double py = (pointer.y - before.y) / before.scale;
    WheelAt(main, pointer, 120, MK_CONTROL);
    PumpMessages();
    const ZoomPlacement after = Placed();
    EXPECT_DOUBLE_EQ(after.scale, std::exp2(1.0 / 3));
    EXPECT_NEAR(pointer.x - after.x, px * after.scale, 1.0);
    EXPECT_NEAR(pointer.y - after.y, py * after.scale, 1.0);
    EXPECT_EQ(Title(), PathTitle(0) + " - 126 %");
    WheelAt(main, pointer, -240, MK_CONTROL);
    PumpMessages();
    EXPECT_EQ(Title(), PathTitle(0) + " - 79 %");
}

TEST_F(FullSizeZoomTest, TheNextPictureKeepsTheModeAndAFreshViewStartsAsTheSettingSays)
{
    PictureOf("a.bmp", 1200, 900, Halves);
    PictureOf("b.bmp", 300, 200, Halves);
    StartAndShowFirst();
    Key(VK_OEM_PLUS);
    Key(VK_RIGHT);
    EXPECT_EQ(Mosaic().GetCurrent(), 1);
    EXPECT_EQ(Title(), PathTitle(1) + " - 126 %");
    const RECT client = Client();
    ZoomPlacement p = Placed();
    EXPECT_EQ(p.x, client.right / 2 - p.cx / 2); // centred
    EXPECT_EQ(p.cx, 378);

    Key('0');
    Key(VK_LEFT);
    EXPECT_EQ(Mosaic().GetCurrent(), 0);
    EXPECT_TRUE(Placed().fit);
    EXPECT_EQ(Title(), PathTitle(0) + " - " +
                           std::to_string(std::lround(std::min(client.right / 1200.0, client.bottom / 900.0) * 100)) +
                           " %");

    // Back in the mosaic the title loses the scale; the view opens again as the setting says.
    Key(VK_ESCAPE);
    EXPECT_EQ(App().fullSizeView, 0);
    EXPECT_EQ(Title(), PathTitle(0));
    Key(VK_RETURN);
    EXPECT_FALSE(Placed().fit);
    EXPECT_EQ(Placed().scale, 1.0);
    EXPECT_EQ(Title(), PathTitle(0));

    // Show Streched paints as it says whatever the zoom was, and starts later views fitted.
    Key(VK_OEM_PLUS);
    HandleCommand(main, kCmdShowStreched);
    PumpMessages();
    EXPECT_EQ(App().settings.showStreched, 1);
    EXPECT_TRUE(Placed().fit);
    Key(VK_ESCAPE);
    Key(VK_RETURN);
    EXPECT_TRUE(Placed().fit);
}

TEST_F(FullSizeZoomTest, SmallerPicturesAreAveragedAndLargerOnesShowSharpPixels)
{
    // One-pixel black and white stripes: averaged down they become grey; picked pixel by
    // pixel they would stay black and white.
    PictureOf("a.bmp", 1800, 1350, [](int x, int) { return x % 2 == 0 ? 0x000000u : 0xFFFFFFu; });
    // Twelve pixels of distinct colours.
    PictureOf("b.bmp", 4, 3,
              [](int x, int y) { return static_cast<std::uint32_t>((x * 60) << 16 | (y * 100) << 8 | 0x40); });
    StartAndShowFirst("ShowStreched=1\n");
    const ZoomPlacement fitted = Placed();
    ASSERT_TRUE(fitted.fit);
    ASSERT_LT(fitted.scale, 0.5);
    for (int x = 10; x < fitted.cx - 10; x += 37) {
        const int level = GetRValue(At(x, fitted.cy / 2));
        EXPECT_GT(level, 64) << x;
        EXPECT_LT(level, 192) << x;
    }

    // At 800 % every shown pixel is one of the picture's, in blocks of 8 × 8.
    Key(VK_RIGHT);
    Key('1');
    for (int i = 0; i < 9; ++i)
        Key(VK_OEM_PLUS);
    const ZoomPlacement big = Placed();
    ASSERT_EQ(big.scale, 8.0);
    ASSERT_EQ(big.cx, 32);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            const COLORREF expected = RGB(x * 60, y * 100, 0x40);
            for (int dy = 0; dy < 8; ++dy)
                for (int dx = 0; dx < 8; ++dx)
                    ASSERT_EQ(At(big.x + x * 8 + dx, big.y + y * 8 + dy), expected) << x << "," << y;
        }
    }
    // And the three frames around it.
    EXPECT_EQ(At(big.x - 3, big.y + 4), RGB(192, 192, 192));
    EXPECT_EQ(At(big.x + big.cx + 2, big.y + 4), RGB(0, 0, 0));
}

// A picture far larger than the window is painted, at 100 % and zoomed in or out, from the
// rows of the part that shows: no device bitmap of the whole is made for it, and the client
// area looks as the device bitmap paints it. Fitted, the whole shows from the device bitmap.
TEST_F(FullSizeZoomTest, APictureShownInPartIsPaintedFromItsRowsAsItsDeviceBitmapPaintsIt)
{
    PictureOf("big.bmp", 2400, 1800, [](int x, int y) {
        return static_cast<std::uint32_t>(((x * 7 + y * 3) & 0xFF) << 16 | ((x * y) & 0xFF) << 8 | ((y * 5) & 0xFF));
    });
    StartAndShowFirst();
    // Every other pixel of every other row of the client area.
    const auto clientPixels = [this] {
        const RECT client = Client();
        WindowDc dc(main);
        std::vector<COLORREF> pixels;
        for (int y = 0; y < client.bottom; y += 2)
            for (int x = 0; x < client.right; x += 2)
                pixels.push_back(GetPixel(dc, x, y));
        return pixels;
    };
    const struct {
        const char* what;
        std::vector<UINT> keys;
    } cases[] = {{"100 %", {}}, {"126 %", {VK_OEM_PLUS}}, {"79 %", {VK_OEM_MINUS}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Key(VK_ESCAPE);
        Key(VK_RETURN); // a picture of its own, at 100 %
        for (const UINT key : c.keys)
            Key(key);
        ASSERT_TRUE(App().fullSizePicture);
        ThumbnailPicture& picture = *App().fullSizePicture;
        EXPECT_EQ(picture.ddb, nullptr);
        const std::vector<COLORREF> fromRows = clientPixels();
        ASSERT_TRUE(picture.EnsureDevice());
        InvalidateRect(main, nullptr, TRUE);
        UpdateWindow(main);
        EXPECT_EQ(clientPixels(), fromRows);
    }
    Key('0');
    EXPECT_NE(App().fullSizePicture->ddb, nullptr);
}

TEST_F(FullSizeZoomTest, FullScreenCoversTheScreenInBlackAndLeavingRestoresTheRectangle)
{
    PictureOf("a.bmp", 200, 300, Halves);
    StartAndShowFirst("WndLeft=30\nWndTop=40\nWndRight=530\nWndBottom=340\n");
    RECT before{};
    GetWindowRect(main, &before);
    ASSERT_EQ(before, (RECT{30, 40, 530, 340}));
    const RECT clientBefore = Client();

    ASSERT_TRUE(ChooseMenuCommand(main, kCmdFullScreen));
    PumpMessages();
    EXPECT_TRUE(IsWindowFullScreen(main));
    const int screenCx = GetSystemMetrics(SM_CXSCREEN);
    const int screenCy = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_TRUE(PumpUntil([&] {
        RECT r{};
        GetWindowRect(main, &r);
        return r == RECT{0, 0, screenCx, screenCy};
    }));
    // No menu bar: the client area is the whole screen; the menu stays for the commands.
    EXPECT_EQ(Client(), (RECT{0, 0, screenCx, screenCy}));
    EXPECT_NE(GetMenu(main), nullptr);
    EXPECT_TRUE(GetMenuState(GetMenu(main), kCmdFullScreen, MF_BYCOMMAND) & MF_CHECKED);
    // The picture at 100 % in its frames on black.
    const ZoomPlacement p = Placed();
    EXPECT_EQ(p.x, screenCx / 2 - 100);
    EXPECT_EQ(At(p.x + 10, p.y + 150), RGB(255, 0, 0));
    EXPECT_EQ(At(2, 2), RGB(0, 0, 0));
    EXPECT_EQ(At(screenCx - 2, screenCy - 2), RGB(0, 0, 0));
    // The keys work as in the window.
    Key(VK_OEM_PLUS);
    EXPECT_EQ(Title(), PathTitle(0) + " - 126 %");

    // Esc leaves full screen and gives the rectangle back; the next Esc closes the view.
    Key(VK_ESCAPE);
    EXPECT_FALSE(IsWindowFullScreen(main));
    EXPECT_EQ(App().fullSizeView, 1);
    ASSERT_TRUE(PumpUntil([&] {
        RECT r{};
        GetWindowRect(main, &r);
        return r == before;
    }));
    EXPECT_EQ(Client(), clientBefore);
    EXPECT_FALSE(GetMenuState(GetMenu(main), kCmdFullScreen, MF_BYCOMMAND) & MF_CHECKED);
    Key(VK_ESCAPE);
    EXPECT_EQ(App().fullSizeView, 0);

    // The mosaic can be full screen too; what is saved at exit is the window's rectangle.
    HandleCommand(main, kCmdFullScreen);
    PumpMessages();
    EXPECT_TRUE(IsWindowFullScreen(main));
    Quit();
    const std::string ini = start + "/VELLUMI.INI";
    EXPECT_EQ(GetPrivateProfileInt("Settings", "WndLeft", -1, ini), 30);
    EXPECT_EQ(GetPrivateProfileInt("Settings", "WndTop", -1, ini), 40);
    EXPECT_EQ(GetPrivateProfileInt("Settings", "WndRight", -1, ini), 530);
    EXPECT_EQ(GetPrivateProfileInt("Settings", "WndBottom", -1, ini), 340);
}

} // namespace

namespace {

TEST_F(FullSizeZoomTest, AMaximisedWindowComesBackMaximisedAndIsSavedSoFromFullScreen)
{
    PictureOf("a.bmp", 200, 300, Halves);
    StartAndShowFirst("WndLeft=30\nWndTop=40\nWndRight=530\nWndBottom=340\n");
    ShowWindow(main, SW_SHOWMAXIMIZED);
    ASSERT_TRUE(PumpUntil([&] { return IsZoomed(main) != FALSE; }));

    HandleCommand(main, kCmdFullScreen);
    PumpMessages();
    ASSERT_TRUE(IsWindowFullScreen(main));
    HandleCommand(main, kCmdFullScreen);
    EXPECT_TRUE(PumpUntil([&] { return IsZoomed(main) != FALSE; })) << "restored instead of maximised";

    // Closed while full screen: maximised with its normal rectangle, as if closed maximised.
    HandleCommand(main, kCmdFullScreen);
    PumpMessages();
    Quit();
    const std::string ini = start + "/VELLUMI.INI";
    EXPECT_EQ(GetPrivateProfileInt("Settings", "WndMaximized", -1, ini), 1);
    EXPECT_EQ(GetPrivateProfileInt("Settings", "WndLeft", -1, ini), 30);
    EXPECT_EQ(GetPrivateProfileInt("Settings", "WndRight", -1, ini), 530);
}

} // namespace
