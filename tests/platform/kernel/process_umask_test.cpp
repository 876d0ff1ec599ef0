/*
 * Checks that CurrentUmask reports the mask the process has and does not disturb it for other
 * threads. UmaskScope sets a known mask for each test, and the second test runs a reader thread
 * against a loop of mkdir calls.
 */
#include "platform/kernel/process_umask.h"

#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>

#include "tests/support/scratch_dir.h"

namespace {

// Sets the mask for the test and puts the old one back afterwards.
class UmaskScope {
public:
    // umask sets the new mask and returns the old one in the same call.
    explicit UmaskScope(mode_t mask) : old_(::umask(mask)) {}
    ~UmaskScope() { ::umask(old_); }
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;

private:
    mode_t old_;
};

} // namespace

TEST(CurrentUmask, FollowsTheMaskTheProcessHas)
{
    for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}, mode_t{0}}) {
        const UmaskScope scope(mask);
        EXPECT_EQ(CurrentUmask(), mask);
    }
}

TEST(CurrentUmask, ReadingItNeverChangesWhatAnotherThreadsMkdirGets)
{
    const UmaskScope scope(027);
    ScratchDir dir;
    std::atomic<bool> done{false};
    std::atomic<int> wrongReads{0};
    // The umask call can only read the mask by setting it, so a reader built on it would briefly
    // change it for the whole process, and a mkdir in that moment would get a wrong mode.
    std::thread reader([&] {
        while (!done.load())
            if (CurrentUmask() != 027)
                ++wrongReads;
    });
    // Directories made meanwhile must all get 0777 less the mask the process has.
    int wrongModes = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::string path = dir / std::to_string(i);
        ASSERT_EQ(::mkdir(path.c_str(), 0777), 0);
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        // 0777 without the bits of 027 is 0750.
        wrongModes += (info.st_mode & 0777) != 0750 ? 1 : 0;
        ::rmdir(path.c_str());
    }
    // Must come before the join, or the reader would never end.
    done = true;
    reader.join();
    EXPECT_EQ(wrongModes, 0);
    EXPECT_EQ(wrongReads.load(), 0);
}
