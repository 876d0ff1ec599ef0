// A mosaic in a top-level test window that records every notification, with a scratch
// directory for pictures and the thumbnail cache.
#pragma once
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "mosaic/mosaic_messages.h"
#include "mosaic/mosaic_wnd.h"
#include "mosaic/slide_file.h"
#include "platform/gdi/gdi_draw.h"
#include "platform/kernel/working_dir.h"
#include "platform/user/message_loop.h"
#include "platform/user/scroll_bar.h"
#include "platform/user/window.h"
#include "platform/user/window_paint.h"
#include "tests/mosaic/mosaic_test_support.h"
#include "tests/support/scratch_dir.h"

namespace testing_mosaic {

struct Notification {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

inline std::vector<Notification> notifications;

inline LRESULT RecordingParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message >= WM_USER || message == WM_MOUSEMOVE)
        notifications.push_back({message, wParam, lParam});
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class MosaicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASS parentClass;
        parentClass.lpfnWndProc = RecordingParentProc;
        parentClass.lpszClassName = "MosaicTestParent";
        ASSERT_NE(RegisterClass(parentClass), 0);
        notifications.clear();
        cacheRoot = scratch / "TEMP";
        ASSERT_TRUE(MakeDirectory(cacheRoot));
        parent = CreateWindow("MosaicTestParent", "mosaic test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600,
                              nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
        mosaic = std::make_unique<MosaicWnd>();
        ASSERT_EQ(mosaic->Create(parent, WS_CHILD | WS_CLIPSIBLINGS | WS_GROUP, 0, 0, 0, 0), 1);
        mosaic->ApplyMainMosaicSettings(80, 60, 80, 60, 0);
        mosaic->SetCacheRoot(cacheRoot.c_str());
        mosaic->SetSortMode(kSortByName); // the tests know the order of their pictures
        mosaic->SetCurrent(0);
        mosaic->Show();
        PumpMessages();
    }

    void TearDown() override
    {
        mosaic.reset();
        if (parent != nullptr)
            DestroyWindow(parent);
        PumpMessages();
        notifications.clear();
    }

    // Places the grid with a client area of cx x cy (the scroll bar comes on top when shown).
    void Place(int cx, int cy)
    {
        mosaic->Move(0, 0, cx, cy);
        PumpMessages();
    }

    // n pictures of w x h named pic000.bmp, pic001.bmp, ... in the scratch directory.
    void WritePictures(int n, int w = 100, int h = 75, const std::string& prefix = "pic")
    {
        for (int i = 0; i < n; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "%s%03d.bmp", prefix.c_str(), i);
            WriteBmp(scratch / name, w, h);
        }
    }

    std::string Spec(const std::string& pattern = "*.bmp") const { return scratch.path() + "/" + pattern; }

    // One loader tick, as timer 2 gives it.
    void Tick() { SendMessage(mosaic->GetGridWindow(), WM_TIMER, kLoaderTimer, 0); }

    // Ticks until the loader stops (at most limit ticks); the number of ticks it took.
    int RunLoader(int limit = 10000)
    {
        int ticks = 0;
        while (mosaic->Loader().timerRunning && ticks < limit) {
            Tick();
            ++ticks;
        }
        return ticks;
    }

    std::vector<Notification> Received(UINT message) const
    {
        std::vector<Notification> found;
        for (const Notification& n : notifications)
            if (n.message == message)
                found.push_back(n);
        return found;
    }

    COLORREF Pixel(int x, int y) const
    {
        WindowDc dc(mosaic->GetGridWindow());
        return GetPixel(dc, x, y);
    }

    void Repaint() const
    {
        InvalidateRect(mosaic->GetGridWindow(), nullptr, TRUE);
        UpdateWindow(mosaic->GetGridWindow());
    }

    ScratchDir scratch;
    std::string cacheRoot;
    HWND parent = nullptr;
    std::unique_ptr<MosaicWnd> mosaic;
};

} // namespace testing_mosaic

#include "dib/bmp_file.h"
#include "dib/packed_dib.h"
#include "tests/support/dib_pixels.h"

namespace testing_mosaic {

// The pixels of a BMP (or .TMB) file, top row first, as COLORREF values.
struct FilePixels {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;
    COLORREF At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

inline FilePixels ReadFilePixels(const std::string& path)
{
    FilePixels result;
    const GlobalBlock dib = ReadBmpFile(path);
    const auto layout = MeasureDib(dib.bytes());
    if (!layout || layout->header.biBitCount != 24)
        return result;
    result.width = static_cast<int>(layout->width);
    result.height = static_cast<int>(layout->height);
    for (int y = 0; y < result.height; ++y) {
        const std::uint8_t* row = dib.bytes().data() + layout->pixelOffset +
                                  layout->stride * static_cast<std::size_t>(result.height - 1 - y);
        for (int x = 0; x < result.width; ++x) {
            const std::uint32_t v = dib_pixels::ReadPixel(row, x, 24); // 0x00RRGGBB
            result.pixels.push_back(RGB((v >> 16) & 255, (v >> 8) & 255, v & 255));
        }
    }
    return result;
}

} // namespace testing_mosaic
