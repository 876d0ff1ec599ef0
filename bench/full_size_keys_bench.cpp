// The full-size view's keys on 6000 x 4000 JPEGs, side by side in one run with djpeg of the
// same file at 1/4 and at full size: Enter from the mosaic to the fitted picture on screen,
// and Right to the next picture after the current one was looked at for half a second (the
// goal: within 50 ms). Also, for comparison, Right pressed at once (before the next picture
// could be decoded ahead) and Enter at 100 % (a decode at full size), and the resident size
// half a second after Enter, with the shown picture and the next one held. Medians of alternating
// runs, with the machine's core count and load; the ratios are against djpeg -scale 1/4.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/app_state.h"
#include "app/startup.h"
#include "bench/bench_measures.h"
#include "bench/bench_pictures.h"
#include "bench/tool_process.h"
#include "mosaic/decoder_pool.h"
#include "mosaic/mosaic_wnd.h"
#include "platform/kernel/working_dir.h"
#include "platform/shell/application.h"
#include "platform/user/input.h"
#include "platform/user/message_loop.h"
#include "platform/user/window.h"
#include "platform/user/window_paint.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kPictures = 4;
constexpr int kRuns = 7;

// Four photo-like JPEGs of 6000 x 4000 (quality 90, made with cjpeg from a PPM), once.
bool MakePictures(const std::string& dir)
{
    fs::create_directories(dir);
    const std::string ppm = dir + "/../source.ppm";
    for (int i = 0; i < kPictures; ++i) {
        const std::string jpeg = dir + "/pic" + std::to_string(i) + ".jpg";
        if (fs::exists(jpeg) && fs::file_size(jpeg) > 0)
            continue;
        if (!fs::exists(ppm))
            WriteDibAsPpm(MakePhotoLikeDib(kWidth, kHeight, 16 + i, 12, 24), ppm);
        if (RunTool({"cjpeg", "-quality", "90", "-outfile", jpeg, ppm}, "") != 0)
            return false;
    }
    fs::remove(ppm);
    return true;
}

void Pump(std::chrono::milliseconds duration)
{
    PumpMessagesUntil([] { return false; }, duration);
}

double Key(HWND window, UINT key)
{
    const auto start = Clock::now();
    SendMessage(window, WM_KEYDOWN, key, 0); // returns once the picture is painted
    return MsSince(start);
}

double Djpeg(const std::vector<std::string>& scale, const std::string& file)
{
    std::vector<std::string> argv{"djpeg"};
    argv.insert(argv.end(), scale.begin(), scale.end());
    argv.push_back(file);
    const auto start = Clock::now();
    if (RunTool(argv, "") != 0)
        return -1.0;
    return MsSince(start);
}

} // namespace

int main(int argc, char** argv)
{
    const ApplicationSession application(argc, argv, ApplicationSession::Display::Offscreen);
    const fs::path root = fs::temp_directory_path() / "vellumi-full-size-keys-bench";
    const std::string pics = (root / "pics").string();
    const std::string start = (root / "start").string();
    if (!MakePictures(pics)) {
        std::fprintf(stderr, "cjpeg could not make the pictures\n");
        return 1;
    }
    fs::create_directories(start);
    ::setenv("VELLUMI_WINDIR", pics.c_str(), 1);
    if (!ChangeDirectory(start))
        return 1;
    const auto startWith = [&](bool stretched) {
        std::ofstream(start + "/VELLUMI.INI") << "[Settings]\nImportantMsg=0\nPathDlgAfterStart=0\nSortMode=1\n"
                                                 "WildcardSpec=*.jpg\nShowStreched="
                                              << (stretched ? 1 : 0) << "\n";
        const HWND window = StartVellumi(pics);
        Pump(std::chrono::milliseconds(300)); // the thumbnails
        return window;
    };
    const std::string first = pics + "/pic0.jpg";

    std::map<std::string, std::vector<double>> ms;
    // One start of the program on the pictures, the keys pressed, and its end.
    const auto session = [&](bool stretched, const auto& keys) {
        const HWND window = startWith(stretched);
        if (window == nullptr)
            return false;
        keys(window);
        DestroyWindow(window);
        Pump(std::chrono::milliseconds(50));
        SharedDecoderPool()->WaitForRunningJobs();
        ResetApp();
        return true;
    };
    for (int run = 0; run < kRuns; ++run) {
        ms["djpeg -scale 1/4"].push_back(Djpeg({"-scale", "1/4"}, first));
        ms["djpeg"].push_back(Djpeg({}, first));
        const bool fitted = session(true, [&](HWND window) {
            ms["Enter (fit)"].push_back(Key(window, VK_RETURN));
            Pump(std::chrono::milliseconds(500));
            ms["resident MB, three held (fit)"].push_back(ResidentMb());
            ms["Right after 0.5 s (fit)"].push_back(Key(window, VK_RIGHT));
            ms["Right at once (fit)"].push_back(Key(window, VK_RIGHT));
            Pump(std::chrono::milliseconds(500));
            ms["Left after 0.5 s (fit)"].push_back(Key(window, VK_LEFT));
        });
        const bool full = session(false, [&](HWND window) {
            ms["Enter (100 %)"].push_back(Key(window, VK_RETURN));
            Pump(std::chrono::milliseconds(500));
            ms["resident MB, three held (100 %)"].push_back(ResidentMb());
            ms["Right after 0.5 s (100 %)"].push_back(Key(window, VK_RIGHT));
        });
        if (!fitted || !full)
            return 1;
    }
    const double quarter = Median(ms["djpeg -scale 1/4"]);
    std::printf("Full-size view of 6000 x 4000 JPEGs, %d runs, medians; %d cores, load %s\n", kRuns,
                OnlineCores(1 << 16), LoadAverage().c_str());
    std::printf("%-32s %10s %16s\n", "", "ms", "/ djpeg 1/4");
    for (const char* name :
         {"djpeg -scale 1/4", "djpeg", "Enter (fit)", "Right after 0.5 s (fit)", "Left after 0.5 s (fit)",
          "Right at once (fit)", "Enter (100 %)", "Right after 0.5 s (100 %)"}) {
        const double median = Median(ms[name]);
        std::printf("%-32s %10.1f %16.2f\n", name, median, quarter > 0 ? median / quarter : 0.0);
    }
    for (const char* name : {"resident MB, three held (fit)", "resident MB, three held (100 %)"})
        std::printf("%-32s %10.0f\n", name, Median(ms[name]));
    std::fflush(stdout);
    return 0;
}
