// Helpers of the codec tests: temporary files, recorded message boxes, packed DIBs built in
// the test, pixel access, and the independent tools (netpbm, libtiff) the files are compared with.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/kernel/global_block.h"
#include "platform/user/dialogs/message_box.h"
#include "platform/kernel/win_types.h"
#include "tests/support/qt_glue.h"

namespace codec_test {

using Bytes = std::vector<std::uint8_t>;

// A directory that lives as long as the test; Path("a.gif") names a file in it.
class TempDir {
public:
    std::string Path(const std::string& name) const;
    std::string Write(const std::string& name, std::span<const std::uint8_t> bytes) const;

private:
    QTemporaryDir dir_;
};

Bytes ReadBytes(const std::string& path);

// n bytes from a linear congruential generator, each the top `bits` bits of a step.
Bytes NoiseBytes(std::size_t n, std::uint32_t seed, unsigned bits);
// Rows of a photo-like 24-bit picture: gradients with a little noise, red-green-blue.
Bytes PhotoLikeRows(int width, int rows);

// Records every message box and answers it (OK unless told otherwise).
class MessageLog {
public:
    explicit MessageLog(int answer = IDOK);
    const std::vector<MessageBoxRequest>& boxes() const { return boxes_; }
    std::vector<std::string> texts() const;

private:
    std::vector<MessageBoxRequest> boxes_;
    ScopedMessageBoxHandler handler_;
};

// A packed DIB built in the test: colour table `palette` (biClrUsed = its size, or the
// given clrUsed), pixel(x, y) giving the index (or 0xRRGGBB at 24 bits), y from the top.
GlobalBlock MakeDib(int width, int height, int bitCount, const std::vector<COLORREF>& palette,
                    const std::function<std::uint32_t(int x, int y)>& pixel, int clrUsed = -1);

struct DibInfo {
    BITMAPINFOHEADER header;
    std::vector<RGBQUAD> colours; // biClrUsed entries (2^bits when 0, none at 24 bits)
};
DibInfo Inspect(const GlobalBlock& dib);

// The colour index (at most 8 bits) or 0xRRGGBB (24 bits) of pixel (x, y), y from the top.
std::uint32_t PixelValue(const GlobalBlock& dib, int x, int y);
// Every index (or 0xRRGGBB), rows from the top.
std::vector<std::uint32_t> AllValues(const GlobalBlock& dib);
// The colour of pixel (x, y) as 0xRRGGBB, through the colour table below 24 bits.
std::uint32_t PixelRgb(const GlobalBlock& dib, int x, int y);

// A decoded netpbm picture: width, height and 0xRRGGBB per pixel, rows from the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;
    std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
};
std::optional<Picture> ParsePnm(std::span<const std::uint8_t> bytes);
Bytes MakePpm(const Picture& picture);
Picture DibPicture(const GlobalBlock& dib);

struct ToolResult {
    int exitCode = -1;
    Bytes out;
    std::string err;
};
// Runs a tool found on PATH with stdin from `input`; a missing tool fails the test.
ToolResult RunTool(const std::string& tool, const std::vector<std::string>& args, const Bytes& input = {});

// Bits packed least significant first (GIF) or most significant first (TIFF).
class BitPacker {
public:
    explicit BitPacker(bool msbFirst) : msbFirst_(msbFirst) {}
    void Put(std::uint32_t code, unsigned width);
    Bytes Finish();

private:
    bool msbFirst_;
    Bytes bytes_;
    std::uint64_t acc_ = 0;
    unsigned held_ = 0;
};

} // namespace codec_test
