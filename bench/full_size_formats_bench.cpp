// The full-size view on 6000 x 4000 PNG, TIFF and BMP pictures, fitted: the picture decoded
// averaged to the size it is shown at against the same view decoding it at full size (as it
// did before it could reduce these formats), side by side in one run. Enter from the mosaic
// to the picture on screen and the resident size half a second later (the shown picture and
// the next one held); medians of alternating runs with the machine's core count and load.
// Then the look: the screen pixels of the fitted view of a few photo-like pictures and a
// drawing of one-pixel lines, averaged as the view does (for twice the shown size), averaged
// for the shown size alone, and picked (whole rows and columns for twice the shown size),
// against the full-size decode shrunk on the screen: PSNR and the largest and mean
// difference of the samples. `--look` runs only that part.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/full_size_ahead.h"
#include "app/startup.h"
#include "bench/bench_measures.h"
#include "bench/bench_pictures.h"
#include "codecs/png_codec.h"
#include "codecs/tiff_writer.h"
#include "dib/averaged_rows.h"
#include "mosaic/decoder_pool.h"
#include "mosaic/thumbnail_picture.h"
#include "platform/gdi/gdi_bitmap.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/gdi_owners.h"
#include "platform/kernel/working_dir.h"
#include "platform/shell/application.h"
#include "platform/user/input.h"
#include "platform/user/message_loop.h"
#include "platform/user/window.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kPictures = 3;
constexpr int kRuns = 5;
constexpr int kHalftone = 4; // HALFTONE, as the view shrinks
constexpr int kFitInside = 5;

void Pump(std::chrono::milliseconds duration)
{
    PumpMessagesUntil([] { return false; }, duration);
}

// A BMP file of a packed DIB: the file header before it.
bool WriteBmp(const std::string& path, const GlobalBlock& dib)
{
    std::vector<std::uint8_t> file(14, 0);
    file[0] = 'B';
    file[1] = 'M';
    const auto size = static_cast<std::uint32_t>(14 + dib.size());
    const std::uint32_t offBits = 14 + 40;
    for (int i = 0; i < 4; ++i) {
        file[2 + i] = static_cast<std::uint8_t>(size >> (8 * i));
        file[10 + i] = static_cast<std::uint8_t>(offBits >> (8 * i));
    }
    file.insert(file.end(), dib.data(), dib.data() + dib.size());
    return WriteWholeFile(path, file);
}

bool WritePicture(const std::string& path, const GlobalBlock& dib)
{
    const std::string extension = fs::path(path).extension().string();
    if (extension == ".png")
        return WritePngFile(path, dib) == 1;
    if (extension == ".tif") {
        TiffExportSettings options; // PackBits strips, as the export writes them
        return WriteTiffFile(path, dib, options) == 1;
    }
    return WriteBmp(path, dib);
}

// A white drawing of black one-pixel lines: horizontal, vertical and slanted, a few pixels
// apart, where a reduction that drops rows or columns loses lines.
GlobalBlock MakeLineDrawing(int width, int height)
{
    GlobalBlock dib = MakePhotoLikeDib(width, height, 1000, 1000, 1000);
    const std::size_t stride = DibStride(static_cast<std::size_t>(width), 24);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = dib.data() + 40 + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            const bool line = y % 9 == 0 || x % 11 == 0 || (x + 2 * y) % 37 == 0;
            std::fill_n(row + 3 * x, 3, line ? 0 : 255);
        }
    }
    return dib;
}

// The pictures of one format in a directory of their own, made once.
bool MakePictures(const std::string& dir, const std::string& extension)
{
    fs::create_directories(dir);
    for (int i = 0; i < kPictures; ++i) {
        const std::string path = dir + "/pic" + std::to_string(i) + extension;
        if (fs::exists(path) && fs::file_size(path) > 0)
            continue;
        if (!WritePicture(path, MakePhotoLikeDib(kWidth, kHeight, 16 + i, 12, 24)))
            return false;
    }
    return true;
}

// The view decoding every picture at full size, as it did for these formats before.
std::unique_ptr<ThumbnailPicture> DecodeAtFullSize(HWND owner, const std::string& path, const ViewRequest& request)
{
    ViewRequest full = request;
    full.fit = false;
    full.scale = 1.0;
    return DecodeForView(owner, path, full);
}

// A picture averaged by factor into a 24-bit packed DIB (through its colour table).
GlobalBlock AveragedFromWhole(const BitmapFile& whole, int factor)
{
    std::vector<RGBQUAD> table;
    for (std::size_t i = 0; whole.bitCount <= 8 && i < (std::size_t{1} << whole.bitCount); ++i)
        table.push_back(LoadDibColor({whole.info, whole.infoBytes}, i));
    const int cx = AveragedSide(whole.width, factor);
    const int cy = AveragedSide(whole.height, factor);
    const std::size_t stride = DibStride(static_cast<std::size_t>(cx), 24);
    GlobalBlock dib = GlobalBlock::Allocate(40 + stride * static_cast<std::size_t>(cy));
    StoreInfoHeader(dib.bytes(), MakeInfoHeader(cx, cy, 24, static_cast<DWORD>(stride * cy), 0));
    AveragedRows out(whole.width, whole.height, factor, whole.bitCount, table, dib.data() + 40, stride);
    const std::size_t wholeStride = DibStride(static_cast<std::size_t>(whole.width),
                                              static_cast<unsigned>(whole.bitCount));
    for (int y = 0; y < whole.height; ++y)
        out.PutRow(y, whole.bits + static_cast<std::size_t>(whole.height - 1 - y) * wholeStride);
    return dib;
}

// The fitted view's screen pixels of a picture for a client area, as the view paints them.
std::vector<std::uint8_t> ScreenPixels(BitmapFile& picture, int cx, int cy)
{
    OwnedDc screen(CreateIC("DISPLAY", nullptr, nullptr, nullptr));
    OwnedDc dc(CreateCompatibleDC(nullptr));
    OwnedBitmap bitmap(CreateCompatibleBitmap(screen, cx, cy));
    std::vector<std::uint8_t> pixels(DibStride(static_cast<std::size_t>(cx), 24) * static_cast<std::size_t>(cy));
    {
        SelectedObject selected(dc, bitmap);
        picture.DrawStretched(dc, 0, 0, cx, cy, kHalftone, kFitInside, 0, 0, 0, 0);
    }
    std::vector<std::uint8_t> info(40, 0);
    StoreInfoHeader(info, MakeInfoHeader(cx, cy, 24, static_cast<DWORD>(pixels.size()), 0));
    GetDIBits(dc, bitmap, 0, static_cast<UINT>(cy), pixels, info, DIB_RGB_COLORS);
    return pixels;
}

struct Look {
    double psnr = 0;
    int most = 0;
    double mean = 0;
};
Look Compare(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    Look look;
    double squares = 0;
    double total = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const int d = std::abs(int{a[i]} - int{b[i]});
        look.most = std::max(look.most, d);
        total += d;
        squares += static_cast<double>(d) * d;
    }
    const auto n = static_cast<double>(std::max<std::size_t>(a.size(), 1));
    look.mean = total / n;
    look.psnr = squares == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / (squares / n));
    return look;
}

void PrintLook(const std::string& root)
{
    struct Source {
        const char* name;
        std::function<GlobalBlock()> make;
    };
    const Source sources[] = {
        {"photo A (6000 x 4000)", [] { return MakePhotoLikeDib(kWidth, kHeight, 16, 12, 24); }},
        {"photo B (6000 x 4000)", [] { return MakePhotoLikeDib(kWidth, kHeight, 3, 5, 2); }},
        {"photo C (4000 x 3000)", [] { return MakePhotoLikeDib(4000, 3000, 1, 1, 7); }},
        {"one-pixel lines (6000 x 4000)", [] { return MakeLineDrawing(kWidth, kHeight); }},
        {"one-pixel lines (2500 x 1800)", [] { return MakeLineDrawing(2500, 1800); }},
    };
    const struct {
        int cx, cy;
    } clients[] = {{1280, 800}, {800, 600}};
    std::printf("\nThe look at fit: screen pixels against the full-size decode shrunk on the screen "
                "(PSNR dB, largest and mean difference)\n");
    std::printf("%-30s %-9s | %-9s %5s %4s %6s | %-9s %5s %4s %6s | %-9s %5s %4s %6s\n", "picture (PNG)", "client",
                "averaged", "PSNR", "max", "mean", "avg. 1x", "PSNR", "max", "mean", "picked 2x", "PSNR", "max",
                "mean");
    for (const Source& source : sources) {
        const std::string path = root + "/look.png";
        if (!WritePicture(path, source.make()))
            continue;
        const ThumbnailPicture whole(nullptr, path.c_str(), nullptr, -1, -1, -1, -1, SRCCOPY, 0, 0);
        for (const auto& client : clients) {
            const ViewRequest fit{client.cx, client.cy, true, 1.0};
            const auto averaged = DecodeForView(nullptr, path, fit);
            const double scale = ShownScale(fit, whole.width, whole.height);
            // Averaged by the largest factor that still leaves the shown size (the view keeps
            // twice it unless a factor gives it exactly), and whole rows and columns picked for
            // a box of twice the shown size.
            BitmapFile averaged1;
            averaged1.rasterOp = SRCCOPY;
            averaged1.AdoptPackedDib(AveragedFromWhole(whole, ViewReductionFactor(whole.width, whole.height, scale)));
            CTambFmt2Bmp picked;
            picked.fileName.Assign(path);
            picked.rasterOp = SRCCOPY;
            picked.freeAfterLoad = 1;
            picked.reduceCx = static_cast<std::int16_t>(std::ceil(2 * scale * whole.width));
            picked.reduceCy = static_cast<std::int16_t>(std::ceil(2 * scale * whole.height));
            if (!averaged || !averaged->valid || !averaged1.valid || !picked.Load())
                continue;
            auto& reference = const_cast<ThumbnailPicture&>(whole);
            const auto shown = ScreenPixels(reference, client.cx, client.cy);
            const Look a = Compare(ScreenPixels(*averaged, client.cx, client.cy), shown);
            const Look a1 = Compare(ScreenPixels(averaged1, client.cx, client.cy), shown);
            const Look p = Compare(ScreenPixels(picked, client.cx, client.cy), shown);
            const auto size = [](const BitmapFile& b) {
                return std::to_string(b.width) + "x" + std::to_string(b.height);
            };
            const std::string clientText = std::to_string(client.cx) + "x" + std::to_string(client.cy);
            std::printf("%-30s %-9s | %-9s %5.1f %4d %6.2f | %-9s %5.1f %4d %6.2f | %-9s %5.1f %4d %6.2f\n",
                        source.name, clientText.c_str(), size(*averaged).c_str(), a.psnr, a.most, a.mean,
                        size(averaged1).c_str(), a1.psnr, a1.most, a1.mean, size(picked).c_str(), p.psnr, p.most,
                        p.mean);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    const ApplicationSession application(argc, argv, ApplicationSession::Display::Offscreen);
    const fs::path root = fs::temp_directory_path() / "vellumi-full-size-formats-bench";
    const std::string start = (root / "start").string();
    fs::create_directories(start);
    if (!ChangeDirectory(start))
        return 1;
    const char* extensions[] = {".png", ".tif", ".bmp"};
    std::map<std::string, std::vector<double>> ms;
    std::map<std::string, std::vector<double>> mb;
    std::map<std::string, std::string> held; // the shown picture's held size
    for (const char* extension : extensions)
        if (!MakePictures((root / extension).string(), extension)) {
            std::fprintf(stderr, "could not make the %s pictures\n", extension);
            return 1;
        }
    // --look: only the comparison of the screen pixels.
    const int runs = argc > 1 && std::string(argv[1]) == "--look" ? 0 : kRuns;
    for (int run = 0; run < runs; ++run)
        for (const char* extension : extensions)
            for (const bool reduced : {false, true}) {
                const std::string pics = (root / extension).string();
                ::setenv("VELLUMI_WINDIR", pics.c_str(), 1);
                std::ofstream(start + "/VELLUMI.INI")
                    << "[Settings]\nImportantMsg=0\nPathDlgAfterStart=0\nSortMode=1\nWildcardSpec=*" << extension
                    << "\nShowStreched=1\n";
                const HWND window = StartVellumi(pics);
                if (window == nullptr)
                    return 1;
                Pump(std::chrono::milliseconds(300)); // the thumbnails
                SharedDecoderPool()->WaitForRunningJobs();
                if (!reduced)
                    App().picturesAhead = std::make_unique<PicturesAhead>(SharedDecoderPool(), DecodeAtFullSize);
                const std::string name = std::string(extension + 1) + (reduced ? " averaged" : " full size");
                const double before = ResidentMb();
                const auto pressed = Clock::now();
                SendMessage(window, WM_KEYDOWN, VK_RETURN, 0); // returns once the picture is painted
                ms[name].push_back(MsSince(pressed));
                Pump(std::chrono::milliseconds(500));
                SharedDecoderPool()->WaitForRunningJobs();
                mb[name].push_back(ResidentMb() - before);
                if (App().fullSizePicture) {
                    RECT client{};
                    GetClientRect(window, &client);
                    held[name] = std::to_string(App().fullSizePicture->width) + " x " +
                                 std::to_string(App().fullSizePicture->height) + " in a client of " +
                                 std::to_string(client.right) + " x " + std::to_string(client.bottom);
                }
                DestroyWindow(window);
                Pump(std::chrono::milliseconds(50));
                SharedDecoderPool()->WaitForRunningJobs();
                ResetApp();
            }
    std::printf("Fitted full-size view of 6000 x 4000 pictures, %d runs, medians; %d cores, load %s\n", kRuns,
                OnlineCores(1 << 16), LoadAverage().c_str());
    std::printf("%-16s %12s %12s %14s %14s %12s\n", "", "Enter ms", "/ full size", "resident +MB", "/ full size", "");
    for (const char* extension : extensions) {
        const std::string full = std::string(extension + 1) + " full size";
        const std::string averaged = std::string(extension + 1) + " averaged";
        for (const std::string& name : {full, averaged})
            std::printf("%-16s %12.1f %12.2f %14.0f %14.2f   held %s\n", name.c_str(), Median(ms[name]),
                        Median(ms[name]) / Median(ms[full]), Median(mb[name]), Median(mb[name]) / Median(mb[full]),
                        held[name].c_str());
    }
    PrintLook(root.string());
    std::fflush(stdout);
    return 0;
}
