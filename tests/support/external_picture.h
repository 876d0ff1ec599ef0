// Pictures as other programs see them, and as Vellumi shows them, for the tests that compare
// the two: a shell command's output, ImageMagick's decoding of a file, and the pixels of a
// loaded picture, all as 0xRRGGBB rows from the top.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace external_picture {

struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;
    std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
    bool operator==(const RgbPicture&) const = default;
};

struct ShellRun {
    int status = -1;
    std::string out;
};

// Runs a command through the shell; standard error goes to the test log.
inline ShellRun Shell(const std::string& command)
{
    ShellRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 65536> chunk{};
    while (std::size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe))
        run.out.append(chunk.data(), n);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

inline std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// A binary PPM (P6, maxval 255) as a picture; nullopt for anything else.
inline std::optional<RgbPicture> ParsePpm(const std::string& bytes)
{
    std::size_t pos = 2;
    auto number = [&]() -> long {
        while (pos < bytes.size() &&
               (bytes[pos] == ' ' || bytes[pos] == '\n' || bytes[pos] == '\t' || bytes[pos] == '\r'))
            ++pos;
        long n = 0;
        while (pos < bytes.size() && bytes[pos] >= '0' && bytes[pos] <= '9')
            n = n * 10 + (bytes[pos++] - '0');
        return n;
    };
    if (bytes.rfind("P6", 0) != 0)
        return std::nullopt;
    RgbPicture p;
    p.width = static_cast<int>(number());
    p.height = static_cast<int>(number());
    if (number() != 255)
        return std::nullopt;
    ++pos;
    const std::size_t count = static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height);
    if (bytes.size() < pos + 3 * count)
        return std::nullopt;
    for (std::size_t i = 0; i < count; ++i) {
        const auto* q = reinterpret_cast<const unsigned char*>(bytes.data() + pos + 3 * i);
        p.rgb.push_back(static_cast<std::uint32_t>(q[0] << 16 | q[1] << 8 | q[2]));
    }
    return p;
}

// ImageMagick's decoding of a file, transparency composed over white.
inline std::optional<RgbPicture> ImageMagickPicture(const std::string& path)
{
    const ShellRun run = Shell("convert " + Quoted(path) + " -background white -alpha remove -depth 8 ppm:-");
    if (run.status != 0)
        return std::nullopt;
    return ParsePpm(run.out);
}

} // namespace external_picture
