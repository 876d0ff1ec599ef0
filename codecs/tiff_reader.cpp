// ReadTiffFile: the file is loaded whole, the first IFD read, the image kind checked, then the
// strips decoded into the bitmap from its top row down.
#include "codecs/tiff_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "codecs/codec_message.h"
#include "codecs/colour_profile.h"
#include "codecs/dib_access.h"
#include "codecs/tiff_format.h"
#include "codecs/tiff_strip_decoders.h"
#include "dib/averaged_rows.h"
#include "dib/claim_check.h"
#include "dib/dib_header.h"
#include "dib/row_reduction.h"
#include "platform/kernel/byte_reader.h"
#include "platform/kernel/file_io.h"

namespace {

constexpr std::uint32_t kOneStrip = 0xFFFFFFFF; // RowsPerStrip with all 32 bits set
// Tag and type of 2 bytes each, then a 4-byte count and a 4-byte value field, which begins at
// entry + 8.
constexpr std::size_t kEntrySize = 12;

// A list of strip offsets or byte counts: where it lies, its length and its entry width.
struct StripList {
    // Tells a tag that was never seen from one with an empty list; Read and CheckSupported refuse
    // the two with different messages.
    bool present = false;
    // A position in the file, which may be the value field of the entry itself.
    std::size_t offset = 0;
    std::uint32_t count = 0;
    std::uint16_t type = 0;
};

// A resolution as the fraction of the file; a missing one or one with denominator 0 is 0.
struct Resolution {
    std::uint64_t numerator = 0;
    // Never 0, neither by default nor from Rational, because PelsPerMeter divides by it.
    std::uint64_t denominator = 1;
    bool zero() const { return numerator == 0; }
};

// The tags of the first IFD, with the values assumed when a tag is absent.
struct TiffTags {
    std::uint32_t width = 0;
    std::uint32_t length = 0;
    std::uint16_t bitsPerSample = 1;
    std::uint16_t compression = tiff::kNone;
    std::uint16_t photometric = 0;
    std::uint16_t fillOrder = 1;
    StripList stripOffsets;
    std::uint16_t samplesPerPixel = 1;
    std::uint32_t rowsPerStrip = kOneStrip;
    StripList stripByteCounts;
    Resolution xResolution;
    Resolution yResolution;
    std::uint16_t planarConfiguration = 1;
    std::uint16_t resolutionUnit = 2;
    std::uint16_t predictor = 1;
    bool hasColorMap = false;
    std::uint32_t colorMap = 0;
    std::uint32_t tileWidth = 0;
    std::uint32_t tileLength = 0;
    std::uint16_t extraSamples = 0;
    // The embedded colour profile's bytes: where they start and how many.
    std::uint32_t iccProfile = 0;
    std::uint32_t iccProfileBytes = 0;
};

// Pixels per metre from a resolution and its unit, truncated. The fraction is worked out in
// integers, so that a value this program wrote (pixels per metre / 100 per centimetre) reads
// back exactly rather than one lower through rounding.
LONG PelsPerMeter(const Resolution& r, std::uint16_t unit)
{
    // 300/1 per inch gives 300 * 10000 / 254 = 11811. Numerator and denominator come from 32-bit
    // fields, so the products fit into 64 bits. A unit other than centimetre is taken as inch,
    // except that an unknown unit without a resolution gets the fixed value.
    std::uint64_t ppm = 0;
    if (unit == 3)
        ppm = r.numerator * 100 / r.denominator;
    else if (unit != 2 && r.zero())
        ppm = 2953;
    else
        ppm = r.numerator * 10000 / (r.denominator * 254); // per inch: / 2.54 × 100
    // A huge fraction would not fit into the header's signed field, so it is capped before the
    // cast.
    return static_cast<LONG>(std::min<std::uint64_t>(ppm, std::numeric_limits<LONG>::max()));
}

// The state of one ReadTiffFile call: the loaded file, its byte order and its tags.
class TiffReader {
public:
    TiffReader(std::span<const std::uint8_t> file, ReducedRead* reduce) : file_(file), in_(file), reduce_(reduce) {}
    GlobalBlock Read();

private:
    std::optional<std::uint16_t> U16(std::size_t offset)
    {
        if (!in_.seek(offset))
            return std::nullopt;
        return bigEndian_ ? in_.u16be() : in_.u16le();
    }
    std::optional<std::uint32_t> U32(std::size_t offset)
    {
        if (!in_.seek(offset))
            return std::nullopt;
        return bigEndian_ ? in_.u32be() : in_.u32le();
    }
    // A SHORT value of an entry, or a LONG one by the field type.
    std::uint32_t ShortOrLong(std::size_t entry, std::uint16_t type)
    {
        return type == tiff::kShort ? U16(entry + 8).value_or(0) : U32(entry + 8).value_or(0);
    }
    Resolution Rational(std::uint32_t offset);
    StripList List(std::size_t entry, std::uint16_t type, std::uint32_t count);
    std::optional<std::uint32_t> ListEntry(const StripList& list, std::uint32_t i);
    // Whether all the entries a list claims lie inside the file.
    bool ListFitsInFile(const StripList& list) const;
    void ReadTags(std::size_t ifd);
    bool CheckSupported();
    unsigned Depth();
    // The colour table of an index depth into a DIB's bytes (its header, then the table).
    void FillColourTable(std::span<std::uint8_t> dib, unsigned depth);
    bool DecodeStrips(unsigned depth);
    // Whether the strips' data could fill the picture at the largest expansion of the
    // compression: a file of a hundred bytes must not make a picture of a gigabyte.
    bool StripsCouldFill(std::uint64_t pictureBytes);
    void PutRow(std::size_t y, const std::uint8_t* row, unsigned depth);

    std::span<const std::uint8_t> file_;
    ByteReader in_;
    bool bigEndian_ = false;
    TiffTags tags_;
    GlobalBlock dib_;
    std::size_t stride_ = 0; // of the picture's rows; the DIB's own rows may be reduced
    std::size_t colours_ = 0;
    TiffLzwStrings lzw_{};
    // A thumbnail's reduction: the DIB holds only the kept rows and columns, which pass
    // through one row of the picture's width.
    ReducedRead* reduce_;
    std::optional<RowReduction> plan_;
    std::optional<ReducedRows> reduced_;
    // Or the full-size view's averaging, which takes every row through that row.
    std::optional<AveragedRows> averaged_;
    std::vector<std::uint8_t> fullRow_;
};

Resolution TiffReader::Rational(std::uint32_t offset)
{
    const auto numerator = U32(offset);
    const auto denominator = U32(std::size_t{offset} + 4);
    // The test for 0 keeps the division in PelsPerMeter defined.
    if (!numerator || !denominator || *denominator == 0)
        return {}; // a missing or empty fraction counts as no resolution
    return {*numerator, *denominator};
}

StripList TiffReader::List(std::size_t entry, std::uint16_t type, std::uint32_t count)
{
    StripList list;
    list.present = true;
    list.count = count;
    list.type = type;
    // A list that fits into the value field (one value, or two SHORTs) is held there.
    const std::uint64_t bytes = std::uint64_t{count} * (type == tiff::kShort ? 2 : 4);
    // Two SHORTs or one LONG make 4 bytes and stay in the entry; two LONGs make 8, and the field
    // then holds their offset. The size is worked out in 64 bits, since 0x40000000 LONGs would
    // wrap to 0 in 32 and pass as held in the entry.
    list.offset = bytes <= 4 ? entry + 8 : U32(entry + 8).value_or(0);
    return list;
}

std::optional<std::uint32_t> TiffReader::ListEntry(const StripList& list, std::uint32_t i)
{
    // A list shorter than the number of strips gives nullopt, which DecodeStrips treats as a
    // failure and StripsCouldFill as a strip without data.
    if (i >= list.count)
        return std::nullopt;
    if (list.type == tiff::kShort) {
        const auto v = U16(list.offset + std::size_t{i} * 2);
        return v ? std::optional<std::uint32_t>(*v) : std::nullopt;
    }
    return U32(list.offset + std::size_t{i} * 4);
}

bool TiffReader::ListFitsInFile(const StripList& list) const
{
    const std::uint64_t bytes = std::uint64_t{list.count} * (list.type == tiff::kShort ? 2 : 4);
    return list.offset <= file_.size() && bytes <= file_.size() - list.offset;
}

void TiffReader::ReadTags(std::size_t ifd)
{
    const auto count = U16(ifd);
    if (!count)
        return;
    for (std::size_t i = 0; i < *count; ++i) {
        const std::size_t entry = ifd + 2 + i * kEntrySize;
        const auto tag = U16(entry);
        const auto type = U16(entry + 2);
        const auto valueCount = U32(entry + 4);
        if (!tag || !type || !valueCount || !U32(entry + 8))
            return; // the directory runs past the end of the file
        auto& t = tags_;
        switch (*tag) {
        case tiff::kImageWidth: t.width = ShortOrLong(entry, *type); break;
        case tiff::kImageLength: t.length = ShortOrLong(entry, *type); break;
        case tiff::kBitsPerSample:
            if (*valueCount == 1) {
                t.bitsPerSample = U16(entry + 8).value_or(0);
            } else {
                const std::uint32_t at = U32(entry + 8).value_or(0);
                const auto a = U16(at), b = U16(std::size_t{at} + 2), c = U16(std::size_t{at} + 4);
                t.bitsPerSample = a == 8 && b == 8 && c == 8 ? 8 : 0;
            }
            break;
        case tiff::kCompression: t.compression = U16(entry + 8).value_or(0); break;
        case tiff::kPhotometric: t.photometric = U16(entry + 8).value_or(0); break;
        case tiff::kFillOrder: t.fillOrder = U16(entry + 8).value_or(0); break;
        case tiff::kStripOffsets: t.stripOffsets = List(entry, *type, *valueCount); break;
        case tiff::kSamplesPerPixel: t.samplesPerPixel = U16(entry + 8).value_or(0); break;
        case tiff::kRowsPerStrip: t.rowsPerStrip = ShortOrLong(entry, *type); break;
        case tiff::kStripByteCounts: t.stripByteCounts = List(entry, *type, *valueCount); break;
        case tiff::kXResolution: t.xResolution = Rational(U32(entry + 8).value_or(0)); break;
        case tiff::kYResolution: t.yResolution = Rational(U32(entry + 8).value_or(0)); break;
        case tiff::kPlanarConfiguration: t.planarConfiguration = U16(entry + 8).value_or(0); break;
        case tiff::kResolutionUnit: t.resolutionUnit = U16(entry + 8).value_or(0); break;
        case tiff::kPredictor: t.predictor = U16(entry + 8).value_or(0); break;
        case tiff::kColorMap:
            t.hasColorMap = true;
            t.colorMap = U32(entry + 8).value_or(0);
            break;
        case tiff::kTileWidth: t.tileWidth = ShortOrLong(entry, *type); break;
        case tiff::kTileLength: t.tileLength = ShortOrLong(entry, *type); break;
        case tiff::kExtraSamples: t.extraSamples = U16(entry + 8).value_or(0); break;
        case tiff::kIccProfile:
            t.iccProfileBytes = *valueCount;
            t.iccProfile = *valueCount <= 4 ? static_cast<std::uint32_t>(entry + 8) : U32(entry + 8).value_or(0);
            break;
        default: break;
        }
    }
}

// Runs through all tests instead of stopping at the first, so a file with several unsupported
// features brings up one message for each.
bool TiffReader::CheckSupported()
{
    const auto& t = tags_;
    bool ok = true;
    auto refuse = [&ok](const char* message) {
        CodecMessage(message);
        ok = false;
    };
    if (t.compression == tiff::kGroup3)
        refuse("Group 3 Fax-format no supported!");
    if (t.compression == tiff::kGroup4)
        refuse("Group 4 Fax-format no supported!");
    if (t.compression == tiff::kJpeg)
        refuse("JPEG-format no supported!");
    if (t.fillOrder != 1)
        refuse("not supported!");
    if (t.planarConfiguration != 1)
        refuse("not supported!");
    if (t.extraSamples != 0)
        refuse("not supported!");
    // PutRow adds whole bytes when it undoes the differencing, which does not work for samples
    // packed several to a byte.
    if (t.predictor != 1 && t.bitsPerSample != 8)
        refuse("not supported!");
    // An empty offset list is refused here, although its tag is present, because there would be no
    // strip to read.
    if (t.tileWidth != 0 || t.tileLength != 0 || t.stripOffsets.count == 0)
        refuse("not supported!");
    return ok;
}

// 1, 4, 8 or 24 for an image kind that is read; 0 after the refusal's message.
unsigned TiffReader::Depth()
{
    const auto& t = tags_;
    const unsigned bits = t.bitsPerSample;
    switch (t.photometric) {
    case tiff::kWhiteIsZero:
    case tiff::kBlackIsZero:
        if (t.samplesPerPixel == 1 && (bits == 1 || bits == 4 || bits == 8))
            return bits;
        break;
    case tiff::kRgb:
        if (t.samplesPerPixel == 3 && bits == 8)
            return 24;
        break;
    case tiff::kPalette:
        if (t.samplesPerPixel == 1 && (bits == 4 || bits == 8))
            return bits;
        break;
    case 4:
    case 5:
    case 6:
    case 8: CodecMessage("not supported!"); return 0;
    default: break;
    }
    CodecMessage("Wrong color-format in TIFF-File!");
    return 0;
}

void TiffReader::FillColourTable(std::span<std::uint8_t> dib, unsigned depth)
{
    if (depth == 24)
        return;
    const std::size_t n = std::size_t{1} << depth;
    if (tags_.photometric == tiff::kPalette) {
        if (!tags_.hasColorMap)
            return; // no map: the colours stay black
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t at = tags_.colorMap;
            const auto high = [&](std::size_t k) { return static_cast<BYTE>(U16(at + 2 * k).value_or(0) >> 8); };
            StoreDibColor(dib, i, RGBQUAD{high(2 * n + i), high(n + i), high(i), 0});
        }
        return;
    }
    const unsigned step = depth == 1 ? 255 : depth == 4 ? 17 : 1;
    for (std::size_t i = 0; i < n; ++i) {
        const auto level = static_cast<BYTE>(step * (tags_.photometric == tiff::kBlackIsZero ? i : n - 1 - i));
        StoreDibColor(dib, i, RGBQUAD{level, level, level, 0});
    }
}

void TiffReader::PutRow(std::size_t y, const std::uint8_t* row, unsigned depth)
{
    if (reduced_ && !reduced_->Keeps(static_cast<std::int64_t>(y)))
        return;
    std::uint8_t* out = reduced_ || averaged_
                            ? fullRow_.data()
                            : dib_.data() + kBitmapInfoHeaderSize + 4 * colours_ + (tags_.length - 1 - y) * stride_;
    const std::size_t bytes = tiff::RowBytes(tags_.width, depth);
    // Red, green, blue become blue, green, red; horizontal differencing adds each byte to
    // the same colour's byte of the pixel to its left, in the same pass.
    if (depth == 24 && tags_.predictor == 2) {
        std::uint8_t red = 0, green = 0, blue = 0;
        for (std::size_t x = 0; x < tags_.width; ++x) {
            red = static_cast<std::uint8_t>(red + row[3 * x + 0]);
            green = static_cast<std::uint8_t>(green + row[3 * x + 1]);
            blue = static_cast<std::uint8_t>(blue + row[3 * x + 2]);
            out[3 * x + 0] = blue;
            out[3 * x + 1] = green;
            out[3 * x + 2] = red;
        }
    } else if (depth == 24) {
        for (std::size_t x = 0; x < tags_.width; ++x) {
            out[3 * x + 0] = row[3 * x + 2];
            out[3 * x + 1] = row[3 * x + 1];
            out[3 * x + 2] = row[3 * x + 0];
        }
    } else if (tags_.predictor == 2) {
        std::uint8_t sum = 0;
        for (std::size_t k = 0; k < bytes; ++k)
            out[k] = sum = static_cast<std::uint8_t>(sum + row[k]);
    } else {
        std::memcpy(out, row, bytes);
    }
    if (reduced_)
        reduced_->PutRow(static_cast<std::int64_t>(y), out);
    if (averaged_)
        averaged_->PutRow(static_cast<std::int64_t>(y), out);
}

bool TiffReader::DecodeStrips(unsigned depth)
{
    const auto& t = tags_;
    const std::uint32_t rowsPerStrip =
        t.rowsPerStrip == kOneStrip || t.rowsPerStrip == 0 || t.rowsPerStrip > t.length ? t.length : t.rowsPerStrip;
    const std::uint32_t strips = (t.length + rowsPerStrip - 1) / rowsPerStrip;
    const std::size_t rowBytes = tiff::RowBytes(t.width, depth);

    std::vector<std::uint8_t> shortRow; // a row the strip's data end in, and those after it
    for (std::uint32_t s = 0; s < strips; ++s) {
        const auto offset = ListEntry(t.stripOffsets, s);
        const auto byteCount = ListEntry(t.stripByteCounts, s);
        // Strips whose data lie outside the file cannot be read.
        if (!offset || !byteCount || *offset > file_.size() || *byteCount > file_.size() - *offset)
            return false;
        const auto data = file_.subspan(*offset, *byteCount);
        const std::size_t firstRow = std::size_t{s} * rowsPerStrip;
        const std::size_t rows = std::min<std::size_t>(rowsPerStrip, t.length - firstRow);

        if (t.compression == tiff::kNone) {
            // Rows the strip's data do not hold stay zero.
            for (std::size_t j = 0; j < rows && (j + 1) * rowBytes <= data.size(); ++j)
                PutRow(firstRow + j, data.data() + j * rowBytes, depth);
        } else if (t.compression == tiff::kLzw || t.compression == tiff::kPackBits) {
            // Decoded row by row, as far as a strip buffer of the stride times one row more than
            // a strip holds would reach.
            const std::uint64_t size = std::uint64_t{stride_} * (std::uint64_t{rowsPerStrip} + 1);
            if (size > GlobalBlock::kMaxSize) {
                CodecMessage("Out of memory!");
                return false;
            }
            TiffStripDecoder strip(t.compression == tiff::kLzw ? TiffStripDecoder::Compression::kLzw
                                                               : TiffStripDecoder::Compression::kPackBits,
                                   data, static_cast<std::size_t>(size), lzw_);
            for (std::size_t j = 0; j < rows; ++j) {
                std::span<const std::uint8_t> row = strip.Next(rowBytes);
                if (row.size() < rowBytes) {
                    // The strip's data end here: the rest of its rows is zero.
                    shortRow.assign(rowBytes, 0);
                    std::copy(row.begin(), row.end(), shortRow.begin());
                    row = shortRow;
                }
                PutRow(firstRow + j, row.data(), depth);
            }
            strip.Finish();
        } else if (t.compression == tiff::kCcitt && depth == 1) {
            CodecMessage("CCITT-compressing no supported!");
            return false;
        } else {
            CodecMessage("Unknown compressing format!");
            return false;
        }
    }
    return true;
}

bool TiffReader::StripsCouldFill(std::uint64_t pictureBytes)
{
    const auto& t = tags_;
    const std::uint64_t expansion = t.compression == tiff::kLzw        ? kLzwExpansion
                                    : t.compression == tiff::kPackBits ? kPackBitsExpansion
                                                                       : kUncompressedExpansion;
    // A list claiming more entries than the file holds is damaged; refusing it first keeps
    // the work below bounded by the file's size instead of by the claimed count.
    if (!ListFitsInFile(t.stripOffsets) || !ListFitsInFile(t.stripByteCounts))
        return false;
    // Only what lies inside the file counts; the sum stops once it is enough.
    std::uint64_t data = 0;
    const std::uint64_t needed = (pictureBytes + expansion - 1) / expansion;
    for (std::uint32_t s = 0; s < t.stripOffsets.count && data < needed; ++s) {
        const auto offset = ListEntry(t.stripOffsets, s);
        const auto byteCount = ListEntry(t.stripByteCounts, s);
        if (offset && byteCount && *offset <= file_.size())
            data += std::min<std::uint64_t>(*byteCount, file_.size() - *offset);
    }
    return DataCouldFill(pictureBytes, data, expansion);
}

GlobalBlock TiffReader::Read()
{
    if (file_.size() < 2 || !((file_[0] == 'I' && file_[1] == 'I') || (file_[0] == 'M' && file_[1] == 'M'))) {
        CodecMessage("no TIFF-File!");
        return {};
    }
    bigEndian_ = file_[0] == 'M';
    if (U16(2) != tiff::kMagic) {
        CodecMessage("Wrong TIFF-ID!");
        return {};
    }
    const std::uint32_t ifd = U32(4).value_or(0);
    if (ifd == 0) {
        CodecMessage("no IFD!");
        return {};
    }
    ReadTags(ifd);
    const auto& t = tags_;
    if (!t.stripOffsets.present || !t.stripByteCounts.present) {
        CodecMessage("TIFF-data not available!");
        return {};
    }
    if (!CheckSupported())
        return {};
    const unsigned depth = Depth();
    if (depth == 0)
        return {};

    colours_ = depth == 24 ? 0 : std::size_t{1} << depth;
    stride_ = DibStride(t.width, depth);
    if (t.width > static_cast<std::uint32_t>(std::numeric_limits<LONG>::max()) ||
        t.length > static_cast<std::uint32_t>(std::numeric_limits<LONG>::max())) {
        CodecMessage("Out of memory!");
        return {};
    }
    if (reduce_)
        plan_ = PlanRowReduction(static_cast<int>(t.width), static_cast<int>(t.length), reduce_->box);
    // The full-size view averages the rows into a 24-bit picture of the size it shows.
    const int factor = plan_ ? 1
                             : ViewReductionFactorFor(static_cast<int>(t.width), static_cast<int>(t.length), reduce_);
    const unsigned dibDepth = factor > 1 ? 24 : depth;
    const std::size_t dibColours = factor > 1 ? 0 : colours_;
    const std::size_t dibWidth = plan_ ? static_cast<std::size_t>(plan_->Width())
                                 : factor > 1
                                     ? static_cast<std::size_t>(AveragedSide(static_cast<int>(t.width), factor))
                                     : t.width;
    const std::size_t dibHeight = plan_ ? static_cast<std::size_t>(plan_->Height())
                                  : factor > 1
                                      ? static_cast<std::size_t>(AveragedSide(static_cast<int>(t.length), factor))
                                      : t.length;
    const std::size_t dibStride = DibStride(dibWidth, dibDepth);
    auto header = MakeInfoHeader(static_cast<LONG>(dibWidth), static_cast<LONG>(dibHeight), static_cast<WORD>(dibDepth),
                                 static_cast<DWORD>(dibStride * dibHeight), static_cast<DWORD>(dibColours));
    header.biXPelsPerMeter = PelsPerMeter(t.xResolution, t.resolutionUnit);
    header.biYPelsPerMeter = PelsPerMeter(t.yResolution, t.resolutionUnit);
    if (!StripsCouldFill(std::uint64_t{stride_} * t.length)) {
        CodecMessage("Error decoding TIFF-File!");
        return {};
    }
    dib_ = AllocateDib(header, dibColours);
    if (!dib_) {
        CodecMessage("Out of memory!");
        return {};
    }
    if (factor > 1) {
        std::vector<std::uint8_t> table(kBitmapInfoHeaderSize + 4 * colours_, 0);
        FillColourTable(table, depth);
        std::vector<RGBQUAD> colours(colours_);
        for (std::size_t i = 0; i < colours_; ++i)
            colours[i] = LoadDibColor(table, i);
        averaged_.emplace(static_cast<int>(t.width), static_cast<int>(t.length), factor, static_cast<int>(depth),
                          colours, dib_.data() + kBitmapInfoHeaderSize, dibStride);
        fullRow_.assign(stride_, 0);
    } else {
        FillColourTable(dib_.bytes(), depth);
    }
    if (plan_) {
        reduced_.emplace(*plan_, static_cast<int>(depth), dib_.data() + kBitmapInfoHeaderSize + 4 * colours_,
                         dibStride);
        fullRow_.assign(stride_, 0);
    }
    if (t.width == 0 || t.length == 0 || !DecodeStrips(depth)) {
        // An image without pixels has nothing to decode either.
        CodecMessage("Error decoding TIFF-File!");
        return {};
    }
    if (averaged_) {
        averaged_->Finish();
        reduce_->scaled = true;
        reduce_->fileWidth = static_cast<int>(t.width);
        reduce_->fileHeight = static_cast<int>(t.length);
    }
    // A profile that lies inside the file is applied; one that does not is ignored.
    if (t.iccProfileBytes > 0 && t.iccProfileBytes <= kMaxColourProfileBytes && t.iccProfile <= file_.size() &&
        t.iccProfileBytes <= file_.size() - t.iccProfile)
        ConvertDibToSrgb(dib_, file_.subspan(t.iccProfile, t.iccProfileBytes));
    if (plan_) {
        reduce_->reduced = true;
        reduce_->fileWidth = static_cast<int>(t.width);
        reduce_->fileHeight = static_cast<int>(t.length);
    }
    return std::move(dib_);
}

} // namespace

GlobalBlock ReadTiffFile(std::string_view path) { return ReadTiffFile(path, nullptr); }

GlobalBlock ReadTiffFile(std::string_view path, ReducedRead* reduce)
{
    const auto file = ReadFileToDecode(path);
    if (!file) {
        CodecMessage("Can't read TIFF-File!");
        return {};
    }
    TiffReader reader(file->bytes, reduce);
    return reader.Read();
}
