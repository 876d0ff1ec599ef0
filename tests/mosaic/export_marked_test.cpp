// The export of the marked pictures and the current one of a mosaic.
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "codecs/photo_cd.h"
#include "mosaic/export_marked.h"
#include "codecs/tiff_writer.h"
#include "picture/export_options.h"
#include "picture/format_picture.h"
#include "picture/jpeg_picture.h"
#include "platform/user/cursor.h"
#include "platform/user/dialogs/dialog.h"
#include "platform/user/dialogs/dialog_script.h"
#include "platform/user/dialogs/message_box.h"
#include "resources/codec_dialogs.h"
#include "tests/mosaic/mosaic_fixture.h"
#include "tests/picture/jpeg_test_support.h"

using testing_mosaic::MosaicTest;

namespace {

// Runs ExportMarked on a mosaic of files in a scratch directory and checks its return value, the
// files written, the progress figures and the boxes shown. A test puts any special source in
// place, lets Fill create the rest and load them, sets marks and the current item, then exports
// into out. The return value is 1 when the run reached its end, even if some pictures failed or
// could not be read, and 0 when No stopped it. Handlers for message boxes and dialogs must be in
// scope before the export call, since they answer while it runs.
class ExportMarkedTest : public MosaicTest {
protected:
    // Pictures in name order (thumbnails are not needed for the export).
    void Fill(const std::vector<std::string>& names)
    {
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string path = scratch / names[i];
            // A file that is already there is kept, so a test can place an icon or a PNG under a
            // name before calling Fill. A missing one becomes a 16 x 12 bitmap whatever its
            // extension says.
            if (!std::filesystem::exists(path))
                testing_mosaic::WriteBmp(path, 16, 12);
            // Each file is appended at the current count, so an item's index equals its position
            // in names, which the SetCurrent and MarkItem calls of the tests rely on. The two
            // flags are true for the first and for the last file; with a single name both are true
            // at once.
            mosaic->LoadFiles(path, mosaic->GetCount(), i == 0, i + 1 == names.size());
        }
        mosaic->Refresh();
        // Written iterates over this directory and would throw if it did not exist.
        std::filesystem::create_directories(out);
    }

    // Returns every name in out, so comparing it with the expected set also catches leftover
    // files, not just absent targets. The set makes the order of the directory listing irrelevant.
    std::set<std::string> Written() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(out))
            names.insert(entry.path().filename().string());
        return names;
    }

    // The base class member scratch is constructed before this one, so it can be used in the
    // initializer.
    std::string out = scratch / "out";
    ExportOptions options; // as the export dialogs open
    std::vector<int> progress;
    // Passed to ExportMarked as its progress callback. Each test gets a new fixture object, so
    // progress starts empty.
    std::function<void(int)> record = [this](int p) { progress.push_back(p); };
};

} // namespace

// The current picture is exported although nothing is marked. There are no marks to divide 100 by,
// and the single report is 0.
TEST_F(ExportMarkedTest, WithoutMarksOnlyTheCurrentPictureIsExported)
{
    Fill({"a.bmp", "b.bmp", "c.bmp"});
    mosaic->SetCurrent(1);
    EXPECT_EQ(ExportMarked(*mosaic, out, ".pcx", options, record), 1);
    EXPECT_EQ(Written(), (std::set<std::string>{"b.pcx"}));
    EXPECT_EQ(progress, std::vector<int>{0});
}

// The step is 100 divided by the number of marks, not by the number of files. With three marks and
// an unmarked current picture the four reports are 33.3, 66.7, 100 and 133.3, cut to whole
// numbers, so the last one passes 100.
TEST_F(ExportMarkedTest, ThreeMarksAndTheCurrentOneGiveFourFiles)
{
    Fill({"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp"});
    mosaic->SetCurrent(4);
    for (int i : {0, 1, 3})
        mosaic->MarkItem(i);
    // Compared again after the export: a cursor changed during the run has to be put back.
    const HCURSOR before = GetCursor();
    EXPECT_EQ(ExportMarked(*mosaic, out, ".pcx", options, record), 1);
    EXPECT_EQ(Written(), (std::set<std::string>{"a.pcx", "b.pcx", "d.pcx", "e.pcx"}));
    EXPECT_EQ(progress, (std::vector<int>{33, 66, 100, 133}));
    EXPECT_EQ(GetCursor(), before);
    // The marks and the current item are as they were.
    EXPECT_EQ(mosaic->GetMarkedCount(), 3);
    EXPECT_EQ(mosaic->GetCurrent(), 4);
}

// The unmarked current picture a.bmp is exported along with the two marked ones. a.pcx is written,
// b.ico fails, and No ends the run before c.bmp is tried, which is why the result is 0 and only
// a.pcx exists.
TEST_F(ExportMarkedTest, TheQuestionAfterAFailureAndNoKeepsWhatWasWritten)
{
    // An icon source fails for every target but JPEG.
    std::filesystem::copy_file(std::string(VELLUMI_BINARY_DIR) + "/share/vellumi/flower.ico", scratch / "b.ico");
    // The icon has to be copied before this call, or Fill would write a bitmap under the name
    // b.ico and the export would have no icon to fail on.
    Fill({"a.bmp", "b.ico", "c.bmp"});
    mosaic->SetCurrent(0);
    mosaic->MarkItem(1);
    mosaic->MarkItem(2);
    std::vector<MessageBoxRequest> boxes;
    ScopedMessageBoxHandler handler([&](const MessageBoxRequest& r) {
        boxes.push_back(r);
        // Only the export's own question gets No. Other boxes would get OK, but they would still
        // be recorded and break the count of one below.
        return r.caption == "Export Message" ? IDNO : IDOK;
    });
    EXPECT_EQ(ExportMarked(*mosaic, out, ".pcx", options, record), 0);
    ASSERT_EQ(boxes.size(), 1u);
    const MessageBoxRequest& question = boxes.back();
    EXPECT_EQ(question.text, "An Error has occured. Can't export\n<" + (scratch / "b.ico") + ">\nContinue Export ?");
    EXPECT_EQ(question.owner, mosaic->GetGridWindow());
    EXPECT_EQ(question.flags & MB_TYPEMASK, MB_YESNO);
    EXPECT_EQ(question.flags & MB_ICONMASK, MB_ICONERROR);
    EXPECT_EQ(Written(), (std::set<std::string>{"a.pcx"}));
}

namespace {

// A 24-bit BMP with the 124-byte header that other programs write.
std::vector<std::uint8_t> LongHeaderBmp(const testing_bmp::BmpRecipe& recipe)
{
    std::vector<std::uint8_t> bmp = testing_bmp::MakeBmp(recipe);
    // The file header takes 14 bytes and the short info header 40, so offset 54 is where the info
    // header ends. Inserting 84 zero bytes there makes it 124 bytes long.
    bmp.insert(bmp.begin() + 54, 84, 0);
    // The total size is stored after the insertion so that it includes the added bytes. The offset
    // of the pixels moves by the same 84, for example from 54 to 138; without that a reader would
    // take header bytes for pixels.
    StoreU32LE(&bmp[2], static_cast<std::uint32_t>(bmp.size()));
    StoreU32LE(&bmp[10], LoadU32LE(&bmp[10]) + 84);
    StoreU32LE(&bmp[14], 124);
    return bmp;
}

} // namespace

// Every picture the program reads becomes a JPEG, whether or not the compressor reads its
// file, with no message: the same picture in PNG, TIFF, PCX, JPEG, a 4-bit BMP and a BMP
// with a long header.
TEST_F(ExportMarkedTest, EveryReadablePictureExportsToJpeg)
{
    // A high quality keeps the losses small enough for the colour limits below: 224 must stay
    // above 190 and 16 below 50.
    options.jpeg.quality = 95;
    // 32 x 16: the left half red, the right half blue.
    const testing_bmp::BmpRecipe halves{
        .width = 32, .height = 16, .bitCount = 24, .pixel = [](int x, int) { return x < 16 ? 0xe01010u : 0x1010e0u; }};
    const std::string master = scratch / "master.bmp";
    WriteWholeFile(master, testing_bmp::MakeBmp(halves));
    // Reads the master once and saves it in three formats picked by the extension. The master is
    // not among the names given to Fill, so it is not exported itself.
    CTambFmt2Bmp picture(nullptr, nullptr, master.c_str(), SRCCOPY, 0, 0);
    ASSERT_EQ(picture.valid, 1);
    for (const char* name : {"a.png", "b.tif", "c.pcx"})
        ASSERT_EQ(picture.Save((scratch / name).c_str(), options), 1) << name;
    testing_jpeg::JpegImage jpeg{32, 16, 3, false, {}};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            for (std::uint8_t v :
                 x < 16 ? std::array<std::uint8_t, 3>{224, 16, 16} : std::array<std::uint8_t, 3>{16, 16, 224})
                jpeg.samples.push_back(v);
    testing_jpeg::WriteJpeg(scratch / "d.jpg", jpeg, 95);
    // The same two colours as the other sources, here as palette entries 0 and 1.
    WriteWholeFile(scratch / "e.bmp", testing_bmp::MakeBmp({.width = 32,
                                                            .height = 16,
                                                            .bitCount = 4,
                                                            .palette = {0xe01010, 0x1010e0},
                                                            .pixel = [](int x, int) { return x < 16 ? 0u : 1u; }}));
    WriteWholeFile(scratch / "f.bmp", LongHeaderBmp(halves));
    const std::vector<std::string> names = {"a.png", "b.tif", "c.pcx", "d.jpg", "e.bmp", "f.bmp"};
    Fill(names);
    for (int i = 0; i < mosaic->GetCount(); ++i)
        mosaic->MarkItem(i);
    std::vector<MessageBoxRequest> boxes;
    ScopedMessageBoxHandler handler([&](const MessageBoxRequest& r) {
        boxes.push_back(r);
        return IDYES;
    });
    EXPECT_EQ(ExportMarked(*mosaic, out, ".jpg", options, record), 1);
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    EXPECT_EQ(Written(), (std::set<std::string>{"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg"}));
    for (const char* base : {"a", "b", "c", "d", "e", "f"}) {
        SCOPED_TRACE(base);
        const auto written = testing_jpeg::ReadJpeg(out + "/" + std::string(base) + ".jpg");
        ASSERT_TRUE(written);
        EXPECT_EQ(written->width, 32);
        EXPECT_EQ(written->height, 16);
        // Three bytes per pixel, row 8, columns 4 and 27. Both columns lie well away from the
        // colour edge at 16, where JPEG mixes the two halves. The left offset is (256 + 4) * 3 =
        // 780.
        const std::uint8_t* left = written->samples.data() + (8 * 32 + 4) * 3;
        const std::uint8_t* right = written->samples.data() + (8 * 32 + 27) * 3;
        EXPECT_GT(left[0], 190);
        EXPECT_LT(left[2], 50);
        EXPECT_LT(right[0], 50);
        EXPECT_GT(right[2], 190);
    }
    // Six marks give steps of 16.67, cut to whole numbers. There is no seventh report, because a
    // picture that is both marked and current is exported once.
    EXPECT_EQ(progress, (std::vector<int>{16, 33, 50, 66, 83, 100}));
}

namespace {

// An icon file of one 4-bit image of width x height: colour 0 red, colour 1 blue, the
// left half red and the right half blue; the mask makes the columns from maskFrom on
// transparent.
std::vector<std::uint8_t> MakeIcon(int width, int height, int maskFrom)
{
    // Rows are padded to whole 32-bit units. For a width of 32 the colour rows take 16 bytes and
    // the mask rows 4, so a 32 x 32 image needs 40 + 64 + 20 * 32 = 744 bytes.
    const std::size_t colourStride = ((static_cast<std::size_t>(width) * 4 + 31) / 32) * 4;
    const std::size_t maskStride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
    const std::size_t imageSize = 40 + 16 * 4 + (colourStride + maskStride) * static_cast<std::size_t>(height);
    std::vector<std::uint8_t> ico(6 + 16 + imageSize, 0);
    StoreU16LE(&ico[2], 1); // type: icon
    StoreU16LE(&ico[4], 1); // one image
    ico[6] = static_cast<std::uint8_t>(width);
    ico[7] = static_cast<std::uint8_t>(height);
    StoreU16LE(&ico[10], 1);
    StoreU16LE(&ico[12], 4);
    StoreU32LE(&ico[14], static_cast<std::uint32_t>(imageSize));
    // The image starts right after the 6-byte file header and the single 16-byte directory entry.
    StoreU32LE(&ico[18], 22);
    std::uint8_t* image = &ico[22];
    StoreU32LE(image, 40);
    StoreI32LE(image + 4, width);
    // An icon's info header gives the height of the colour rows and mask rows together, hence
    // twice the picture's height.
    StoreI32LE(image + 8, 2 * height);
    StoreU16LE(image + 12, 1);
    StoreU16LE(image + 14, 4);
    // Palette entries are stored as blue, green, red and a zero byte.
    const std::uint8_t red[4] = {0x10, 0x10, 0xe0, 0}, blue[4] = {0xe0, 0x10, 0x10, 0};
    std::copy_n(red, 4, image + 40);
    std::copy_n(blue, 4, image + 44);
    std::uint8_t* colours = image + 40 + 64;
    std::uint8_t* mask = colours + colourStride * static_cast<std::size_t>(height);
    // All rows are alike, so the bottom-up order of the stored rows makes no difference.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            dib_pixels::WritePixel(colours + colourStride * static_cast<std::size_t>(y), x, 4, x < width / 2 ? 0 : 1);
            if (x >= maskFrom)
                dib_pixels::WritePixel(mask + maskStride * static_cast<std::size_t>(y), x, 1, 1);
        }
    return ico;
}

} // namespace

// An icon exports to JPEG, white where it is transparent; the shipped icon too.
TEST_F(ExportMarkedTest, AnIconExportsToJpegOverWhite)
{
    options.jpeg.quality = 95;
    WriteWholeFile(scratch / "a.ico", MakeIcon(32, 32, 24));
    std::filesystem::copy_file(std::string(VELLUMI_BINARY_DIR) + "/share/vellumi/flower.ico", scratch / "flower.ico");
    Fill({"a.ico", "flower.ico"});
    mosaic->MarkItem(0);
    mosaic->MarkItem(1);
    std::vector<MessageBoxRequest> boxes;
    ScopedMessageBoxHandler handler([&](const MessageBoxRequest& r) {
        boxes.push_back(r);
        return IDYES;
    });
    EXPECT_EQ(ExportMarked(*mosaic, out, ".jpg", options, record), 1);
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    const auto icon = testing_jpeg::ReadJpeg(out + "/a.jpg");
    ASSERT_TRUE(icon);
    ASSERT_EQ(icon->width, 32);
    ASSERT_EQ(icon->height, 32);
    // Points at the red, green and blue samples of one pixel. Columns 4, 19 and 29 fall in the red
    // part, the visible blue part (16 to 23) and the masked part (from 24).
    const auto at = [&](int x, int y) { return icon->samples.data() + (static_cast<std::size_t>(y) * 32 + x) * 3; };
    EXPECT_GT(at(4, 10)[0], 190); // red
    EXPECT_LT(at(4, 10)[2], 50);
    EXPECT_LT(at(19, 10)[0], 50); // blue
    EXPECT_GT(at(19, 10)[2], 190);
    for (int c = 0; c < 3; ++c)
        EXPECT_GT(at(29, 10)[c], 230); // transparent: white
    const auto flower = testing_jpeg::ReadJpeg(out + "/flower.jpg");
    ASSERT_TRUE(flower);
    EXPECT_GT(flower->width, 0);
}

// A source that cannot be read is named once, not once by the JPEG writer and again by
// the export.
TEST_F(ExportMarkedTest, AnUnreadableSourceGetsOneMessageForJpeg)
{
    // Both files are valid bitmaps when they are loaded; b.png is spoiled afterwards, so the
    // failure appears only at the export.
    Fill({"a.bmp", "b.png"});
    scratch.Write("b.png", "not a picture at all");
    mosaic->MarkItem(0);
    mosaic->MarkItem(1);
    std::vector<MessageBoxRequest> boxes;
    ScopedMessageBoxHandler handler([&](const MessageBoxRequest& r) {
        boxes.push_back(r);
        return IDYES;
    });
    EXPECT_EQ(ExportMarked(*mosaic, out, ".jpg", options, record), 1);
    EXPECT_EQ(Written(), (std::set<std::string>{"a.jpg"}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "1 picture could not be read and was not exported:\n<" + (scratch / "b.png") + ">");
}

// The final message lists three names and counts the rest: four unreadable files give three lines
// and "and 1 more." The return value is still 1, since unreadable pictures do not stop the run.
TEST_F(ExportMarkedTest, UnreadablePicturesAreNamedOnceAtTheEnd)
{
    Fill({"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp", "f.bmp"});
    for (const char* name : {"a.bmp", "c.bmp", "d.bmp", "e.bmp"})
        scratch.Write(name, "BM but no picture");
    for (int i = 0; i < 6; ++i)
        mosaic->MarkItem(i);
    std::vector<MessageBoxRequest> boxes;
    ScopedMessageBoxHandler handler([&](const MessageBoxRequest& r) {
        boxes.push_back(r);
        return IDOK;
    });
    EXPECT_EQ(ExportMarked(*mosaic, out, ".pcx", options, record), 1);
    EXPECT_EQ(Written(), (std::set<std::string>{"b.pcx", "f.pcx"}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Export Message");
    EXPECT_EQ(boxes[0].text, "4 pictures could not be read and were not exported:\n<" + (scratch / "a.bmp") + ">\n<" +
                                 (scratch / "c.bmp") + ">\n<" + (scratch / "d.bmp") + ">\nand 1 more.");
}

namespace {

// The width and height a BMP file's header gives.
std::pair<std::int32_t, std::int32_t> BmpSize(const std::string& path)
{
    // The array is zeroed first, so a missing or very short file yields 0 x 0 and fails the size
    // checks. The height keeps its stored sign.
    std::ifstream file(path, std::ios::binary);
    std::array<char, 26> header{};
    file.read(header.data(), header.size());
    std::int32_t width = 0, height = 0;
    std::memcpy(&width, header.data() + 18, 4);
    std::memcpy(&height, header.data() + 22, 4);
    return {width, height};
}

const std::string kShipped = std::string(VELLUMI_BINARY_DIR) + "/share/vellumi/";

} // namespace

// The dialog is answered from the script: it checks that Base is preselected, picks Base/4 and
// then confirms. The list of captions proves that the question came exactly once and named the
// file without its directory.
TEST_F(ExportMarkedTest, APhotoCdSourceAsksForItsResolutionAndIsWrittenAtTheChosenOne)
{
    std::filesystem::copy_file(kShipped + "mountain-lake.pcd", scratch / "mountain-lake.pcd");
    Fill({"mountain-lake.pcd"});
    mosaic->SetCurrent(0);
    // The question starts at Base, whatever the full-size view reads.
    std::vector<std::string> asked;
    ScopedDialogScript script([&](HWND dialog) {
        asked.push_back(GetWindowText(dialog));
        EXPECT_EQ(IsDlgButtonChecked(dialog, kPhotoCdBaseRadio), BST_CHECKED);
        ASSERT_TRUE(ClickDlgItem(dialog, kPhotoCdBase4Radio));
        ASSERT_TRUE(ClickDlgItem(dialog, IDOK));
    });
    EXPECT_EQ(ExportMarked(*mosaic, out, ".bmp", options, record), 1);
    EXPECT_EQ(asked, std::vector<std::string>{"Photo-CD Size of <mountain-lake.pcd>"});
    // Larger and smaller side are compared, so the check holds for a landscape and for an upright
    // picture.
    const auto [width, height] = BmpSize(out + "/mountain-lake.bmp");
    EXPECT_EQ(std::max(width, height), 384); // Base/4, not the 768 of Base
    EXPECT_EQ(std::min(width, height), 256);
}

// Yes after the failure lets c.bmp follow, and the run counts as completed. The failed icon is
// still a step in the progress: 33, 66, 100.
TEST_F(ExportMarkedTest, AnIconSourceFailsForATargetOtherThanJpegAndYesGoesOnWithTheNextPicture)
{
    std::filesystem::copy_file(kShipped + "flower.ico", scratch / "flower.ico");
    Fill({"a.bmp", "flower.ico", "c.bmp"});
    for (int i = 0; i < 3; ++i)
        mosaic->MarkItem(i);
    std::vector<MessageBoxRequest> boxes;
    ScopedMessageBoxHandler handler([&](const MessageBoxRequest& r) {
        boxes.push_back(r);
        return IDYES;
    });
    EXPECT_EQ(ExportMarked(*mosaic, out, ".pcx", options, record), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Export Message");
    EXPECT_EQ(boxes[0].text,
              "An Error has occured. Can't export\n<" + (scratch / "flower.ico") + ">\nContinue Export ?");
    EXPECT_EQ(Written(), (std::set<std::string>{"a.pcx", "c.pcx"})); // nothing left of the icon's target
    EXPECT_EQ(progress, (std::vector<int>{33, 66, 100}));
}
