// Which Photo CD resolution each reader of the program takes: the full-size view the largest,
// the thumbnails the smallest, whatever was read before.
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "mosaic/mosaic_messages.h"
#include "mosaic/thumbnail_picture.h"
#include "platform/kernel/endian.h"
#include "platform/kernel/file_io.h"
#include "tests/app/main_window_support.h"

namespace {

const std::string kPac = std::string(VELLUMI_BINARY_DIR) + "/share/vellumi/mountain-lake.pcd";

// The larger side of the full picture a cache file records in its info header.
int CachedFullSide(const std::string& cachePath)
{
    const auto cached = ReadWholeFile(cachePath);
    if (!cached || cached->size() < 54)
        return -1;
    return std::max(LoadI32LE(cached->data() + 14 + 24), LoadI32LE(cached->data() + 14 + 28));
}

} // namespace

TEST_F(MainWindowTest, PhotoCdThumbnailsComeFromTheSmallestResolutionAfterTheFullSizeView)
{
    std::filesystem::copy_file(kPac, pics + "/a.pcd");
    WriteIni("WildcardSpec=*.pcd\n");
    ASSERT_NE(Start(pics), nullptr);
    ASSERT_TRUE(WaitForThumbnails());
    const std::string root(App().settings.cacheDir.View());
    EXPECT_EQ(CachedFullSide(CachePathFor(root, pics + "/a.pcd")), 192);

    // At full size: Base.
    ASSERT_EQ(ShowFullSize(main, 0), 1);
    ASSERT_TRUE(App().fullSizePicture);
    EXPECT_EQ(std::max(App().fullSizePicture->width, App().fullSizePicture->height), 768);

    // A pac that gets its thumbnail afterwards is read at Base/16 all the same.
    std::filesystem::copy_file(kPac, pics + "/b.pcd");
    const std::string wildcard = pics + "/*.pcd";
    SendMessage(main, UM_LOADFILES, 1, reinterpret_cast<LPARAM>(wildcard.c_str()));
    ASSERT_TRUE(WaitForThumbnails());
    EXPECT_EQ(CachedFullSide(CachePathFor(root, pics + "/b.pcd")), 192);
}
