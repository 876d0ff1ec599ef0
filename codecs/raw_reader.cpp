// ReadRawFile: libraw identifies the camera from the file; its preview is taken as the
// library unpacks it, and only a file without one has its raw data unpacked and developed.
#include <memory>
#include <new>

#include <libraw/libraw.h>

#include "codecs/raw_codec.h"
#include "codecs/rgb_dib.h"
#include "platform/kernel/file_io.h"

namespace {

// The file as libraw reads it, counting the bytes its decoders take.
class CountingStream : public LibRaw_buffer_datastream {
public:
    CountingStream(std::span<const std::uint8_t> bytes)
        // libraw reads the buffer without changing it.
        : LibRaw_buffer_datastream(const_cast<std::uint8_t*>(bytes.data()), bytes.size())
    {
    }
    int read(void* to, size_t size, size_t count) override
    {
        const int items = LibRaw_buffer_datastream::read(to, size, count);
        if (items > 0)
            taken += static_cast<std::size_t>(items) * size;
        return items;
    }
    int get_char() override
    {
        const int c = LibRaw_buffer_datastream::get_char();
        if (c >= 0)
            ++taken;
        return c;
    }
    // The decoders that read the buffer themselves are counted as taking all of it.
    int jpeg_src(void* decompressor) override
    {
        taken += static_cast<std::size_t>(size());
        return LibRaw_buffer_datastream::jpeg_src(decompressor);
    }
    void* make_jas_stream() override
    {
        taken += static_cast<std::size_t>(size());
        return LibRaw_buffer_datastream::make_jas_stream();
    }

    std::size_t taken = 0;
};

// A raw decoder takes at least half a bit a photosite from the file. One that took less
// found no data where the camera's format puts it (a file of another camera than it
// claims, or cut short) and left libraw's raw buffer as it was allocated, unwritten.
bool DecoderTookItsData(std::size_t taken, const libraw_image_sizes_t& sizes)
{
    return std::uint64_t{taken} * 16 >= std::uint64_t{sizes.raw_width} * sizes.raw_height;
}

// libraw may hold the raw data and its working copy; the budget of one picture is 1 GiB.
constexpr unsigned kRawMemoryMegabytes = 1024;

struct ProcessedImageFree {
    void operator()(libraw_processed_image_t* image) const { LibRaw::dcraw_clear_mem(image); }
};
using ProcessedImage = std::unique_ptr<libraw_processed_image_t, ProcessedImageFree>;

// A processed 8-bit RGB image (top row first) as a DIB turned by `orientation`.
GlobalBlock DibOf(const libraw_processed_image_t& image, int orientation)
{
    if (image.type != LIBRAW_IMAGE_BITMAP || image.colors != 3 || image.bits != 8 ||
        std::uint64_t{image.width} * image.height * 3 > image.data_size)
        return {};
    RgbSamples samples;
    samples.pixels = image.data;
    samples.stride = std::size_t{image.width} * 3;
    samples.orientation = orientation;
    return RgbDibFromSamples(image.width, image.height, samples);
}

RawPicture Preview(LibRaw& raw, std::size_t fileSize)
{
    const libraw_thumbnail_t& thumbnail = raw.imgdata.thumbnail;
    // A preview is a part of the file: one claiming more is damaged.
    if (thumbnail.tlength == 0 || thumbnail.tlength > fileSize)
        return {};
    if (thumbnail.tformat == LIBRAW_THUMBNAIL_BITMAP && !RgbDibFits(thumbnail.twidth, thumbnail.theight))
        return {};
    if (raw.unpack_thumb() != LIBRAW_SUCCESS)
        return {};
    RawPicture picture;
    picture.orientation = OrientationOfRawFlip(raw.imgdata.sizes.flip);
    // A JPEG preview as the camera stored it (libraw's copy would add an EXIF block).
    if (thumbnail.tformat == LIBRAW_THUMBNAIL_JPEG) {
        if (!thumbnail.thumb || thumbnail.tlength < 4 || thumbnail.tlength > fileSize)
            return {};
        const auto* jpeg = reinterpret_cast<const std::uint8_t*>(thumbnail.thumb);
        picture.jpeg.assign(jpeg, jpeg + thumbnail.tlength);
        return picture;
    }
    int error = 0;
    const ProcessedImage image(raw.dcraw_make_mem_thumb(&error));
    if (!image || error != LIBRAW_SUCCESS)
        return {};
    picture.dib = DibOf(*image, picture.orientation);
    picture.orientation = 1;
    return picture;
}

RawPicture Development(LibRaw& raw, CountingStream& stream, const bool& dataError)
{
    const libraw_image_sizes_t& sizes = raw.imgdata.sizes;
    // The raw data (16 bits a photosite) and the picture developed from it, before libraw
    // allocates either.
    if (std::uint64_t{sizes.raw_width} * sizes.raw_height * 2 > GlobalBlock::kMaxSize ||
        !RgbDibFits(sizes.width, sizes.height))
        return {};
    stream.taken = 0;
    if (raw.unpack() != LIBRAW_SUCCESS || dataError || !DecoderTookItsData(stream.taken, sizes) ||
        raw.dcraw_process() != LIBRAW_SUCCESS || dataError)
        return {};
    int error = 0;
    const ProcessedImage image(raw.dcraw_make_mem_image(&error));
    if (!image || error != LIBRAW_SUCCESS)
        return {};
    // libraw has turned the development upright already.
    RawPicture picture;
    picture.dib = DibOf(*image, 1);
    return picture;
}

// libraw reports damaged data here (and by default prints it): the load fails instead.
void NoteDataError(void* flag, const char*, const int) { *static_cast<bool*>(flag) = true; }

} // namespace

int OrientationOfRawFlip(int flip)
{
    constexpr int kOrientations[8] = {1, 2, 4, 3, 5, 8, 6, 7};
    return flip >= 0 && flip < 8 ? kOrientations[flip] : 1;
}

RawPicture ReadRawFromBytes(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 16)
        return {};
    CountingStream stream(bytes);
    // The library's state is large; it lives on the heap, one per read, as libraw_r wants.
    const auto raw = std::unique_ptr<LibRaw>(new (std::nothrow) LibRaw(LIBRAW_OPTIONS_NONE));
    if (!raw)
        return {};
    raw->imgdata.params.max_raw_memory_mb = kRawMemoryMegabytes;
    raw->imgdata.params.half_size = 1;
    raw->imgdata.params.use_camera_wb = 1;
    raw->imgdata.params.output_bps = 8;
    bool dataError = false;
    raw->set_dataerror_handler(NoteDataError, &dataError);
    if (raw->open_datastream(&stream) != LIBRAW_SUCCESS)
        return {};
    RawPicture preview = Preview(*raw, bytes.size());
    if (preview)
        return preview;
    return Development(*raw, stream, dataError);
}

RawPicture ReadRawFile(std::string_view path)
{
    const auto file = ReadFileToDecode(path);
    if (!file)
        return {};
    return ReadRawFromBytes(file->bytes);
}
