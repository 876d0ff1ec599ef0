// Every row of the format table, asked of each place that chooses by a file's format: the
// thumbnail picture's type and thread, the dispatcher's reader and writer, the export
// command's options dialog and the JPEG compressor's checks of target and source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "app/export_command.h"
#include "codecs/gif_codec.h"
#include "codecs/pcx_codec.h"
#include "codecs/tiff_writer.h"
#include "mosaic/thumbnail_picture.h"
#include "picture/export_options.h"
#include "picture/format_picture.h"
#include "picture/formats.h"
#include "picture/jpeg_picture.h"
#include "platform/kernel/file_io.h"
#include "platform/kernel/paths.h"
#include "platform/user/dialogs/message_box.h"
#include "tests/picture/bmp_builder.h"
#include "tests/support/scratch_dir.h"

namespace {

std::string Lower(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// ".JPEG" → ".JpEg": a form neither all upper nor all lower case.
std::string Mixed(std::string_view s)
{
    std::string out(s);
    for (std::size_t i = 0; i < out.size(); ++i)
        if (i % 2 == 0)
            out[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[i])));
    return out;
}

std::vector<std::string> FormsOf(std::string_view extension)
{
    return {std::string(extension), Lower(extension), Mixed(extension)};
}

std::vector<std::uint8_t> SmallBmp()
{
    return testing_bmp::MakeBmp({.width = 24, .height = 10, .bitCount = 24, .pixel = [](int x, int y) {
                                     return std::uint32_t(0x102030 * ((x + y) % 5));
                                 }});
}

std::unique_ptr<CTambFmt2Bmp> Open(const std::string& path)
{
    return std::make_unique<CTambFmt2Bmp>(nullptr, nullptr, path.c_str(), SRCCOPY, 0, 0);
}

// Counts the message boxes shown and answers them.
struct MessageCount {
    int shown = 0;
    ScopedMessageBoxHandler handler{[this](const MessageBoxRequest&) {
        ++shown;
        return IDOK;
    }};
};

TEST(FormatTable, RowsAreWellFormed)
{
    ASSERT_FALSE(PictureFormats().empty());
    for (const PictureFormat& row : PictureFormats()) {
        SCOPED_TRACE(std::string(row.name));
        EXPECT_FALSE(row.extensions.empty());
        EXPECT_EQ(FormatNamed(row.name), &row);
        for (std::string_view e : row.extensions) {
            EXPECT_EQ(e.front(), '.') << e;
            EXPECT_EQ(FormatOfExtension(e), &row) << e << " belongs to two rows";
        }
        EXPECT_EQ(row.writer == Writer::kPackedDib, row.write != nullptr);
        if (row.writer == Writer::kNone) {
            EXPECT_EQ(row.options, nullptr);
        }
    }
}

TEST(FormatTable, ThumbnailPictureTypesAndThreadsFollowTheRows)
{
    for (const PictureFormat& row : PictureFormats()) {
        for (std::string_view e : row.extensions) {
            for (const std::string& form : FormsOf(e)) {
                const std::string path = "/some/dir/photo" + form;
                EXPECT_EQ(PictureTypeOf(path), row.type) << path;
                EXPECT_EQ(MakesWithoutWindow(PictureTypeOf(path)), row.onWorkerThread) << path;
            }
        }
    }
    EXPECT_EQ(PictureTypeOf("/some/dir/notes.txt"), PictureType::kOther);
    EXPECT_EQ(PictureTypeOf("/some/dir.jpg/noextension"), PictureType::kOther);
}

TEST(FormatTable, ExportCommandRunsTheOptionsDialogOfTheRow)
{
    for (const PictureFormat& row : PictureFormats()) {
        for (std::string_view e : row.extensions) {
            for (const std::string& form : FormsOf(e))
                EXPECT_EQ(ExportOptionsDialogFor(form), row.writer == Writer::kNone ? nullptr : row.options) << form;
        }
    }
    EXPECT_EQ(ExportOptionsDialogFor(".xyz"), nullptr);
    EXPECT_EQ(ExportOptionsDialogFor(""), nullptr);
}

// A file of one of the row's extensions below dir (the first found), or "".
std::string FileWithExtension(const PictureFormat& row, const std::string& dir)
{
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (error)
            break;
        if (!it->is_regular_file())
            continue;
        for (std::string_view e : row.extensions)
            if (EqualsIgnoringCase(it->path().extension().string(), e))
                return it->path().string();
    }
    return "";
}

// The dispatcher writes each writable row and reads back what it wrote; the rows it cannot
// write are read from a file of theirs: the bundled sample of the extension, else a BMP file
// under the row's name for the rows that read BMP files, else a test file of the extension.
TEST(FormatTable, DispatcherReadsAndWritesEachRow)
{
    ScratchDir dir;
    const std::string sampleDir = std::string(VELLUMI_BINARY_DIR) + "/share/vellumi";
    WriteWholeFile(dir / "source.bmp", SmallBmp());
    const auto source = Open(dir / "source.bmp");
    ASSERT_EQ(source->valid, 1);
    MessageCount messages;
    ExportOptions options; // as the export dialogs open
    options.jpeg.quality = 90;

    for (const PictureFormat& row : PictureFormats()) {
        SCOPED_TRACE(std::string(row.name));
        const bool readable = row.read != nullptr || row.type == PictureType::kJpeg || row.type == PictureType::kQlb ||
                              row.type == PictureType::kIcon;
        const std::string target = dir / ("written" + Lower(row.extensions.front()));
        const int saved = source->Save(target.c_str(), options);
        // Photo CD has a writer that never writes.
        const bool writes = row.writer != Writer::kNone && row.name != "Photo CD";
        EXPECT_EQ(saved, writes ? 1 : 6);
        std::string file = target;
        if (!writes) {
            std::filesystem::remove(target);
            file.clear();
            file = FileWithExtension(row, sampleDir);
            if (file.empty())
                file = FileWithExtension(row, std::string(VELLUMI_SOURCE_DIR) + "/tests");
            if (file.empty() && row.read != nullptr && row.signature == nullptr) {
                file = dir / ("bmp-bytes" + Lower(row.extensions.front()));
                WriteWholeFile(file, SmallBmp());
            }
        }
        ASSERT_FALSE(file.empty()) << "no file of this row to read: give it a sample or a test file";
        // A file of the row carries the row's signature and is read as the row.
        if (row.signature != nullptr) {
            EXPECT_TRUE(row.signature(ReadFileHead(file))) << file;
            EXPECT_EQ(FormatToRead(file), &row) << file;
        }
        const auto read = Open(file);
        EXPECT_EQ(read->valid, readable ? 1 : 0) << file;
        if (writes && readable) {
            EXPECT_EQ(read->width, 24) << file;
            EXPECT_EQ(read->height, 10) << file;
        }
    }
    EXPECT_EQ(messages.shown, 0);
}

// The JPEG compressor writes only to the JPEG row's extensions; a source of any row's
// extension converts (from its file for the BMP and GIF rows, else from its picture).
TEST(FormatTable, JpegCompressorChecksTargetAndSourceByTheRows)
{
    ScratchDir dir;
    WriteWholeFile(dir / "source.bmp", SmallBmp());
    const int quality = 80;
    ASSERT_NE(FormatNamed("BMP"), nullptr);
    ASSERT_NE(FormatNamed("GIF"), nullptr);
    for (const PictureFormat& row : PictureFormats()) {
        SCOPED_TRACE(std::string(row.name));
        // The target's extension.
        {
            const auto picture = Open(dir / "source.bmp");
            ASSERT_EQ(picture->valid, 1);
            const std::string target = dir / ("target" + Mixed(row.extensions.back()));
            MessageCount messages;
            EXPECT_EQ(picture->CJpegGroup2Bmp::Save(target.c_str(), quality),
                      row.writer == Writer::kJpegCompressor ? 1 : 6);
            EXPECT_EQ(messages.shown, 0);
        }
        // The source's extension: the same BMP bytes under the row's name.
        {
            const auto picture = Open(dir / "source.bmp");
            const std::string named = dir / ("named" + Mixed(row.extensions.front()));
            std::filesystem::copy_file(dir / "source.bmp", named, std::filesystem::copy_options::overwrite_existing);
            picture->fileName.Assign(named);
            MessageCount messages;
            EXPECT_EQ(picture->CJpegGroup2Bmp::Save((dir / "out.jpg").c_str(), quality), 1);
            EXPECT_EQ(messages.shown, 0);
        }
    }
}

} // namespace
