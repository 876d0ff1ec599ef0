/*
 * Makes inputs for the codec tests and brings results into a form that can be compared. MakeDib
 * builds a packed DIB from a pixel function; Inspect and the pixel readers take one apart again,
 * counting rows from the top. DibPicture and ParsePnm both end in a Picture, so a decoded DIB can
 * be set against the output of an outside program started by RunTool. The byte generators use
 * fixed arithmetic, so a failing test can be repeated with the same data.
 */
#include "tests/codecs/codec_test_support.h"

#include <fstream>
#include <gtest/gtest.h>
#include <cctype>
#include <iterator>

#include "dib/dib_header.h"
#include "platform/kernel/dib_stride.h"
#include "platform/kernel/endian.h"
#include "tests/support/dib_pixels.h"
#include "tests/support/qt_glue.h"

namespace codec_test {

std::string TempDir::Path(const std::string& name) const
{
    return dir_.filePath(QString::fromStdString(name)).toStdString();
}

// Replaces a file of the same name. The stream is closed by the time the caller gets the path, so
// the file can be opened at once.
std::string TempDir::Write(const std::string& name, std::span<const std::uint8_t> bytes) const
{
    std::string path = Path(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
Bytes ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The same seed gives the same bytes. Needs bits from 1 to 8 for the whole value to fit: 3 gives
// values from 0 to 7, and 0 would shift by the full 32 bits, which is undefined. With seed 0 and 8
// bits the first byte is 60.
Bytes NoiseBytes(std::size_t n, std::uint32_t seed, unsigned bits)
{
    Bytes b(n);
    for (auto& v : b) {
        seed = seed * 1664525 + 1013904223;
        v = static_cast<std::uint8_t>(seed >> (32 - bits));
    }
    return b;
}

// Rows follow each other without padding, 3 * width bytes each. One noise value from 0 to 7 is
// shared by the three channels of a pixel: at x = 14, y = 0 they are 2, 0 and 3 plus that noise.
// Sums above 255 wrap round.
Bytes PhotoLikeRows(int width, int rows)
{
    Bytes b;
    std::uint32_t seed = 1;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245 + 12345;
            const int noise = static_cast<int>((seed >> 16) & 7);
            b.push_back(static_cast<std::uint8_t>(((x + y) / 7 + noise) & 0xFF));
            b.push_back(static_cast<std::uint8_t>((y / 3 + noise) & 0xFF));
            b.push_back(static_cast<std::uint8_t>((x / 4 + noise) & 0xFF));
        }
    return b;
}

// The handler keeps a pointer to this object, so the log must stay where it was built. boxes_ is
// declared before handler_ and therefore exists for as long as the handler does.
MessageLog::MessageLog(int answer)
    : handler_([this, answer](const MessageBoxRequest& r) {
          boxes_.push_back(r);
          return answer;
      })
{
}

std::vector<std::string> MessageLog::texts() const
{
    std::vector<std::string> t;
    for (const auto& b : boxes_)
        t.push_back(b.text);
    return t;
}

// DIB rows are padded to a multiple of four bytes: 5 pixels at 24 bits take 16 bytes, not 15.
static std::size_t Stride(int width, int bits)
{
    return DibStride(static_cast<std::uint64_t>(width), static_cast<unsigned>(bits));
}

// The block is a 40-byte header, four bytes for each palette entry, then the rows with the bottom
// one first. bitCount has to be 1, 4, 8 or 24, because anything else falls into the three-byte
// case.
GlobalBlock MakeDib(int width, int height, int bitCount, const std::vector<COLORREF>& palette,
                    const std::function<std::uint32_t(int, int)>& pixel, int clrUsed)
{
    const std::size_t entries = palette.size();
    const std::size_t stride = Stride(width, bitCount);
    GlobalBlock dib = GlobalBlock::Allocate(40 + 4 * entries + stride * height);
    std::uint8_t* p = dib.data();
    StoreU32LE(p, 40);
    StoreI32LE(p + 4, width);
    StoreI32LE(p + 8, height);
    StoreU16LE(p + 12, 1);
    StoreU16LE(p + 14, static_cast<std::uint16_t>(bitCount));
    StoreU32LE(p + 20, static_cast<std::uint32_t>(stride * height));
    StoreI32LE(p + 24, 2953);
    StoreI32LE(p + 28, 2953);
    // clrUsed changes only this field, not the table written. With 0 at 4 bits, Inspect counts 16
    // entries, so the palette must really hold 16 for the rows to be found.
    StoreU32LE(p + 32, static_cast<std::uint32_t>(clrUsed >= 0 ? clrUsed : static_cast<int>(entries)));
    for (std::size_t i = 0; i < entries; ++i) {
        // A COLORREF has red in its low byte, while the table wants blue first.
        p[40 + 4 * i + 0] = GetBValue(palette[i]);
        p[40 + 4 * i + 1] = GetGValue(palette[i]);
        p[40 + 4 * i + 2] = GetRValue(palette[i]);
    }
    std::uint8_t* bits = p + 40 + 4 * entries;
    for (int y = 0; y < height; ++y) {
        // Turns y from the top into the bottom-up order: in a picture 10 rows high, y = 0 is
        // stored as row 9.
        std::uint8_t* row = bits + (height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = pixel(x, y);
            switch (bitCount) {
            // Pixels sharing a byte are ORed in, which needs row bytes that start at zero. The
            // leftmost pixel takes the highest bits: at 1 bit x = 10 is bit 5 of byte 1, at 4 bits
            // x = 3 is the low half of byte 1.
            case 1: row[x / 8] |= static_cast<std::uint8_t>((v & 1) << (7 - x % 8)); break;
            case 4: row[x / 2] |= static_cast<std::uint8_t>((v & 15) << (x % 2 ? 0 : 4)); break;
            case 8: row[x] = static_cast<std::uint8_t>(v); break;
            default:
                row[3 * x + 0] = static_cast<std::uint8_t>(v);
                row[3 * x + 1] = static_cast<std::uint8_t>(v >> 8);
                row[3 * x + 2] = static_cast<std::uint8_t>(v >> 16);
                break;
            }
        }
    }
    return dib;
}

// Expects a 40-byte header, with the table right behind it. A count in biClrUsed is taken at any
// depth, so a 24-bit DIB with a table is read correctly too.
DibInfo Inspect(const GlobalBlock& dib)
{
    DibInfo info;
    const std::uint8_t* p = dib.data();
    info.header = *LoadInfoHeader(dib.bytes());
    const auto& h = info.header;
    std::size_t entries = h.biClrUsed;
    if (entries == 0 && h.biBitCount <= 8)
        entries = std::size_t{1} << h.biBitCount;
    for (std::size_t i = 0; i < entries; ++i) {
        RGBQUAD q;
        q.rgbBlue = p[40 + 4 * i];
        q.rgbGreen = p[41 + 4 * i];
        q.rgbRed = p[42 + 4 * i];
        q.rgbReserved = p[43 + 4 * i];
        info.colours.push_back(q);
    }
    return info;
}

// Finds the rows behind the table as Inspect counted it. biHeight must be positive, as in a
// bottom-up DIB.
static const std::uint8_t* RowFromTop(const GlobalBlock& dib, const DibInfo& info, int y)
{
    const std::size_t stride = Stride(info.header.biWidth, info.header.biBitCount);
    return dib.data() + 40 + 4 * info.colours.size() + (info.header.biHeight - 1 - y) * stride;
}

// Reads header and table anew for each pixel, a cost that the whole-picture helpers pay width *
// height times. x and y must lie inside the picture.
std::uint32_t PixelValue(const GlobalBlock& dib, int x, int y)
{
    const DibInfo info = Inspect(dib);
    const std::uint8_t* row = RowFromTop(dib, info, y);
    return dib_pixels::ReadPixel(row, x, info.header.biBitCount);
}

std::vector<std::uint32_t> AllValues(const GlobalBlock& dib)
{
    const auto info = Inspect(dib);
    std::vector<std::uint32_t> v;
    for (int y = 0; y < info.header.biHeight; ++y)
        for (int x = 0; x < info.header.biWidth; ++x)
            v.push_back(PixelValue(dib, x, y));
    return v;
}

static std::uint32_t Rgb(const RGBQUAD& q) { return (q.rgbRed << 16) | (q.rgbGreen << 8) | q.rgbBlue; }

std::uint32_t PixelRgb(const GlobalBlock& dib, int x, int y)
{
    const DibInfo info = Inspect(dib);
    const std::uint32_t v = PixelValue(dib, x, y);
    if (info.header.biBitCount == 24)
        return v;
    // An index beyond the table gives black instead of reading past its end.
    return v < info.colours.size() ? Rgb(info.colours[v]) : 0;
}

Picture DibPicture(const GlobalBlock& dib)
{
    const DibInfo info = Inspect(dib);
    Picture pic;
    pic.width = info.header.biWidth;
    pic.height = info.header.biHeight;
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x)
            pic.rgb.push_back(PixelRgb(dib, x, y));
    return pic;
}

// Takes the raw kinds P4, P5 and P6 with at most one byte per sample. Other kinds, a missing
// maximum and a raster that is too short give nullopt; bytes after the raster are ignored.
std::optional<Picture> ParsePnm(std::span<const std::uint8_t> bytes)
{
    std::size_t pos = 0;
    auto skipSpace = [&] {
        while (pos < bytes.size()) {
            // Stops at the line end, which the next turn skips as white space. Comments may thus
            // stand before any number of the header.
            if (bytes[pos] == '#') {
                while (pos < bytes.size() && bytes[pos] != '\n')
                    ++pos;
            } else if (std::isspace(bytes[pos])) {
                ++pos;
            } else {
                break;
            }
        }
    };
    auto number = [&]() -> int {
        skipSpace();
        // Stays 0 when no digit follows, which the range check on maxval turns into a failure.
        int n = 0;
        while (pos < bytes.size() && std::isdigit(bytes[pos]))
            n = n * 10 + (bytes[pos++] - '0');
        return n;
    };
    if (bytes.size() < 2 || bytes[0] != 'P')
        return std::nullopt;
    const char kind = static_cast<char>(bytes[1]);
    pos = 2;
    Picture pic;
    pic.width = number();
    pic.height = number();
    const int maxval = kind == '4' ? 1 : number();
    // Exactly one byte, not skipSpace: the first raster byte may itself have the value of a space
    // or a line end.
    ++pos; // the single white space before the raster
    if (maxval < 1 || maxval > 255)
        return std::nullopt;
    // Stretches samples to 0..255, rounding to the nearest: 16 of 31 gives (4080 + 15) / 31 = 132.
    auto scale = [maxval](std::uint32_t v) { return (v * 255 + maxval / 2) / maxval; };
    const std::size_t pixels = static_cast<std::size_t>(pic.width) * pic.height;
    if (kind == '4') {
        // Each row starts on a new byte, so 10 pixels take 2 bytes. A set bit is black.
        const std::size_t rowBytes = (pic.width + 7) / 8;
        if (pos + rowBytes * pic.height > bytes.size())
            return std::nullopt;
        for (int y = 0; y < pic.height; ++y)
            for (int x = 0; x < pic.width; ++x) {
                const bool black = (bytes[pos + y * rowBytes + x / 8] >> (7 - x % 8)) & 1;
                pic.rgb.push_back(black ? 0x000000 : 0xFFFFFF);
            }
    } else if (kind == '5') {
        if (pos + pixels > bytes.size())
            return std::nullopt;
        for (std::size_t i = 0; i < pixels; ++i) {
            const std::uint32_t g = scale(bytes[pos + i]);
            pic.rgb.push_back((g << 16) | (g << 8) | g);
        }
    } else if (kind == '6') {
        if (pos + 3 * pixels > bytes.size())
            return std::nullopt;
        for (std::size_t i = 0; i < pixels; ++i)
            pic.rgb.push_back((scale(bytes[pos + 3 * i]) << 16) | (scale(bytes[pos + 3 * i + 1]) << 8) |
                              scale(bytes[pos + 3 * i + 2]));
    } else {
        return std::nullopt;
    }
    return pic;
}

// Needs width * height entries in rgb. With a maximum of 255, ParsePnm returns the same values.
Bytes MakePpm(const Picture& picture)
{
    const std::string head = "P6\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n255\n";
    Bytes out(head.begin(), head.end());
    for (std::uint32_t c : picture.rgb) {
        out.push_back(static_cast<std::uint8_t>(c >> 16));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
        out.push_back(static_cast<std::uint8_t>(c));
    }
    return out;
}

// Trouble with starting or finishing is recorded as a test failure, but the caller runs on with
// exitCode -1 and no output. A tool's own non-zero exit code is only passed back, for the caller
// to check.
ToolResult RunTool(const std::string& tool, const std::vector<std::string>& args, const Bytes& input)
{
    ToolResult result;
    const QString program = QStandardPaths::findExecutable(QString::fromStdString(tool));
    if (program.isEmpty()) {
        ADD_FAILURE() << tool << " is not installed (scripts/bootstrap test installs it)";
        return result;
    }
    QStringList arguments;
    for (const auto& a : args)
        arguments << QString::fromStdString(a);
    QProcess process;
    // The arguments go to the program as a list, without a shell, so spaces in paths need no
    // quoting.
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        ADD_FAILURE() << tool << " did not start";
        return result;
    }
    if (!input.empty())
        process.write(reinterpret_cast<const char*>(input.data()), static_cast<qint64>(input.size()));
    // Done even without input, since a tool reading standard input would otherwise wait for its
    // end until the time limit.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        ADD_FAILURE() << tool << " did not finish";
        return result;
    }
    const QByteArray out = process.readAllStandardOutput();
    result.out.assign(out.begin(), out.end());
    result.err = process.readAllStandardError().toStdString();
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

// code must fit in width bits, or it spills into its neighbours. Fewer than 8 bits are held
// between calls. Putting 5 in 3 bits and then 300 in 9 gives 0xB2 with 1100 left over when the
// highest bit goes first, and 0x65 with 1001 left over otherwise.
void BitPacker::Put(std::uint32_t code, unsigned width)
{
    if (msbFirst_) {
        acc_ = (acc_ << width) | code;
        held_ += width;
        while (held_ >= 8) {
            bytes_.push_back(static_cast<std::uint8_t>(acc_ >> (held_ - 8)));
            held_ -= 8;
        }
        acc_ &= (std::uint64_t{1} << held_) - 1;
    } else {
        acc_ |= static_cast<std::uint64_t>(code) << held_;
        held_ += width;
        while (held_ >= 8) {
            bytes_.push_back(static_cast<std::uint8_t>(acc_));
            acc_ >>= 8;
            held_ -= 8;
        }
    }
}

// Fills the last byte with zero bits, below the held ones when the highest bit goes first and
// above them otherwise: the leftovers 1100 and 1001 become 0xC0 and 0x09. The bytes are kept, so
// codes put later are appended on a new byte.
Bytes BitPacker::Finish()
{
    if (held_ > 0)
        bytes_.push_back(static_cast<std::uint8_t>(msbFirst_ ? acc_ << (8 - held_) : acc_));
    held_ = 0;
    acc_ = 0;
    return bytes_;
}

} // namespace codec_test
