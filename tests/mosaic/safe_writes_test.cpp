// Exports and thumbnail cache copies in directories others may write to: nothing planted at
// a name the program might use is followed, names up to the longest a file system allows
// are written, and a target keeps its permissions or is refused when the user may not write
// it (checked as an unprivileged user, for whom permission bits count).
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "codecs/gif_codec.h"
#include "codecs/pcx_codec.h"
#include "codecs/tiff_writer.h"
#include "mosaic/export_loop.h"
#include "mosaic/thumbnail_picture.h"
#include "picture/export_options.h"
#include "platform/user/dialogs/message_box.h"
#include "tests/mosaic/mosaic_test_support.h"
#include "tests/support/child_process.h"

namespace {

// Counts the loop's questions and answers every one with "go on".
class CountingReporter : public ExportReporter {
public:
    int asked = 0;
    int written = 0;
    // Returning true lets the loop carry on, so a refused target shows up as a count in asked
    // instead of ending the run.
    bool ContinueAfterFailure(const ExportSource&, const std::string&) override
    {
        ++asked;
        return true;
    }
    void Written(const ExportSource&, const std::string&) override { ++written; }
};

// The handler stands in for real message boxes while this object lives and picks the default
// button from the flags. A test therefore declares it before any step that could raise a box.
struct QuietBoxes {
    ScopedMessageBoxHandler handler{[](const MessageBoxRequest& r) { return DefaultMessageBoxButton(r.flags); }};
};

// stat follows links, so a link yields its target's mode. The mask keeps the set-id and sticky
// bits beside the permissions, and a path that can't be examined gives 0.
mode_t ModeOf(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// Runs the loop on a single picture and is true only if that one was written, so a skipped or
// failed export gives false.
bool Export(const std::string& source, const std::string& base, const std::string& into, const char* extension,
            CountingReporter& reporter)
{
    ExportOptions options; // the writers' options as their dialogs open
    const std::vector<ExportSource> sources = {{source, base}};
    return ExportPictures(sources, into, extension, {}, options, 0, reporter).written == 1;
}

} // namespace

TEST(SafeWrites, LinksPlantedAtTheNamesWrittenBeforeAreNeverFollowed)
{
    QuietBoxes quiet;
    ScratchDir dir;
    const std::string victim = dir.Write("victim", "victim");
    const std::string pid = std::to_string(::getpid());
    const std::string source = testing_mosaic::WriteBmp(dir / "photo.bmp", 400, 300);
    std::filesystem::create_directories(dir / "out");
    // The names an export and a cache copy were once written under, predictable from the
    // process number and the target's name.
    std::vector<std::string> planted = {dir / "out/.~photo-" + pid + ".gif"};
    const std::string root = dir / "TEMP";
    const std::string tmb = CachePathFor(root, source);
    // The cache folder has to exist before links can be planted in it, ahead of the first cache
    // write.
    std::filesystem::create_directories(std::filesystem::path(tmb).parent_path());
    for (int n = 0; n < 8; ++n)
        planted.push_back(tmb + ".part-" + pid + "-" + std::to_string(n));
    for (const std::string& name : planted)
        std::filesystem::create_symlink(victim, name);

    CountingReporter reporter;
    EXPECT_TRUE(Export(source, "photo", dir / "out", ".gif", reporter));
    std::int16_t fromCache = -1;
    ThumbnailPicture thumbnail(nullptr, source.c_str(), root.c_str(), 80, 60, 80, 60, SRCCOPY, 1, 0, &fromCache);
    EXPECT_TRUE(thumbnail.cacheWritten);

    // Every planted link points at this file, so a write through any of them would have changed
    // its text.
    EXPECT_EQ(dir.Read("victim"), "victim");
    // symlink_status looks at the name itself. A plain status would follow a link to the victim
    // and report a regular file as well.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(dir / "out/photo.gif")));
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(tmb)));
    for (const std::string& name : planted)
        EXPECT_TRUE(std::filesystem::is_symlink(name)) << name;
}

TEST(SafeWrites, NamesOf250And255BytesAreExportedAndCached)
{
    QuietBoxes quiet;
    ScratchDir dir;
    std::filesystem::create_directories(dir / "out");
    const std::string root = dir / "TEMP";
    for (std::size_t length : {250u, 255u}) {
        // The extension takes four bytes: 246 letters plus .bmp make 250, and 251 make 255. The
        // export's .tif is as long, so source and target both reach the length under test.
        const std::string base(length - 4, 'n');
        const std::string source = testing_mosaic::WriteBmp(dir / (base + ".bmp"), 400, 300);
        CountingReporter reporter;
        EXPECT_TRUE(Export(source, base, dir / "out", ".tif", reporter)) << length;
        EXPECT_TRUE(std::filesystem::exists(dir / ("out/" + base + ".tif"))) << length;
        ThumbnailPicture thumbnail(nullptr, source.c_str(), root.c_str(), 80, 60, 80, 60, SRCCOPY, 1, 0);
        EXPECT_TRUE(thumbnail.cacheWritten) << length;
    }
    // One export per length and nothing else, so a leftover temporary file would raise the count.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "out"), {}), 2);
}

TEST(SafeWrites, ExportTargetsKeepTheirPermissionsAndReadOnlyOnesAreFailures)
{
    VELLUMI_REQUIRE_UNPRIVILEGED_USER(user);
    QuietBoxes quiet;
    ScratchDir dir;
    // The child creates files in this directory under the other user's id, so that user must own
    // it.
    ASSERT_EQ(::chown(dir.path().c_str(), user->uid, user->gid), 0);
    const std::string source = testing_mosaic::WriteBmp(dir / "photo.bmp", 40, 30);
    // Set explicitly so that the child can read the picture whatever the umask was.
    ASSERT_EQ(::chmod(source.c_str(), 0644), 0);
    const std::string privateTarget = dir / "private.pcx";
    const std::string readOnly = dir / "readonly.pcx";
    const std::string real = dir / "real.pcx";
    const std::string link = dir / "link.pcx";
    // The outcome comes back as a number: 20 means a target could not be prepared, 21 the link
    // failed, 22 an export went otherwise than expected.
    const int status = child_process::RunAs(*user, [&] {
        for (const auto& [path, mode] : {std::pair{privateTarget, 0600}, {readOnly, 0444}, {real, 0640}}) {
            // A failed open hands -1 to close, which fails too, so one test covers both calls.
            // chmod then sets the exact mode, which the umask could otherwise narrow.
            if (::close(::open(path.c_str(), O_CREAT | O_WRONLY, 0600)) != 0 || ::chmod(path.c_str(), mode) != 0)
                return 20;
        }
        if (::symlink(real.c_str(), link.c_str()) != 0)
            return 21;
        CountingReporter reporter;
        const bool exported = Export(source, "private", dir.path(), ".pcx", reporter) &&
                              Export(source, "link", dir.path(), ".pcx", reporter);
        // Evaluated even when an earlier export failed. The reporter is shared by all the exports,
        // so asked == 1 below means that only the read-only target raised a question.
        const bool refused = !Export(source, "readonly", dir.path(), ".pcx", reporter);
        return exported && refused && reporter.asked == 1 ? 0 : 22;
    });
    ASSERT_EQ(status, 0);
    // The targets began empty, so a size above 100 bytes shows that picture data arrived.
    EXPECT_GT(std::filesystem::file_size(privateTarget), 100u);
    EXPECT_EQ(ModeOf(privateTarget), 0600u);
    EXPECT_EQ(std::filesystem::file_size(readOnly), 0u);
    EXPECT_EQ(ModeOf(readOnly), 0444u);
    // A link at the target's own name stays a link, and the data lands in the file behind it,
    // which keeps mode 0640.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_GT(std::filesystem::file_size(real), 100u);
    EXPECT_EQ(ModeOf(real), 0640u);
    // The exact set of names also rules out temporary files left by the refused export.
    EXPECT_EQ(dir.Names(), (std::set<std::string>{"photo.bmp", "private.pcx", "readonly.pcx", "real.pcx", "link.pcx"}));
}
