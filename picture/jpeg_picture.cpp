#include "picture/jpeg_picture.h"

#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <sys/stat.h>
#include <unistd.h>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "codecs/colour_profile.h"
#include "dib/claim_check.h"
#include "dib/dib_header.h"
#include "dib/packed_dib.h"
#include "picture/compressor_input.h"
#include "picture/export_options.h"
#include "picture/formats.h"
#include "picture/jpeg_icc_profile.h"
#include "picture/jpeg_compressor.h"
#include "picture/jpeg_library.h"
#include "platform/user/dialogs/message_box.h"
#include "platform/kernel/decode_budget.h"
#include "platform/kernel/file_io.h"
#include "platform/kernel/paths.h"

namespace {

// The library's error manager followed by the place to jump back to.
struct DecoderErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void JumpBack(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(reinterpret_cast<DecoderErrorManager*>(cinfo->err)->jump, 1);
}

// A progressive file may repeat its scans without end, each one a full pass over the
// coefficients: beyond this many the file is taken as damaged, as browsers do.
constexpr int kMaxScans = 1000;

// The library's progress monitor, called while it reads the input: it ends the load through
// the error exit once the file holds more scans than any real picture needs.
void LimitScans(j_common_ptr cinfo)
{
    if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
        cinfo->err->msg_code = JERR_BAD_PROGRESSION;
        (*cinfo->err->error_exit)(cinfo);
    }
}

// What the library holds for a file of several scans: the coefficients of the whole picture,
// a block of 64 two-byte values per 8 x 8 pixels of each component, whatever the scale the
// picture is decoded at. A file of one scan is decoded a band at a time.
std::uint64_t CoefficientBytes(jpeg_decompress_struct& cinfo)
{
    if (!jpeg_has_multiple_scans(&cinfo))
        return 0;
    auto roundUp = [](std::uint64_t n, std::uint64_t step) { return step ? (n + step - 1) / step * step : n; };
    std::uint64_t bytes = 0;
    for (int c = 0; c < cinfo.num_components; ++c) {
        const jpeg_component_info& component = cinfo.comp_info[c];
        bytes += roundUp(component.width_in_blocks, static_cast<std::uint64_t>(component.h_samp_factor)) *
                 roundUp(component.height_in_blocks, static_cast<std::uint64_t>(component.v_samp_factor)) *
                 sizeof(JBLOCK);
    }
    return bytes;
}

// Decoding messages reach no one: an unreadable picture is simply not shown.
void DiscardMessage(j_common_ptr) {}

// CMYK samples to RGB. Files with an Adobe marker store the inks inverted, as Photoshop
// writes them; the others plainly.
void CmykToRgb(const JSAMPLE* cmyk, std::uint8_t rgb[3], bool inverted)
{
    const int k = inverted ? cmyk[3] : 255 - cmyk[3];
    for (int i = 0; i < 3; ++i) {
        const int ink = inverted ? cmyk[i] : 255 - cmyk[i];
        rgb[i] = static_cast<std::uint8_t>((ink * k + 127) / 255);
    }
}

std::uint64_t FileSizeOf(std::FILE* file)
{
    struct stat info {};
    return ::fstat(::fileno(file), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

// Whether the decoded picture fits in a DIB and the file could hold it: a Huffman-coded
// scan spends at least one bit on the DC coefficient of every block of every component.
// (Arithmetic coding can spend less; the library's memory limit bounds those files.)
bool PictureFitsFile(const jpeg_decompress_struct& cinfo, std::uint64_t fileBytes)
{
    if (cinfo.output_width == 0 || cinfo.output_height == 0 || cinfo.output_width > INT16_MAX ||
        cinfo.output_height > INT16_MAX)
        return false;
    const int depth = cinfo.out_color_space == JCS_GRAYSCALE ? 8 : 24;
    const auto pictureBytes = DibImageSize(static_cast<LONG>(cinfo.output_width),
                                           static_cast<LONG>(cinfo.output_height), static_cast<WORD>(depth));
    if (!pictureBytes)
        return false;
    // Whether the file could fill the picture is judged at its full size, so that a thumbnail
    // decoded at a smaller scale gets the same answer as the full-size view and the export.
    const std::uint64_t fullBytes = std::uint64_t{cinfo.image_width} * cinfo.image_height * (depth / 8);
    if (cinfo.arith_code || fullBytes <= kUncheckedPictureBytes)
        return true;
    std::uint64_t blocks = 0;
    for (int i = 0; i < cinfo.num_components; ++i)
        blocks += std::uint64_t{cinfo.comp_info[i].width_in_blocks} * cinfo.comp_info[i].height_in_blocks;
    return fileBytes * 8 >= blocks;
}

} // namespace

int JpegThumbnailScale(std::int64_t width, std::int64_t height, int boxCx, int boxCy)
{
    for (int m : {1, 2, 4}) {
        const std::int64_t scaledCx = (width * m + 7) / 8;
        const std::int64_t scaledCy = (height * m + 7) / 8;
        if (scaledCx > boxCx && scaledCy > boxCy)
            return m;
    }
    return 8;
}

int JpegViewScale(std::int64_t width, std::int64_t height, double scale)
{
    if (!(scale < 1.0))
        return 8;
    // A hair below the exact product, so that 1/4 of a multiple of 4 asks for 1/4 itself.
    const auto shown = [scale](std::int64_t side) {
        return static_cast<std::int64_t>(std::ceil(static_cast<double>(side) * scale - 1e-6));
    };
    for (int m : {1, 2, 4}) {
        if ((width * m + 7) / 8 >= shown(width) && (height * m + 7) / 8 >= shown(height))
            return m;
    }
    return 8;
}

bool HasExtension(std::string_view path, std::initializer_list<std::string_view> extensions)
{
    std::string ext;
    _splitpath(path, nullptr, nullptr, nullptr, &ext);
    for (std::string_view e : extensions)
        if (EqualsIgnoringCase(ext, e))
            return true;
    return false;
}

CJpegGroup2Bmp::CJpegGroup2Bmp()
{
    CJpegGroup2Bmp::InitMembers();
    CJpegGroup2Bmp::SetClassInfo();
    decompressor = std::make_unique<jpeg_decompress_struct>();
}

CJpegGroup2Bmp::CJpegGroup2Bmp(HWND window, HINSTANCE instance, const char* path, DWORD rop) : CJpegGroup2Bmp()
{
    hwnd = window;
    hInstance = instance;
    fileName.Assign(path);
    rasterOp = rop;
    valid = static_cast<std::int16_t>(CJpegGroup2Bmp::Load());
}

CJpegGroup2Bmp::~CJpegGroup2Bmp() = default;

std::int32_t CJpegGroup2Bmp::SetClassInfo() { return AssignClassInfo("CJpegGroup2Bmp"); }

std::unique_ptr<MObject> CJpegGroup2Bmp::Clone() const
{
    return std::unique_ptr<MObject>(new (std::nothrow) CJpegGroup2Bmp());
}

void CJpegGroup2Bmp::InitMembers()
{
    CQuillonBitmap::InitMembers();
    decompressor.reset();
    scaleBoxCx = scaleBoxCy = 0;
    shownScaleFor = nullptr;
    fileWidth = fileHeight = 0;
}

int CJpegGroup2Bmp::Load()
{
    ReleaseImage();
    // The derived classes' InitMembers run after this class's constructor has made it.
    if (!decompressor)
        decompressor.reset(new (std::nothrow) jpeg_decompress_struct());
    if (!decompressor)
        return 0;
    // 1. The file as a byte stream (an ordinary file only: a FIFO would never end).
    const int fd = OpenOrdinaryFileForReading(fileName.View());
    std::FILE* file = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
    if (!file) {
        if (fd >= 0)
            ::close(fd);
        return 0;
    }
    valid = 1;
    const bool decoded = Decode(file);
    std::fclose(file);
    if (!decoded) {
        ReleaseImage();
        return 0;
    }
    return 1;
}

int CJpegGroup2Bmp::LoadFromBytes(std::span<const std::uint8_t> bytes)
{
    ReleaseImage();
    if (!decompressor)
        decompressor.reset(new (std::nothrow) jpeg_decompress_struct());
    if (!decompressor || bytes.empty())
        return 0;
    valid = 1;
    if (!Decode(nullptr, bytes)) {
        ReleaseImage();
        return 0;
    }
    return 1;
}

// Everything the jump back may skip belongs to the caller or to the library: between
// setjmp and the library's error_exit only libjpeg's frames lie.
bool CJpegGroup2Bmp::Decode(std::FILE* file, std::span<const std::uint8_t> memory)
{
    jpeg_decompress_struct& cinfo = *decompressor;
    cinfo = {};
    // 2. The error manager with its jump back.
    DecoderErrorManager errors{};
    jpeg_progress_mgr progress{};
    progress.progress_monitor = LimitScans;
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = JumpBack;
    errors.pub.output_message = DiscardMessage;
    // The embedded colour profile and its conversion live outside the jump's reach.
    std::vector<std::uint8_t> profile;
    SrgbConversion inkProfile;
    std::optional<DecodeBudget::Held> coefficients;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // 3. Header and start with the library's defaults: at full size, or for a thumbnail at
    // the DCT scale that still leaves more pixels than the thumbnail keeps.
    jpeg_create_decompress(&cinfo);
    cinfo.progress = &progress;
    // No JPEG makes the library hold more than a picture may take; beyond it the library's
    // out-of-memory error ends the load like any other.
    cinfo.mem->max_memory_to_use = static_cast<long>(kMaxDibImageSize);
    if (file)
        jpeg_stdio_src(&cinfo, file);
    else
        jpeg_mem_src(&cinfo, memory.data(), static_cast<unsigned long>(memory.size()));
    KeepJpegIccMarkers(cinfo);
    jpeg_read_header(&cinfo, TRUE);
    profile = JpegIccProfile(cinfo);
    fileWidth = static_cast<std::int32_t>(cinfo.image_width);
    fileHeight = static_cast<std::int32_t>(cinfo.image_height);
    if (scaleBoxCx > 0 && scaleBoxCy > 0) {
        cinfo.scale_num =
            static_cast<unsigned>(JpegThumbnailScale(cinfo.image_width, cinfo.image_height, scaleBoxCx, scaleBoxCy));
        cinfo.scale_denom = 8;
    } else if (shownScaleFor) {
        cinfo.scale_num = static_cast<unsigned>(
            JpegViewScale(cinfo.image_width, cinfo.image_height, shownScaleFor(cinfo.image_width, cinfo.image_height)));
        cinfo.scale_denom = 8;
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    if (cmyk)
        cinfo.out_color_space = JCS_CMYK;
    // Colour comes as the library's RGB with its samples in DIB order (blue, green, red), so
    // that rows are decoded straight into the picture.
    else if (cinfo.out_color_space == JCS_RGB)
        cinfo.out_color_space = JCS_EXT_BGR;
    // A picture too large for a DIB, or larger than the file's data could fill, is refused
    // before the library allocates its buffers for it.
    jpeg_calc_output_dimensions(&cinfo);
    if (!PictureFitsFile(cinfo, file ? FileSizeOf(file) : memory.size())) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // Counted in the process's budget before the library allocates them, until it is done.
    if (const std::uint64_t bytes = CoefficientBytes(cinfo); bytes >= DecodeBudget::kCountedBytes)
        coefficients.emplace(bytes);
    jpeg_start_decompress(&cinfo);

    // 4. The picture: grey at 8 bits with a grey table, colour at 24 bits.
    const bool grey = cinfo.out_color_space == JCS_GRAYSCALE && cinfo.output_components == 1;
    const bool rgb = cinfo.out_color_space == JCS_EXT_BGR && cinfo.output_components == 3;
    const bool fourInks = cmyk && cinfo.output_components == 4;
    if ((!grey && !rgb && !fourInks) || cinfo.output_width > INT16_MAX || cinfo.output_height > INT16_MAX ||
        !CreateBlankOfAnyWidth(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height),
                               grey ? 8 : 24, false)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    if (grey) {
        StoreU32LE(info + 32, 256); // biClrUsed
        for (std::size_t i = 0; i < 256; ++i) {
            const auto v = static_cast<BYTE>(i);
            StoreDibColor({info, infoBytes}, i, RGBQUAD{v, v, v, 0});
        }
    }

    // 5. Row stride; four-ink files need a row of their own samples.
    DWORD stride = 0;
    const DWORD imageSize = ImageSizeFor(width, height, &stride);
    JSAMPARRAY inks = nullptr;
    if (fourInks)
        inks = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                          cinfo.output_width * static_cast<JDIMENSION>(cinfo.output_components), 1);
    const bool inverted = cinfo.saw_Adobe_marker != 0;
    // Inks with a profile go through it (a YCCK file's inks come out of the library in the
    // same inverted form as Adobe's CMYK); without one they are plainly inverted.
    if (fourInks)
        inkProfile = SrgbConversion::From(profile, inverted ? ProfileSamples::kInvertedCmyk : ProfileSamples::kCmyk);

    // 6. Scanlines top down into the bottom-up rows: the first scanline is the top row.
    const std::size_t rowWidth = cinfo.output_width;
    while (cinfo.output_scanline < cinfo.output_height) {
        std::uint8_t* destination = bits + imageSize - (std::size_t{cinfo.output_scanline} + 1) * stride;
        if (!fourInks) {
            JSAMPROW target = destination;
            jpeg_read_scanlines(&cinfo, &target, 1);
            continue;
        }
        jpeg_read_scanlines(&cinfo, inks, 1);
        const JSAMPLE* source = inks[0];
        if (inkProfile) {
            inkProfile.ToBgr(source, destination, rowWidth);
            continue;
        }
        for (std::size_t x = 0; x < rowWidth; ++x) {
            std::uint8_t c[3];
            CmykToRgb(source + 4 * x, c, inverted);
            destination[3 * x] = c[2];
            destination[3 * x + 1] = c[1];
            destination[3 * x + 2] = c[0];
        }
    }

    // Colour and grey pictures with a profile are shown in sRGB.
    if (!fourInks)
        ConvertDibToSrgb({info, infoBytes}, profile);

    // 7. Device bitmap (unless deferred), then the library is done.
    CreateDdb(OffBits());
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

int CJpegGroup2Bmp::Save(const char* target) { return Save(target, JpegExportSettings{}.quality); }

int CJpegGroup2Bmp::Save(const char* target, int quality)
{
    // 1, 2. Only a loaded picture, and only to a .JPG target.
    const PictureFormat* targetFormat = target ? FormatOfPath(target) : nullptr;
    if (!valid || !targetFormat || targetFormat->writer != Writer::kJpegCompressor)
        return 6;
    // 4. A BMP or GIF source the compressor reads is converted from its file; any other
    // picture (another format, or a BMP or GIF only this program reads) from its image in
    // memory. Only a picture that has neither cannot be converted.
    CompressorImage source;
    const PictureFormat* sourceFormat = FormatOfPath(fileName.View());
    const bool compressorReads = sourceFormat &&
                                 (sourceFormat == FormatNamed("BMP") || sourceFormat == FormatNamed("GIF"));
    const bool fromFile = compressorReads && ReadCompressorInputFile(fileName.View(), source);
    const auto fileImage = image.bytes();
    if (!fromFile && (fileImage.size() <= kBitmapFileHeaderSize ||
                      !ReadDibInput(fileImage.subspan(kBitmapFileHeaderSize), source))) {
        std::string text = "<";
        text.append(fileName.View()).append(">\ncannot be read.");
        MessageBox(nullptr, text, "JPG-Conversion", MB_TASKMODAL | MB_ICONERROR);
        return 6;
    }
    // 5, 6. Run the compressor; its failure is the export failure.
    return WriteJpegFile(source, target, quality);
}

int WriteJpegFile(CompressorImage& source, const char* target, int quality)
{
    // 3. The argument vector of the front end; its input is already read.
    const std::string qualityText = std::to_string(quality);
    // The name follows "--", so that no file name can be taken for a switch.
    const char* argv[] = {"cjpeg", "-quality", qualityText.c_str(), "--", target};
    return RunJpegCompressorOn(source, 5, argv) ? 1 : 6;
}
