/*
 * Runs libjpeg's compressor from a cjpeg-style argument vector. ParseSwitches turns the arguments
 * into options, Compress reads the input if needed and drives the library, and CompressAndWrite
 * stores the finished stream in the output file. The stream is gathered in memory through a custom
 * destination manager. Library errors, warnings and refused inputs all end in JumpBack, which
 * shows the message and jumps to the setjmp in Compress, so objects with destructors that must
 * survive a failure belong to Compress's callers.
 */
#include "picture/jpeg_compressor.h"

#include <array>
#include <csetjmp>
#include <memory>
#include <new>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "picture/compressor_input.h"
#include "picture/jpeg_library.h"
#include "picture/jpeg_messages.h"
#include "platform/kernel/file_io.h"
#include "platform/user/dialogs/message_box.h"

namespace {

struct CompressorOptions {
    // ParseSwitches does not hold this to 0..100; jpeg_set_quality brings values outside 1..100 to
    // the nearer end.
    int quality = 75;
    bool grayscale = false;
    bool optimize = false;
    bool progressive = false;
    int smoothing = 0;
    std::string input;
    std::string output;
};

// The library's error manager followed by the place to jump back to.
struct CompressorErrorManager {
    // Must stay the first member: the library knows only a pointer to pub, and JumpBack casts that
    // pointer to the whole structure to reach jump.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void ShowJpegMessage(j_common_ptr cinfo)
{
    // JMSG_LENGTH_MAX is the size format_message expects of its buffer, so a smaller one could be
    // overrun.
    char buffer[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, buffer);
    MessageBox(nullptr, buffer, "Jpeg-Message", MB_TASKMODAL);
}

// The library requires that error_exit does not return. The message is shown before the jump,
// while cinfo still holds its code and parameters.
[[noreturn]] void JumpBack(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(reinterpret_cast<CompressorErrorManager*>(cinfo->err)->jump, 1);
}

// Warnings end the compression as errors do; trace messages are ignored.
void EmitMessage(j_common_ptr cinfo, int level)
{
    // The library passes -1 for a warning about corrupt data and 0 or more for trace output.
    if (level < 0)
        JumpBack(cinfo);
}

// Collects the compressed stream in memory; the caller writes it out after success.
struct MemoryDestination {
    // First member for the same reason as in the error manager: the callbacks cast cinfo->dest
    // back to this structure.
    jpeg_destination_mgr pub;
    std::vector<std::uint8_t>* out;
    std::array<JOCTET, 65536> buffer;
};

// Called by the library from jpeg_start_compress, and by EmptyOutputBuffer to make the whole
// buffer available again.
void InitDestination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<MemoryDestination*>(cinfo->dest);
    dest->pub.next_output_byte = dest->buffer.data();
    dest->pub.free_in_buffer = dest->buffer.size();
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo)
{
    // The library calls this when the buffer is full, so all 65536 bytes are taken and
    // free_in_buffer is not consulted. Returning TRUE lets compression go on; FALSE would suspend
    // it.
    auto* dest = reinterpret_cast<MemoryDestination*>(cinfo->dest);
    try {
        dest->out->insert(dest->out->end(), dest->buffer.begin(), dest->buffer.end());
    } catch (const std::bad_alloc&) {
        ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    }
    InitDestination(cinfo);
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<MemoryDestination*>(cinfo->dest);
    // Only the filled part of the last buffer is added. A stream of 150000 bytes empties two full
    // buffers (131072 bytes) and ends with 46608 bytes free, so 18928 are appended here.
    const std::size_t used = dest->buffer.size() - dest->pub.free_in_buffer;
    try {
        dest->out->insert(dest->out->end(), dest->buffer.begin(),
                          dest->buffer.begin() + static_cast<std::ptrdiff_t>(used));
    } catch (const std::bad_alloc&) {
        ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    }
}

void PrintUsage(const char* program)
{
    std::fprintf(stderr,
                 "usage: %s [switches] inputfile outputfile\n"
                 "Switches:\n"
                 "  -quality N     Compression quality (0..100; 5-95 is useful range)\n"
                 "  -grayscale     Create monochrome JPEG file\n"
                 "  -optimize      Optimize Huffman table (smaller file, but slow compression)\n"
                 "  -progressive   Create progressive JPEG file\n"
                 "  -baseline      Force baseline quantization tables\n"
                 "  -smooth N      Smooth dithered input (N=1..100 is strength)\n"
                 "  -outfile name  Specify name for output file\n",
                 program);
}

// A switch matches its full name or an abbreviation of at least minLength characters.
bool KeyMatches(std::string_view arg, std::string_view keyword, std::size_t minLength)
{
    // The argument must be a prefix of the keyword, in the same case: with a minimum of 2, "gr"
    // matches "grayscale", while "g" and "grayscales" do not.
    return arg.size() >= minLength && arg.size() <= keyword.size() && keyword.substr(0, arg.size()) == arg;
}

std::optional<int> ParseNumber(const char* text)
{
    if (text == nullptr || *text == '\0')
        return std::nullopt;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // The whole text must be a number, so "75x" is refused. Values too large for a long are caught
    // as well, because strtol then returns the limit of the type, which lies outside this range.
    if (*end != '\0' || value < -100000 || value > 100000)
        return std::nullopt;
    return static_cast<int>(value);
}

// The switches and file names of the vector; with inputGiven the input is not named, and the
// only file name (or -outfile) is the output.
std::optional<CompressorOptions> ParseSwitches(int argc, const char* const* argv, bool inputGiven)
{
    CompressorOptions options;
    std::vector<std::string> files;
    std::optional<std::string> outfile;
    bool switchesEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char* raw = argv[i];
        if (raw == nullptr)
            return std::nullopt;
        // After "--" every argument is a file name, even one that begins with '-'.
        if (raw[0] != '-' || switchesEnded) {
            files.emplace_back(raw);
            continue;
        }
        if (std::string_view(raw) == "--") {
            switchesEnded = true;
            continue;
        }
        // A lone "-" leaves an empty text here, which matches no keyword and so fails the whole
        // parse.
        const std::string_view arg(raw + 1);
        if (KeyMatches(arg, "quality", 1)) {
            // The value is always the next argument, even one that begins with '-', and the
            // increment keeps the loop from taking it for a file name.
            const auto n = ++i < argc ? ParseNumber(argv[i]) : std::nullopt;
            if (!n)
                return std::nullopt;
            options.quality = *n;
        } else if (KeyMatches(arg, "grayscale", 2) || KeyMatches(arg, "greyscale", 2)) {
            options.grayscale = true;
        } else if (KeyMatches(arg, "optimize", 1) || KeyMatches(arg, "optimise", 1)) {
            options.optimize = true;
        } else if (KeyMatches(arg, "progressive", 1)) {
            options.progressive = true;
        } else if (KeyMatches(arg, "baseline", 1)) {
            // Baseline tables are always forced (below), so the switch asks for nothing more.
        } else if (KeyMatches(arg, "smooth", 2)) {
            const auto n = ++i < argc ? ParseNumber(argv[i]) : std::nullopt;
            if (!n || *n < 0 || *n > 100)
                return std::nullopt;
            // 0 is accepted too and means no smoothing, the same as leaving the switch out.
            options.smoothing = *n;
        } else if (KeyMatches(arg, "outfile", 4)) {
            // Four characters are needed: "-o" already means optimize, and "-out" matches nothing.
            if (++i >= argc || argv[i] == nullptr)
                return std::nullopt;
            outfile = argv[i];
        } else {
            return std::nullopt;
        }
    }
    if (inputGiven) {
        // Exactly one output name must come from either source; a plain name together with
        // -outfile counts as 2 and is refused.
        if (files.size() + (outfile ? 1 : 0) != 1)
            return std::nullopt;
        options.output = outfile ? *outfile : files[0];
    } else if (outfile && files.size() == 1) {
        options.input = files[0];
        options.output = *outfile;
    } else if (!outfile && files.size() == 2) {
        options.input = files[0];
        options.output = files[1];
    } else {
        return std::nullopt;
    }
    return options;
}

// Everything the jump back may skip is owned by the caller: after a longjmp only
// libjpeg's own frames lie between the jump and this function. Without input the image is
// already read.
int Compress(const CompressorOptions& options, const std::vector<std::uint8_t>* input, CompressorImage& image,
             MemoryDestination& destination)
{
    jpeg_compress_struct cinfo{};
    CompressorErrorManager errors{};
    // The error manager has to be in place before jpeg_create_compress, which can itself report an
    // error.
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = JumpBack;
    errors.pub.output_message = ShowJpegMessage;
    errors.pub.emit_message = EmitMessage;
    errors.pub.addon_message_table = CompressorMessageTable();
    errors.pub.first_addon_message = JMSG_FIRSTADDONCODE;
    errors.pub.last_addon_message = JMSG_LASTADDONCODE;
    // Returns 0 when first passed and 1 when JumpBack arrives. It must come before the first
    // library call that can fail, or the jump would have no valid target.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&cinfo);
        return 0;
    }
    jpeg_create_compress(&cinfo);

    CompressorInputError refusal;
    bool read = true;
    if (input != nullptr) {
        ByteReader reader(*input);
        // The empty input is sorted out first because choosing the reader looks at byte 0.
        read = input->empty() ? (refusal.code = JERR_INPUT_EMPTY, false)
                              : SelectInputReader((*input)[0])(reader, image, refusal);
    }
    if (!read) {
        // A reader's refusal is entered as if the library had raised it, so its text comes from
        // the add-on message table and appears in the same box. error_exit jumps away, so the code
        // below runs only with an image at hand.
        errors.pub.msg_code = refusal.code;
        errors.pub.msg_parm.i[0] = refusal.params[0];
        errors.pub.msg_parm.i[1] = refusal.params[1];
        (*errors.pub.error_exit)(reinterpret_cast<j_common_ptr>(&cinfo));
    }

    // The order matters: jpeg_set_defaults derives the JPEG colour space from in_color_space and
    // resets the quality, so the input description comes before it and the options after it. The
    // progressive script depends on the final colour space and is therefore set up last.
    cinfo.image_width = static_cast<JDIMENSION>(image.width);
    cinfo.image_height = static_cast<JDIMENSION>(image.height);
    cinfo.input_components = image.components;
    cinfo.in_color_space = image.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // Baseline tables keep every quality readable by every decoder.
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    if (options.grayscale)
        jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
    cinfo.optimize_coding = options.optimize ? TRUE : FALSE;
    cinfo.smoothing_factor = options.smoothing;
    if (options.progressive)
        jpeg_simple_progression(&cinfo);

    destination.pub.init_destination = InitDestination;
    destination.pub.empty_output_buffer = EmptyOutputBuffer;
    destination.pub.term_destination = TermDestination;
    cinfo.dest = &destination.pub;
    jpeg_start_compress(&cinfo, TRUE);
    // Rows lie one after another without padding: at width 100 with 3 components a row has 300
    // samples, and row 2 begins at sample 600.
    const std::size_t rowSamples = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.components);
    // jpeg_write_scanlines advances next_scanline itself, which moves both the loop and the row
    // pointer.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = image.samples.data() + cinfo.next_scanline * rowSamples;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Writes what is still pending and calls TermDestination; the output vector is complete only
    // after this.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return 1;
}

} // namespace

namespace {

// Compresses the input (or the image already read) and writes the output file.
int CompressAndWrite(const char* program, const CompressorOptions& options, const std::vector<std::uint8_t>* input,
                     CompressorImage& image)
{
    std::vector<std::uint8_t> output;
    // Held on the heap, as the structure contains the 64 KB buffer.
    auto destination = std::make_unique<MemoryDestination>();
    destination->out = &output;
    if (!Compress(options, input, image, *destination))
        return 0;
    if (!WriteWholeFile(options.output, output)) {
        // Removes whatever a failed write may have left under the output name.
        std::remove(options.output.c_str());
        std::fprintf(stderr, "%s: can't write %s\n", program, options.output.c_str());
        return 0;
    }
    return 1;
}

const char* ProgramName(int argc, const char* const* argv)
{
    return argc > 0 && argv != nullptr && argv[0] != nullptr ? argv[0] : "cjpeg";
}

} // namespace

int RunJpegCompressor(int argc, const char* const* argv)
{
    const char* program = ProgramName(argc, argv);
    const auto options = argv != nullptr ? ParseSwitches(argc, argv, false) : std::nullopt;
    if (!options) {
        PrintUsage(program);
        return 0;
    }
    const auto input = ReadWholeFile(options->input);
    if (!input) {
        std::fprintf(stderr, "%s: can't open %s\n", program, options->input.c_str());
        return 0;
    }
    CompressorImage image;
    // The image is still empty here; Compress fills it from the input bytes.
    return CompressAndWrite(program, *options, &*input, image);
}

int RunJpegCompressorOn(CompressorImage& image, int argc, const char* const* argv)
{
    const char* program = ProgramName(argc, argv);
    const auto options = argv != nullptr ? ParseSwitches(argc, argv, true) : std::nullopt;
    if (!options) {
        PrintUsage(program);
        return 0;
    }
    // The null input tells Compress to skip the readers and use the image as given.
    return CompressAndWrite(program, *options, nullptr, image);
}
