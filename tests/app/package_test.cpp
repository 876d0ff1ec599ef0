// The Debian package of the build (what `make deb` makes of the release build): its files,
// its dependencies from the binaries, and the checks of lintian, appstreamcli,
// desktop-file-validate and the MIME database on what it holds.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

#include "app/app_state.h"
#include "tests/support/external_picture.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using external_picture::Shell;
using external_picture::ShellRun;

bool HasTool(const std::string& tool) { return Shell("command -v " + tool + " >/dev/null 2>&1").status == 0; }

// One package of the build, unpacked, for all the tests of this file.
class Package : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        for (const char* tool : {"cpack", "dpkg-deb", "dpkg-shlibdeps"})
            if (!HasTool(tool)) {
                missing_ = new std::string(tool);
                return;
            }
        dir_ = new ScratchDir;
        // Each test runs in its own process, so several of these set-ups may run at once; cpack
        // builds and installs from the one build tree, which two make runs must not share: the
        // lock lets one package be made at a time.
        const ShellRun made = Shell("cd '" + std::string(VELLUMI_BINARY_DIR) +
                                    "' && flock package-test.lock cpack -G DEB -B '" + dir_->path() + "/out' 2>&1");
        log_ = new std::string(made.out);
        for (const auto& entry : fs::directory_iterator(dir_->path() + "/out"))
            if (entry.path().extension() == ".deb")
                deb_ = new std::string(entry.path().string());
        if (deb_ != nullptr)
            Shell("dpkg-deb -x '" + *deb_ + "' '" + dir_->path() + "/root'");
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        delete log_;
        delete deb_;
        delete missing_;
        dir_ = nullptr;
        log_ = deb_ = missing_ = nullptr;
    }
    void SetUp() override
    {
        if (missing_ != nullptr)
            GTEST_SKIP() << *missing_ << " is not installed (scripts/packages/deb.txt): no package is built";
        ASSERT_NE(deb_, nullptr) << *log_;
    }

    static std::string Root(const std::string& path) { return dir_->path() + "/root/" + path; }

    static ScratchDir* dir_;
    static std::string* log_;
    static std::string* deb_;
    static std::string* missing_;
};

ScratchDir* Package::dir_ = nullptr;
std::string* Package::log_ = nullptr;
std::string* Package::deb_ = nullptr;
std::string* Package::missing_ = nullptr;

} // namespace

TEST_F(Package, HoldsTheProgramItsDataAndItsDesktopFilesWithComputedDependencies)
{
    const ShellRun listing = Shell("dpkg-deb -c '" + *deb_ + "'");
    ASSERT_EQ(listing.status, 0);
    for (const std::string path :
         {"./usr/bin/vellumi", "./usr/bin/vellumi-bin", "./usr/share/applications/vellumi.desktop",
          "./usr/share/icons/hicolor/scalable/apps/vellumi.svg", "./usr/share/icons/hicolor/16x16/apps/vellumi.png",
          "./usr/share/icons/hicolor/24x24/apps/vellumi.png", "./usr/share/icons/hicolor/64x64/apps/vellumi.png",
          "./usr/share/icons/hicolor/128x128/apps/vellumi.png", "./usr/share/icons/hicolor/256x256/apps/vellumi.png",
          "./usr/share/metainfo/org.vellumi.vellumi.metainfo.xml", "./usr/share/mime/packages/vellumi.xml",
          "./usr/share/man/man1/vellumi.1.gz", "./usr/share/doc/vellumi/vellumi.html",
          "./usr/share/doc/vellumi/copyright", "./usr/share/doc/vellumi/changelog.gz",
          "./usr/share/vellumi/lighthouse.jpg"})
        EXPECT_NE(listing.out.find(" " + path + "\n"), std::string::npos) << path;
    // The package's version is the program's, as its title names it, and so are the
    // versions of its AppStream release, its change log and its manual page.
    const std::string number = std::string(kProductTitle).substr(std::string("Vellumi ").size());
    EXPECT_EQ(Shell("dpkg-deb -f '" + *deb_ + "' Version").out, number + "\n");
    EXPECT_NE(Shell("cat '" + Root("usr/share/metainfo/org.vellumi.vellumi.metainfo.xml") + "'")
                  .out.find("<release version=\"" + number + "\""),
              std::string::npos);
    EXPECT_EQ(Shell("zcat '" + Root("usr/share/doc/vellumi/changelog.gz") + "' | head -n 1")
                  .out.rfind("vellumi (" + number + ")", 0),
              0u);
    // The dependencies come from the binaries' libraries.
    const ShellRun depends = Shell("dpkg-deb -f '" + *deb_ + "' Depends");
    for (const char* library : {"libqt6widgets6", "libjpeg62-turbo", "libpng16-16", "libwebp7", "libc6"})
        EXPECT_NE(depends.out.find(library), std::string::npos) << library << " in " << depends.out;
    // The manual page is a real page.
    const ShellRun manual = Shell("zcat '" + Root("usr/share/man/man1/vellumi.1.gz") + "'");
    EXPECT_NE(manual.out.find(".SH ENVIRONMENT"), std::string::npos);
    EXPECT_NE(manual.out.find("VELLUMI_CACHE_DIR"), std::string::npos);
    EXPECT_NE(manual.out.find("\"" + std::string(kProductTitle) + "\""), std::string::npos);
}

TEST_F(Package, LintianReportsNoErrors)
{
    if (!HasTool("lintian"))
        GTEST_SKIP() << "lintian is not installed (scripts/packages/deb.txt)";
    const ShellRun lintian = Shell("lintian --fail-on error '" + *deb_ + "' 2>&1");
    EXPECT_EQ(lintian.status, 0) << lintian.out;
    EXPECT_EQ(lintian.out.find("E: "), std::string::npos) << lintian.out;
}

TEST_F(Package, ItsAppStreamEntryAndDesktopEntryValidate)
{
    if (!HasTool("appstreamcli") || !HasTool("desktop-file-validate"))
        GTEST_SKIP() << "appstreamcli or desktop-file-validate is not installed (scripts/packages/test.txt)";
    const ShellRun appstream = Shell("appstreamcli validate --no-net '" +
                                     Root("usr/share/metainfo/org.vellumi.vellumi.metainfo.xml") + "' 2>&1");
    EXPECT_EQ(appstream.status, 0) << appstream.out;
    const ShellRun desktop =
        Shell("desktop-file-validate '" + Root("usr/share/applications/vellumi.desktop") + "' 2>&1");
    EXPECT_EQ(desktop.status, 0) << desktop.out;
    EXPECT_EQ(desktop.out, "");
    // The entry and the AppStream data name the slide-show type; the window class matches.
    std::ifstream entryFile(Root("usr/share/applications/vellumi.desktop"));
    const std::string entry((std::istreambuf_iterator<char>(entryFile)), {});
    EXPECT_NE(entry.find("application/x-vellumi-diashow;"), std::string::npos);
    EXPECT_NE(entry.find("\nStartupWMClass=vellumi\n"), std::string::npos);
}

TEST_F(Package, TheMimeDatabaseTakesDiaFilesAsSlideShows)
{
    if (!HasTool("update-mime-database"))
        GTEST_SKIP() << "update-mime-database is not installed (shared-mime-info, scripts/packages/test.txt)";
    const ShellRun update = Shell("update-mime-database '" + Root("usr/share/mime") + "' 2>&1");
    ASSERT_EQ(update.status, 0) << update.out;
    std::ifstream globs(Root("usr/share/mime/globs2"));
    const std::string text((std::istreambuf_iterator<char>(globs)), {});
    EXPECT_NE(text.find(":application/x-vellumi-diashow:*.dia"), std::string::npos) << text;
}

TEST_F(Package, TheScalableIconRendersAsTheLargestPicture)
{
    if (!HasTool("rsvg-convert") || !HasTool("compare"))
        GTEST_SKIP() << "rsvg-convert or ImageMagick is not installed (scripts/packages/test.txt)";
    const std::string svg = Root("usr/share/icons/hicolor/scalable/apps/vellumi.svg");
    const std::string png = Root("usr/share/icons/hicolor/256x256/apps/vellumi.png");
    const std::string rendered = dir_->path() + "/rendered.png";
    ASSERT_EQ(Shell("rsvg-convert -w 256 -h 256 '" + svg + "' -o '" + rendered + "'").status, 0);
    // ImageMagick prints the number of pixels that differ.
    const ShellRun difference = Shell("compare -metric AE '" + png + "' '" + rendered + "' null: 2>&1");
    EXPECT_EQ(difference.out, "0") << "the SVG and the PNGs are one drawing";
}
