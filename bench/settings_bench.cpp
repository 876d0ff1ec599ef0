// Reading the settings from a large VELLUMI.INI: ReadSettings reads the file once for all its
// keys, and a file above 1 MB counts as damaged (the defaults, without parsing it). For
// comparison, the sixteen keys looked up one call each, every call reading the file again.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "app/settings.h"
#include "platform/kernel/profile.h"

namespace {

// A scratch start directory holding a VELLUMI.INI of about bytes, its keys at the end.
class LargeIni {
public:
    explicit LargeIni(std::size_t bytes)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vellumi-bench-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
        std::string text = "[Other]\n";
        for (int i = 0; text.size() + 200 < bytes; ++i)
            text += "Entry" + std::to_string(i) + "=a value of some length to fill the file\n";
        text += "[Settings]\nTmbCx=100\nTmbCy=75\nTmbDiscCx=99\nTmbDiscCy=74\nWildcardSpec=*.gif\n";
        std::ofstream(path()) << text;
        previous_ = std::filesystem::current_path().string();
        std::filesystem::current_path(dir_);
    }
    ~LargeIni()
    {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }
    std::string path() const { return dir_ + "/VELLUMI.INI"; }

private:
    std::string dir_;
    std::string previous_;
};

void ReadSettingsOfSize(benchmark::State& state)
{
    LargeIni ini(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        Settings settings;
        ReadSettings(settings);
        benchmark::DoNotOptimize(settings.tmbCx);
    }
}

// The former way: one read of the whole file per key.
void SixteenSeparateLookups(benchmark::State& state)
{
    LargeIni ini(static_cast<std::size_t>(state.range(0)));
    const std::string file = ini.path();
    for (auto _ : state) {
        int sum = 0;
        for (int key = 0; key < 16; ++key)
            sum += GetPrivateProfileInt("Settings", "TmbCx", 80, file);
        benchmark::DoNotOptimize(sum);
    }
}

} // namespace

// 10 MB (damaged, defaults) and just under the 1 MB limit (read and parsed once).
BENCHMARK(ReadSettingsOfSize)->Arg(10 << 20)->Arg((1 << 20) - 1024)->Unit(benchmark::kMillisecond);
BENCHMARK(SixteenSeparateLookups)->Arg((1 << 20) - 1024)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
