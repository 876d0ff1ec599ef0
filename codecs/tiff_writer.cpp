// WriteTiffFile: header, strips, fill byte, the IFD of 20 entries and the values that do not
// fit into an entry, written to the file as they are made (one strip in memory at a time);
// the header's IFD offset is filled in at the end.
#include "codecs/tiff_writer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "codecs/codec_message.h"
#include "codecs/dib_access.h"
#include "codecs/tiff_format.h"
#include "codecs/tiff_strip_encoders.h"
#include "dib/widen_mono.h"
#include "platform/kernel/endian.h"
#include "platform/kernel/file_io.h"

namespace {

// The entry count and the stored bytes both use sizeof, so the closing zero is counted, as TIFF
// wants for ASCII values. That makes 18 bytes; the even length matters to the values put after it
// (see TiffDirectory::Value).
constexpr char kSoftware[] = "PELKORAN.DLL V1.2";
// Entries of a palette picture's directory; 1- and 24-bit pictures have no ColorMap.
constexpr std::size_t kEntryCountWithMap = 20;
// RowsPerStrip is a SHORT entry: more rows than it can hold are never put in one strip.
constexpr std::size_t kMaxRowsPerStrip = 0xFFFF;

// The current local time in the TIFF form "YYYY:MM:DD HH:MM:SS".
std::string TiffDateTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    // The text takes 19 characters and a zero for a four-digit year, well within the buffer; the
    // DateTime entry then counts 20.
    std::strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &local);
    return text;
}

void AppendU16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    const std::size_t at = out.size();
    out.resize(at + 2);
    StoreU16LE(out.data() + at, static_cast<std::uint16_t>(v));
}

void AppendU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    const std::size_t at = out.size();
    out.resize(at + 4);
    StoreU32LE(out.data() + at, v);
}

// The entries (entryCount of them, in ascending tag order) and the long values behind them.
class TiffDirectory {
public:
    // The long values start behind the entry count (2 bytes), the 12-byte entries and the next-IFD
    // offset (4 bytes). An IFD at 1000 with 20 entries puts them at 1000 + 2 + 240 + 4 = 1246.
    // Value() hands out offsets before any entry exists, so entryCount must equal the number of
    // Entry() calls made later, or every such offset is off by 12 bytes per entry.
    TiffDirectory(std::uint32_t ifdOffset, std::size_t entryCount)
        : valuesOffset_(ifdOffset + 2 + static_cast<std::uint32_t>(entryCount) * 12 + 4)
    {
    }
    // The value goes out as four little-endian bytes whatever the type. A single SHORT thereby
    // lands in the first two bytes of the field, where a reader expects it. Values longer than
    // four bytes must go through Value() first, and their offset is passed here.
    void Entry(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value)
    {
        AppendU16(entries_, tag);
        AppendU16(entries_, type);
        AppendU32(entries_, count);
        AppendU32(entries_, value);
    }
    // Puts bytes among the long values and returns their offset in the file.
    std::uint32_t Value(std::span<const std::uint8_t> bytes)
    {
        // Nothing is padded here. TIFF wants values on even offsets, which holds because the IFD
        // starts on an even offset and each value the writer adds has an even length; a value of
        // odd length would need a fill byte after it.
        const auto at = valuesOffset_ + static_cast<std::uint32_t>(values_.size());
        values_.insert(values_.end(), bytes.begin(), bytes.end());
        return at;
    }
    std::vector<std::uint8_t> Bytes() const
    {
        std::vector<std::uint8_t> bytes;
        AppendU16(bytes, static_cast<std::uint32_t>(entries_.size() / 12));
        bytes.insert(bytes.end(), entries_.begin(), entries_.end());
        AppendU32(bytes, 0); // no further IFD
        bytes.insert(bytes.end(), values_.begin(), values_.end());
        return bytes;
    }

private:
    std::uint32_t valuesOffset_;
    std::vector<std::uint8_t> entries_;
    std::vector<std::uint8_t> values_;
};

std::vector<std::uint8_t> U32List(const std::vector<std::uint32_t>& list)
{
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t v : list)
        AppendU32(bytes, v);
    return bytes;
}

// Pixels per metre over 100 gives pixels per centimetre, matching the ResolutionUnit of 3 in the
// directory: 2835 becomes 2835/100, or 28.35 per cm.
std::vector<std::uint8_t> RationalOf(LONG pelsPerMeter)
{
    std::vector<std::uint8_t> bytes;
    AppendU32(bytes, static_cast<std::uint32_t>(pelsPerMeter));
    AppendU32(bytes, 100);
    return bytes;
}

// One row of the strip in TIFF order, from the DIB row y counted from the top.
void GatherRow(std::span<const std::uint8_t> dib, const DibLayout& layout, std::size_t y, unsigned depth,
               std::uint8_t* out)
{
    const std::uint8_t* in = DibRowFromTop(dib, layout, y);
    if (depth == 24) {
        // A DIB stores blue, green, red and TIFF wants red, green, blue, so the outer two bytes of
        // each pixel change places.
        for (std::size_t x = 0; x < layout.width; ++x) {
            out[3 * x + 0] = in[3 * x + 2];
            out[3 * x + 1] = in[3 * x + 1];
            out[3 * x + 2] = in[3 * x + 0];
        }
    } else {
        // Pixels below 24 bits are packed alike in both formats, leftmost in the high bits. What a
        // value means is settled by the photometric entry and the ColorMap, not by changing the
        // bits.
        std::memcpy(out, in, tiff::RowBytes(layout.width, depth));
    }
}

} // namespace

// Settles the source and its depth first, then writes strips, directory and header offset in that
// order. Returns 1 on success and 0 on failure; options.depth is changed on the way, to the depth
// of the DIB or to 4 for a coloured 1-bit picture.
int WriteTiffFile(std::string_view path, const GlobalBlock& packedDib, TiffExportSettings& options)
{
    if (!packedDib) {
        CodecMessage("no DIB available!");
        return 0;
    }
    const auto info = LoadInfoHeader(packedDib.bytes());
    if (!info || info->biSize != kBitmapInfoHeaderSize) {
        CodecMessage("OS/2-Bitmaps not supported!");
        return 0;
    }
    options.depth = info->biBitCount;
    // Declared outside the call, as is widened below, because source may point at it until the
    // last row is read.
    GlobalBlock uncompressed;
    const GlobalBlock* source = UncompressedSource(packedDib, uncompressed);
    if (!source)
        return 0;

    std::uint16_t photometric = tiff::kPalette;
    GlobalBlock widened;
    auto layout = MeasureDib(source->bytes());
    // An unmeasurable DIB gets depth 0, which skips the palette test that dereferences layout and
    // ends at the check after it.
    unsigned depth = layout ? layout->header.biBitCount : 0;
    if (depth == 1) {
        // The sum alone identifies the two colours that matter: 0 is possible for black only, and
        // 765 = 3 * 255 for white only.
        auto sum = [&](std::size_t i) {
            const RGBQUAD q = DibColorOrBlack(source->bytes(), *layout, i);
            return q.rgbRed + q.rgbGreen + q.rgbBlue;
        };
        if (sum(0) == 0 && sum(1) == 765) {
            photometric = tiff::kBlackIsZero;
        } else if (sum(0) == 765 && sum(1) == 0) {
            photometric = tiff::kWhiteIsZero;
        } else {
            CodecMessage("1-Bit-DIB contains colors!\n4-Bit-TIFF-grafic will be created!");
            widened = WidenMonoDib(*source);
            if (!widened) {
                CodecMessage("Error in Bitmap!");
                return 0;
            }
            // The widened block has its own header, palette and rows, so the layout must be
            // measured again before anything is read through it. Photometric keeps its initial
            // palette value.
            source = &widened;
            layout = MeasureDib(source->bytes());
            depth = 4;
            options.depth = 4;
        }
    } else if (depth == 24) {
        photometric = tiff::kRgb;
    }
    if (!layout || (depth != 1 && depth != 4 && depth != 8 && depth != 24)) {
        // Rows outside the block, or a depth that has no TIFF form here.
        CodecMessage("Error in Bitmap!");
        return 0;
    }
    const std::span<const std::uint8_t> dib = source->bytes();

    // Opened after all checks of the picture, so a refused DIB never gets as far as creating a
    // file.
    BufferedFileWriter file(path);
    if (!file.IsOpen()) {
        CodecMessage("can't create TIFF-File!");
        return 0;
    }
    std::vector<std::uint8_t> header = {'I', 'I'};
    AppendU16(header, tiff::kMagic);
    AppendU32(header, 0); // the IFD offset, filled in at the end
    file.Put(header);

    const std::size_t rowBytes = tiff::RowBytes(layout->width, depth);
    const std::size_t packedRow = (layout->width * depth + 7) / 8;
    const std::size_t stripBytes = static_cast<std::size_t>(std::max(options.stripSize, 0)) * 1024;
    // At least one row goes into a strip even if it exceeds the wanted size, or if that size is
    // zero or negative. With 8 KB and 1000 pixels of 24 bits, 8192 / 3000 gives 2 rows; a height
    // of 101 then makes 51 strips, the last with one row.
    const std::size_t rowsPerStrip = std::clamp<std::size_t>(stripBytes / packedRow, 1, kMaxRowsPerStrip);
    const std::size_t strips = (layout->height + rowsPerStrip - 1) / rowsPerStrip;
    std::vector<std::uint32_t> offsets;
    std::vector<std::uint32_t> counts;

    const int option = options.compression;
    std::uint16_t compression = static_cast<std::uint16_t>(option);
    bool failed = false;
    std::vector<std::uint8_t> raw(std::min(rowsPerStrip, layout->height) * rowBytes);
    std::vector<std::uint8_t> coded;
    std::optional<TiffLzwEncoder> lzw; // one table for all strips
    for (std::size_t s = 0; s < strips && !failed; ++s) {
        const std::size_t first = s * rowsPerStrip;
        const std::size_t rows = std::min(rowsPerStrip, layout->height - first);
        // Every byte of the strip's rows is gathered, so the buffer needs no clearing.
        for (std::size_t j = 0; j < rows; ++j)
            GatherRow(dib, *layout, first + j, depth, raw.data() + j * rowBytes);
        const std::span<const std::uint8_t> strip(raw.data(), rows * rowBytes);
        // The compressed strip goes into a buffer that grows when the data do not shrink.
        coded.clear();
        // The span does not follow the vector: encoding may reallocate coded, so each compressing
        // case must assign written again afterwards.
        std::span<const std::uint8_t> written = coded;
        switch (option) {
        case tiff::kNone: written = strip; break;
        case tiff::kLzw:
            if (!lzw)
                lzw.emplace();
            lzw->Encode(strip, coded);
            written = coded;
            break;
        // Rows are packed one by one because TIFF does not let a PackBits group cross a row
        // boundary.
        case tiff::kPackBits:
            for (std::size_t j = 0; j < rows; ++j)
                EncodePackBitsRow(strip.subspan(j * rowBytes, rowBytes), coded);
            written = coded;
            break;
        default:
            CodecMessage(option == tiff::kCcitt && depth == 1 ? "CCITT-compressing not supported!"
                                                              : "Unknown compressing format!");
            compression = tiff::kNone;
            failed = true;
            // Skips the offset and count of this strip, and the loop condition then ends the loop.
            // The option is the same for all strips, so this happens at the first one and the
            // directory is written with a strip count of 0.
            continue;
        }
        // The position must be taken before Put, while it is still the strip's start.
        offsets.push_back(static_cast<std::uint32_t>(file.Position()));
        counts.push_back(static_cast<std::uint32_t>(written.size()));
        file.Put(written);
    }

    if (file.Position() % 2)
        file.Put(std::array<std::uint8_t, 1>{0}); // the IFD starts on an even offset
    const auto ifd = static_cast<std::uint32_t>(file.Position());
    const std::size_t mapEntries = depth == 4 || depth == 8 ? std::size_t{1} << depth : 0;
    // 20 entries with a ColorMap, 19 without. Adding or removing an Entry() call below means
    // changing kEntryCountWithMap too.
    TiffDirectory d(ifd, mapEntries ? kEntryCountWithMap : kEntryCountWithMap - 1);
    const std::uint32_t stripCount = static_cast<std::uint32_t>(offsets.size());
    const std::uint8_t eights[] = {8, 0, 8, 0, 8, 0};
    // Three SHORTs take 6 bytes and do not fit into the entry, so 24-bit pictures store an offset
    // here and the others the depth itself.
    const std::uint32_t bitsValue = depth == 24 ? d.Value(eights) : depth;
    // A single LONG fits into its entry, so one strip stores its offset directly; a list goes
    // among the long values. The byte counts below work the same way.
    const std::uint32_t offsetsValue = stripCount == 1 ? offsets[0] : stripCount == 0 ? 0 : d.Value(U32List(offsets));
    const std::uint32_t countsValue = stripCount == 1 ? counts[0] : stripCount == 0 ? 0 : d.Value(U32List(counts));
    const std::uint32_t xResolution = d.Value(RationalOf(layout->header.biXPelsPerMeter));
    const std::uint32_t yResolution = d.Value(RationalOf(layout->header.biYPelsPerMeter));
    const std::uint32_t software =
        d.Value(std::span(reinterpret_cast<const std::uint8_t*>(kSoftware), sizeof kSoftware));
    const std::string now = TiffDateTime();
    const std::uint32_t dateTime =
        d.Value(std::span(reinterpret_cast<const std::uint8_t*>(now.c_str()), now.size() + 1));
    std::uint32_t colorMap = 0;
    if (mapEntries) {
        std::vector<std::uint8_t> map;
        // The ColorMap holds all reds, then all greens, then all blues, unlike the DIB's colour by
        // colour order: 16 colours give 48 SHORTs, or 96 bytes.
        for (int channel = 0; channel < 3; ++channel)
            for (std::size_t i = 0; i < mapEntries; ++i) {
                const RGBQUAD q = DibColorOrBlack(dib, *layout, i);
                const BYTE c = channel == 0 ? q.rgbRed : channel == 1 ? q.rgbGreen : q.rgbBlue;
                // 0..255 spread over 0..65535: the high byte is the colour itself.
                AppendU16(map, static_cast<std::uint32_t>(c) * 257);
            }
        colorMap = d.Value(map);
    }

    // TIFF requires ascending tags, so a new entry belongs at the place its tag number gives it,
    // not at the end.
    d.Entry(tiff::kNewSubfileType, tiff::kLong, 1, 0);
    d.Entry(tiff::kSubfileType, tiff::kShort, 1, 1);
    d.Entry(tiff::kImageWidth, tiff::kLong, 1, static_cast<std::uint32_t>(layout->width));
    d.Entry(tiff::kImageLength, tiff::kLong, 1, static_cast<std::uint32_t>(layout->height));
    d.Entry(tiff::kBitsPerSample, tiff::kShort, depth == 24 ? 3 : 1, bitsValue);
    d.Entry(tiff::kCompression, tiff::kShort, 1, compression);
    d.Entry(tiff::kPhotometric, tiff::kShort, 1, photometric);
    d.Entry(tiff::kFillOrder, tiff::kShort, 1, 1);
    d.Entry(tiff::kStripOffsets, tiff::kLong, stripCount, offsetsValue);
    // Orientation 1 puts the first row at the top, which is how GatherRow counts its rows.
    d.Entry(tiff::kOrientation, tiff::kShort, 1, 1);
    d.Entry(tiff::kSamplesPerPixel, tiff::kShort, 1, depth == 24 ? 3 : 1);
    // The clamp on rowsPerStrip keeps this within a SHORT.
    d.Entry(tiff::kRowsPerStrip, tiff::kShort, 1, static_cast<std::uint32_t>(rowsPerStrip));
    d.Entry(tiff::kStripByteCounts, tiff::kLong, stripCount, countsValue);
    d.Entry(tiff::kXResolution, tiff::kRational, 1, xResolution);
    d.Entry(tiff::kYResolution, tiff::kRational, 1, yResolution);
    d.Entry(tiff::kPlanarConfiguration, tiff::kShort, 1, 1);
    d.Entry(tiff::kResolutionUnit, tiff::kShort, 1, 3);
    d.Entry(tiff::kSoftware, tiff::kAscii, sizeof kSoftware, software);
    d.Entry(tiff::kDateTime, tiff::kAscii, static_cast<std::uint32_t>(now.size() + 1), dateTime);
    if (mapEntries)
        d.Entry(tiff::kColorMap, tiff::kShort, static_cast<std::uint32_t>(3 * mapEntries), colorMap);
    file.Put(d.Bytes());
    std::array<std::uint8_t, 4> ifdOffset{};
    StoreU32LE(ifdOffset.data(), ifd);
    // Byte 4 is where the header's offset field starts, after the two byte-order letters and the
    // magic number.
    file.Overwrite(4, ifdOffset);

    // Close comes first in the condition so that it also runs when a strip has failed.
    if (!file.Close() || failed) {
        CodecMessage("Error saving TIFF-Data!");
        return 0;
    }
    return 1;
}
