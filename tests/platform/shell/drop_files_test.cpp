/*
 * Checks the byte block that carries a list of dropped paths and a screen point, first as raw
 * memory and then behind the HDROP handle that a window receives. The early tests build blocks and
 * read them back with ReadDropFilesBlock, damaged ones included. The later ones give a block to
 * HandOverDropFiles, query the handle with DragQueryFile and DragQueryPoint, and release it with
 * DragFinish, after which the handle must yield nothing.
 */
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

#include "platform/shell/drop_files.h"
#include "platform/shell/qt/shell_qt.h"

namespace {

// The last name holds a letter of two UTF-8 bytes, so its 8 characters count as 9 wherever a
// length is compared.
const std::vector<std::string> kThree = {"/pics/a.bmp", "/pics/with blank.gif", "/x/\xc3\xa4.jpg"};

TEST(DropFilesBlock, LayoutOfHeaderPathsAndTerminators)
{
    GlobalBlock block = MakeDropFilesBlock({300, 200}, std::vector<std::string>{"/a", "/bc"});
    // The offset of the path list (8) and the point are little-endian 16-bit values: 300 is 44 + 1
    // * 256. Each path ends in a zero and one more zero ends the list, so the size is 8 + 3 + 4 +
    // 1 = 16.
    const std::vector<std::uint8_t> expected = {8, 0, 44, 1, 200, 0, 0, 0, '/', 'a', 0, '/', 'b', 'c', 0, 0};
    ASSERT_EQ(block.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), block.data()));
}

TEST(DropFilesBlock, EmptyListIsNineBytes)
{
    GlobalBlock block = NewDropFilesBlock({1, 2});
    // 8 header bytes and the single zero that ends the list.
    ASSERT_EQ(block.size(), 9u);
    auto content = ReadDropFilesBlock(block.bytes());
    ASSERT_TRUE(content);
    EXPECT_TRUE(content->paths.empty());
    EXPECT_EQ(content->point, (POINT{1, 2}));
}

TEST(DropFilesBlock, PathWithZeroByteIsRefused)
{
    GlobalBlock block = NewDropFilesBlock({});
    // The explicit length keeps the bytes behind the zero in the view. Stored as it is, such a
    // name would read back as two paths, so the append must fail and leave the block as it was.
    EXPECT_FALSE(AppendDropFile(block, std::string_view("a\0b", 3)));
    EXPECT_EQ(block.size(), 9u);
}

TEST(DropFilesBlock, NegativeScreenPointsSurvive)
{
    GlobalBlock block = NewDropFilesBlock({-20, -5});
    // -20 is held in 16 bits as 65516, so the reader has to extend the sign.
    auto content = ReadDropFilesBlock(block.bytes());
    ASSERT_TRUE(content);
    EXPECT_EQ(content->point, (POINT{-20, -5}));
}

TEST(DropFilesBlock, DamagedBlocksReadSafely)
{
    struct Case {
        std::vector<std::uint8_t> bytes;
        bool readable;
        std::vector<std::string> paths;
    };
    // Only a damaged header makes a block unreadable. Damage within the list still gives the paths
    // that have their own terminator.
    const std::vector<Case> cases = {
        {{}, false, {}},
        {{8, 0, 0, 0, 0, 0}, false, {}},                               // header cut short
        {{50, 0, 0, 0, 0, 0, 0, 0, 'a', 0}, false, {}},                // list offset outside
        {{8, 0, 0, 0, 0, 0, 0, 0, 'a', 'b'}, true, {}},                // unterminated path
        {{8, 0, 0, 0, 0, 0, 0, 0, 'a', 0, 'b', 0}, true, {"a", "b"}},  // no final empty string
        {{10, 0, 0, 0, 0, 0, 0, 0, 'x', 'x', 'c', 0, 0}, true, {"c"}}, // list at another offset
    };
    for (const Case& c : cases) {
        auto content = ReadDropFilesBlock(c.bytes);
        ASSERT_EQ(content.has_value(), c.readable) << c.bytes.size();
        if (content) {
            EXPECT_EQ(content->paths, c.paths);
        }
    }
}

TEST(DropFilesBlock, MadeFromQtDropOfThreeFilesReadsBack)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& path : kThree)
        urls << QUrl::fromLocalFile(QString::fromStdString(path));
    urls << QUrl("https://example.org/remote.png"); // not a local file: left out
    data.setUrls(urls);

    HDROP drop = HandOverDropFiles(DropFilesBlockFromMimeData(data, {640, 480}));
    ASSERT_NE(drop, nullptr);
    ASSERT_EQ(DragQueryFile(drop, kDragQueryCount, nullptr, 0), 3u);
    for (UINT i = 0; i < 3; ++i) {
        char name[128];
        // Without a buffer the call returns the length in bytes, not counting the terminator.
        EXPECT_EQ(DragQueryFile(drop, i, nullptr, 0), kThree[i].size());
        EXPECT_EQ(DragQueryFile(drop, i, name, sizeof name), kThree[i].size());
        EXPECT_EQ(std::string(name), kThree[i]);
    }
    POINT point;
    EXPECT_EQ(DragQueryPoint(drop, &point), TRUE);
    EXPECT_EQ(point, (POINT{640, 480}));
    DragFinish(drop);
    EXPECT_EQ(DragQueryFile(drop, kDragQueryCount, nullptr, 0), 0u);
    EXPECT_EQ(DragQueryPoint(drop, &point), FALSE);
}

TEST(DropFilesBlock, DropWithoutLocalFilesGivesNoBlock)
{
    QMimeData data;
    data.setText("just text");
    EXPECT_TRUE(DropFilesBlockFromMimeData(data, {}).empty());
    // A block with no bytes at all gives no handle, unlike the 9-byte block of an empty list.
    EXPECT_EQ(HandOverDropFiles({}), nullptr);
}

TEST(DragQueryFile, CutsToBufferAndRejectsBadIndex)
{
    HDROP drop = HandOverDropFiles(MakeDropFilesBlock({}, kThree));
    char small[6] = "zzzzz";
    // Six bytes hold five characters and the terminator, so "/pics/a.bmp" is cut to "/pics" and 5
    // is returned.
    EXPECT_EQ(DragQueryFile(drop, 0, small, sizeof small), 5u);
    EXPECT_EQ(std::string(small), "/pics");
    EXPECT_EQ(DragQueryFile(drop, 3, small, sizeof small), 0u);
    EXPECT_EQ(DragQueryFile(drop, 1), kThree[1]);
    EXPECT_EQ(DragQueryFile(DropFromWParam(DropWParam(drop)), 2), kThree[2]);
    DragFinish(drop);
}

TEST(DragQueryFile, AStaleOrForeignDropIsRefused)
{
    HDROP finished = HandOverDropFiles(MakeDropFilesBlock({3, 4}, kThree));
    ASSERT_NE(finished, nullptr);
    DragFinish(finished);
    // The new drop takes the freed slot; the old handle must not name it.
    const std::vector<std::string> one = {"/pics/new.png"};
    HDROP current = HandOverDropFiles(MakeDropFilesBlock({5, 6}, one));
    ASSERT_NE(current, nullptr);
    EXPECT_NE(current, finished);
    int notADrop = 0;
    for (const HDROP refused :
         {finished, reinterpret_cast<HDROP>(std::uintptr_t{0x12345678}), reinterpret_cast<HDROP>(&notADrop)}) {
        EXPECT_EQ(DragQueryFile(refused, kDragQueryCount, nullptr, 0), 0u);
        EXPECT_EQ(DragQueryFile(refused, 0), "");
        // The -1 shows that a refused query leaves the caller's point untouched.
        POINT point{-1, -1};
        EXPECT_FALSE(DragQueryPoint(refused, &point));
        EXPECT_EQ(point.x, -1);
        DragFinish(refused); // ignored: the live drop stays
    }
    EXPECT_EQ(DragQueryFile(current, kDragQueryCount, nullptr, 0), 1u);
    EXPECT_EQ(DragQueryFile(current, 0), one[0]);
    POINT point{};
    EXPECT_TRUE(DragQueryPoint(current, &point));
    EXPECT_EQ(point.x, 5);
    DragFinish(current);
    EXPECT_EQ(DragQueryFile(current, kDragQueryCount, nullptr, 0), 0u);
}

} // namespace
