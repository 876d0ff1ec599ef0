// What the benchmark executables share besides their pictures: the bodies of their mains
// (with the Qt application on the offscreen platform, or with a reporter that prints ratios
// at the end) and a scratch folder for the files they make.
#pragma once
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>
#include <unistd.h>

#include "bench/tool_process.h"
#include "platform/kernel/global_block.h"
#include "platform/shell/application.h"

// The body of main for benchmarks that need the Qt application (fonts, windows, surfaces).
inline int RunBenchmarksOffscreen(int argc, char** argv)
{
    const ApplicationSession app(argc, argv, ApplicationSession::Display::Offscreen);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// A folder in the temporary directory named by the prefix and this process's id, so that
// runs side by side keep their files apart.
struct BenchFiles {
    std::filesystem::path dir;

    explicit BenchFiles(std::string_view prefix)
        : dir(std::filesystem::temp_directory_path() / (std::string(prefix) + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(dir);
    }

    std::string Path(const std::string& name) const { return (dir / name).string(); }
};

// The body of main for benchmarks registered at run time on the files of a scratch folder:
// the reporter prints its ratios after the runs, then the folder goes.
template <class Reporter, class Register, class Files>
int RunBenchmarksWithRatios(int argc, char** argv, Register registerAll, Files files)
{
    registerAll();
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    std::error_code ignored;
    std::filesystem::remove_all(files().dir, ignored);
    benchmark::Shutdown();
    return 0;
}

// Reads the file at the path on every iteration; a failed read fails the benchmark.
template <typename Read>
void ReadFileBench(benchmark::State& state, const std::string& path, Read read)
{
    for (auto _ : state) {
        GlobalBlock dib = read(path);
        if (!dib)
            state.SkipWithError("not read");
        benchmark::DoNotOptimize(dib.data());
    }
}

// Runs the command line on every iteration; an argument "@name" is the file of that name in
// the scratch folder.
inline void ToolOnFilesBench(benchmark::State& state, const BenchFiles& files, std::vector<std::string> argv)
{
    for (auto& a : argv)
        if (a.rfind("@", 0) == 0)
            a = files.Path(a.substr(1));
    for (auto _ : state)
        if (RunTool(argv, "") != 0)
            state.SkipWithError("tool failed");
}
