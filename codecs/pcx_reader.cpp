// ReadPcxFile: the header, the colours (header map, 256-colour tail or the default palette of
// version 3), then the scan lines from the top row down.
#include <algorithm>
#include <optional>
#include <vector>

#include "codecs/codec_message.h"
#include "codecs/dib_access.h"
#include "codecs/pcx_codec.h"
#include "codecs/pcx_format.h"
#include "dib/averaged_rows.h"
#include "dib/row_reduction.h"
#include "platform/kernel/byte_reader.h"
#include "platform/kernel/file_io.h"

namespace {

// The 16 colours of version-3 files (red, green, blue).
constexpr std::array<std::array<std::uint8_t, 3>, 16> kDefaultPalette = {{
    {0, 0, 0},
    {0, 0, 128},
    {0, 128, 0},
    {0, 128, 128},
    {128, 0, 0},
    {128, 0, 128},
    {128, 128, 0},
    {128, 128, 128},
    {192, 192, 192},
    {0, 0, 255},
    {0, 255, 0},
    {0, 255, 255},
    {255, 0, 0},
    {255, 0, 255},
    {255, 255, 0},
    {255, 255, 255},
}};

// The scan line bytes of the file as they are read, run-length data expanded in one pass
// (runs may cross scan lines) up to capacity bytes: whatever the data describe beyond that is
// dropped, and a count byte at the very end of the data repeats nothing. Expanded as it is
// read, so no buffer of the whole picture is needed.
class LineBytes {
public:
    LineBytes(std::span<const std::uint8_t> data, bool encoded, std::size_t capacity)
        : in_(data), encoded_(encoded), capacity_(capacity)
    {
    }

    // Fills out; false when the bytes end first.
    bool Read(std::span<std::uint8_t> out)
    {
        for (std::uint8_t& b : out)
            if (!Next(b))
                return false;
        return true;
    }
    void Skip(std::size_t n)
    {
        std::uint8_t ignored = 0;
        for (std::size_t i = 0; i < n && Next(ignored); ++i) {
        }
    }

private:
    bool Next(std::uint8_t& b)
    {
        if (!encoded_) {
            const auto plain = in_.u8();
            if (!plain)
                return false;
            b = *plain;
            return true;
        }
        while (repeat_ == 0) {
            if (produced_ >= capacity_)
                return false;
            const auto code = in_.u8();
            if (!code)
                return false;
            if ((*code & kPcxCountMark) != kPcxCountMark) {
                ++produced_;
                b = *code;
                return true;
            }
            const auto value = in_.u8();
            if (!value)
                return false;
            value_ = *value;
            repeat_ = std::min<std::size_t>(*code & 0x3F, capacity_ - produced_);
            produced_ += repeat_;
        }
        --repeat_;
        b = value_;
        return true;
    }

    ByteReader in_;
    bool encoded_;
    std::size_t capacity_;
    std::size_t produced_ = 0;
    std::size_t repeat_ = 0;
    std::uint8_t value_ = 0;
};

// The state of one ReadPcxFile call.
class PcxReader {
public:
    PcxReader(std::span<const std::uint8_t> file, ReducedRead* reduce) : file_(file), reduce_(reduce) {}
    GlobalBlock Read();

private:
    // The colour table into a DIB's bytes (its header, then the table).
    bool FillColourTable(std::span<std::uint8_t> dib);
    bool Decode();
    // The DIB row of a scan line (its planes one after the other).
    void MakeRow(std::span<const std::uint8_t> planesOfLine, std::uint8_t* row) const;

    std::span<const std::uint8_t> file_;
    std::span<const std::uint8_t> header_;
    bool scr_ = false;
    unsigned planes_ = 0;
    unsigned depth_ = 0;
    std::size_t width_ = 0;
    std::size_t height_ = 0;
    std::size_t bytesPerLine_ = 0;
    std::span<const std::uint8_t> data_;
    GlobalBlock dib_;
    std::size_t stride_ = 0;
    std::size_t colours_ = 0;
    ReducedRead* reduce_;
    std::optional<RowReduction> plan_;
    // The full-size view's averaging by a whole factor into a 24-bit DIB, through the
    // picture's colour table.
    int factor_ = 1;
    std::vector<RGBQUAD> table_;
};

GlobalBlock PcxReader::Read()
{
    ByteReader in(file_);
    const auto header = in.view(kPcxHeaderSize);
    if (!header) {
        CodecMessage("Can't read PCX-File!");
        return {};
    }
    header_ = *header;
    const std::uint8_t manufacturer = header_[pcx::kManufacturer];
    if (manufacturer != kPcxManufacturer && manufacturer != kScrManufacturer) {
        CodecMessage("No PCX- or SCR-File!");
        return {};
    }
    scr_ = manufacturer == kScrManufacturer;
    planes_ = header_[pcx::kPlanes];
    depth_ = static_cast<unsigned>(header_[pcx::kBitsPerPixel]) * planes_;

    // The data run from the header to the end, or to the colour tail of 256-colour files.
    std::size_t dataLength = file_.size() - kPcxHeaderSize;
    if (depth_ == 8)
        dataLength = dataLength > kPcxPaletteTail ? dataLength - kPcxPaletteTail : 0;
    data_ = file_.subspan(kPcxHeaderSize, dataLength);

    if (depth_ != 1 && depth_ != 4 && depth_ != 8 && depth_ != 24) {
        CodecMessage("Wrong colour-format!");
        return {};
    }
    const int xmin = LoadU16LE(header_.data() + pcx::kXMin);
    const int ymin = LoadU16LE(header_.data() + pcx::kYMin);
    const int xmax = LoadU16LE(header_.data() + pcx::kXMax);
    const int ymax = LoadU16LE(header_.data() + pcx::kYMax);
    bytesPerLine_ = LoadU16LE(header_.data() + pcx::kBytesPerLine);
    if (xmax < xmin || ymax < ymin) {
        // A window that holds no pixel cannot become a bitmap.
        CodecMessage("Error decoding the PCX-File!");
        return {};
    }
    width_ = static_cast<std::size_t>(xmax - xmin) + 1;
    height_ = static_cast<std::size_t>(ymax - ymin) + 1;

    colours_ = depth_ < 24 ? std::size_t{1} << depth_ : 0;
    // A thumbnail's DIB holds only the rows and columns of its reduction.
    if (reduce_)
        plan_ = PlanRowReduction(static_cast<int>(width_), static_cast<int>(height_), reduce_->box);
    factor_ = plan_ ? 1 : ViewReductionFactorFor(static_cast<int>(width_), static_cast<int>(height_), reduce_);
    const bool averaging = factor_ > 1;
    const unsigned dibDepth = averaging ? 24 : depth_;
    const std::size_t dibColours = averaging ? 0 : colours_;
    const auto averagedSide = [this](std::size_t side) {
        return static_cast<std::size_t>(AveragedSide(static_cast<int>(side), factor_));
    };
    const std::size_t dibWidth = plan_ ? static_cast<std::size_t>(plan_->Width()) : averagedSide(width_);
    const std::size_t dibHeight = plan_ ? static_cast<std::size_t>(plan_->Height()) : averagedSide(height_);
    stride_ = DibStride(static_cast<std::uint32_t>(dibWidth), dibDepth);
    const auto dibHeader = MakeInfoHeader(static_cast<LONG>(dibWidth), static_cast<LONG>(dibHeight),
                                          static_cast<WORD>(dibDepth), static_cast<DWORD>(stride_ * dibHeight),
                                          static_cast<DWORD>(dibColours));
    dib_ = AllocateDib(dibHeader, dibColours);
    if (!dib_) {
        CodecMessage("Out of memory!");
        return {};
    }
    StoreU32LE(dib_.data() + 36, static_cast<std::uint32_t>(dibColours)); // biClrImportant

    if (averaging) {
        std::vector<std::uint8_t> table(kBitmapInfoHeaderSize + 4 * colours_, 0);
        if (!FillColourTable(table))
            return {};
        for (std::size_t i = 0; i < colours_; ++i)
            table_.push_back(LoadDibColor(table, i));
    } else if (!FillColourTable(dib_.bytes())) {
        return {};
    }
    if (!Decode()) {
        CodecMessage("Error decoding the PCX-File!");
        return {};
    }
    if (plan_ || averaging) {
        reduce_->reduced = plan_.has_value();
        reduce_->scaled = averaging;
        reduce_->fileWidth = static_cast<int>(width_);
        reduce_->fileHeight = static_cast<int>(height_);
    }
    return std::move(dib_);
}

bool PcxReader::FillColourTable(std::span<std::uint8_t> dib)
{
    if (depth_ == 8) {
        ByteReader in(file_);
        const auto id = file_.size() >= kPcxPaletteTail && in.seek(file_.size() - kPcxPaletteTail) ? in.u8()
                                                                                                   : std::nullopt;
        if (!id || *id != kPcxPaletteId) {
            CodecMessage("Wrong colortable-ID!");
            return false;
        }
        for (std::size_t i = 0; i < 256; ++i) {
            std::array<std::uint8_t, 3> rgb{};
            in.bytes(rgb);
            StoreDibColor(dib, i, RGBQUAD{rgb[2], rgb[1], rgb[0], 0});
        }
        return true;
    }
    if (depth_ == 24)
        return true;
    for (std::size_t i = 0; i < colours_; ++i) {
        const std::uint8_t* rgb = header_.data() + pcx::kColourMap + 3 * i;
        StoreDibColor(dib, i, RGBQUAD{rgb[2], rgb[1], rgb[0], 0});
    }
    if (depth_ == 1) {
        const RGBQUAD a = LoadDibColor(dib, 0);
        const RGBQUAD b = LoadDibColor(dib, 1);
        if (a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue) {
            StoreDibColor(dib, 0, RGBQUAD{0, 0, 0, 0});
            StoreDibColor(dib, 1, RGBQUAD{255, 255, 255, 0});
        }
    }
    if (header_[pcx::kVersion] == 3)
        for (std::size_t i = 0; i < colours_; ++i) {
            const auto& c = kDefaultPalette[i];
            StoreDibColor(dib, i, RGBQUAD{c[2], c[1], c[0], 0});
        }
    return true;
}

bool PcxReader::Decode()
{
    if (depth_ == 4 && planes_ != 4) {
        CodecMessage("Unknown 4-Bit-format of PCX-File");
        return false;
    }
    if (depth_ == 8 && planes_ != 1) {
        CodecMessage("Unknown 8-Bit-format of PCX-File");
        return false;
    }
    if (depth_ == 24 && planes_ != 3) {
        CodecMessage("Unknown 24-Bit-format of PCX-File");
        return false;
    }
    const std::size_t lineBytes = depth_ == 8 || depth_ == 24 ? width_ : (width_ + 7) / 8;
    const std::size_t skip = scr_ || bytesPerLine_ <= lineBytes ? 0 : bytesPerLine_ - lineBytes;

    // Room for height + 32 scan lines, or for every line at the file's own line length.
    const std::size_t rowSize = depth_ == 1   ? width_ / 8 + 8
                                : depth_ == 4 ? width_ / 2 + 8
                                : depth_ == 8 ? width_ + 8
                                              : width_ * 3 + 24;
    // Two bytes of data give at most 63.
    const std::size_t capacity = std::min({std::max((height_ + 32) * rowSize, height_ * planes_ * (lineBytes + skip)),
                                           data_.size() * (kPcxMaxRun / 2 + 1), GlobalBlock::kMaxSize});
    LineBytes in(data_, header_[pcx::kEncoding] != 0, capacity);

    // Scan lines the data do not reach stay zero. A reduced picture takes the kept lines
    // through one row.
    std::uint8_t* pixels = dib_.data() + kBitmapInfoHeaderSize + (factor_ > 1 ? 0 : 4 * colours_);
    std::optional<ReducedRows> reduced;
    std::optional<AveragedRows> averaged;
    std::vector<std::uint8_t> fullRow;
    if (plan_) {
        reduced.emplace(*plan_, static_cast<int>(depth_), pixels, stride_);
        fullRow.resize(DibStride(static_cast<std::uint32_t>(width_), depth_));
    } else if (factor_ > 1) {
        averaged.emplace(static_cast<int>(width_), static_cast<int>(height_), factor_, static_cast<int>(depth_), table_,
                         pixels, stride_);
        fullRow.resize(DibStride(static_cast<std::uint32_t>(width_), depth_));
    }
    std::vector<std::uint8_t> line(lineBytes * planes_);
    for (std::size_t y = 0; y < height_; ++y) {
        for (unsigned p = 0; p < planes_; ++p) {
            if (!in.Read(std::span(line).subspan(p * lineBytes, lineBytes))) {
                if (averaged)
                    averaged->Finish();
                return true;
            }
            // Bytes that end within the padding leave none for the next read.
            in.Skip(skip);
        }
        if (averaged) {
            MakeRow(line, fullRow.data());
            averaged->PutRow(static_cast<std::int64_t>(y), fullRow.data());
        } else if (!reduced) {
            MakeRow(line, pixels + (height_ - 1 - y) * stride_);
        } else if (reduced->Keeps(static_cast<std::int64_t>(y))) {
            std::fill(fullRow.begin(), fullRow.end(), std::uint8_t{0});
            MakeRow(line, fullRow.data());
            reduced->PutRow(static_cast<std::int64_t>(y), fullRow.data());
        }
    }
    if (averaged)
        averaged->Finish();
    return true;
}

void PcxReader::MakeRow(std::span<const std::uint8_t> line, std::uint8_t* row) const
{
    const std::size_t lineBytes = line.size() / planes_;
    switch (depth_) {
    case 1:
    case 8: std::copy(line.begin(), line.end(), row); break;
    case 4:
        for (std::size_t x = 0; x < width_; ++x) {
            std::uint8_t nibble = 0;
            for (unsigned p = 0; p < 4; ++p)
                nibble |= static_cast<std::uint8_t>(((line[p * lineBytes + x / 8] >> (7 - x % 8)) & 1) << p);
            row[x / 2] |= static_cast<std::uint8_t>(x % 2 ? nibble : nibble << 4);
        }
        break;
    default:
        for (std::size_t x = 0; x < width_; ++x) {
            row[3 * x + 2] = line[x];
            row[3 * x + 1] = line[lineBytes + x];
            row[3 * x + 0] = line[2 * lineBytes + x];
        }
        break;
    }
}

} // namespace

GlobalBlock ReadPcxFile(std::string_view path) { return ReadPcxFile(path, nullptr); }

GlobalBlock ReadPcxFile(std::string_view path, ReducedRead* reduce)
{
    const auto file = ReadFileToDecode(path);
    if (!file) {
        CodecMessage("Can't read PCX-File!");
        return {};
    }
    PcxReader reader(file->bytes, reduce);
    return reader.Read();
}
