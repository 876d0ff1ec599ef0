// Runs a piece of a test in a forked child, so that a limit set there (an address-space
// bound, another user) cannot touch the test process, and a crash or an exhausted memory
// in the child fails the test instead of the machine.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fstream>

namespace child_process {

// The exit status of body (its return value) run in a child; -1 when the child did not exit
// normally (a signal, an abort on exhausted memory).
inline int Run(const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    if (pid < 0)
        return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A field of /proc/self/status given in kilobytes, in bytes; 0 when unknown.
inline std::uint64_t StatusBytes(std::string_view field)
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == field) {
            std::uint64_t kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
    }
    return 0;
}

// The address space the process holds now. A sanitizer build reserves terabytes of shadow
// memory up front, so a bound is set above what is held.
inline std::uint64_t MappedBytes() { return StatusBytes("VmSize:"); }

// Limits the address space of the calling process to what it holds now plus bytes.
inline bool LimitAddressSpace(std::uint64_t bytes)
{
    const std::uint64_t bound = MappedBytes() + bytes;
    const rlimit limit{bound, bound};
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

// The peak resident memory of the calling process, in bytes.
inline std::uint64_t PeakResidentBytes() { return StatusBytes("VmHWM:"); }

// The resident memory of the calling process now, in bytes.
inline std::uint64_t ResidentBytes() { return StatusBytes("VmRSS:"); }

// Starts the peak resident memory afresh from what is resident now.
inline bool ResetPeakResident()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return static_cast<bool>(clear.flush());
}

// Runs one test of this executable again in a fresh process with the variable set to value,
// for a measurement of memory: under AddressSanitizer freed blocks would stay resident in
// the quarantine of the running process and hide what the program itself holds. The exit
// status of the run, or -1 when it did not exit normally.
inline int RerunMeasured(const char* variable, const std::string& value, const std::string& test)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv(variable, value.c_str(), 1);
        ::setenv("ASAN_OPTIONS", "quarantine_size_mb=0:detect_leaks=0", 1);
        const std::string filter = "--gtest_filter=" + test;
        ::execl("/proc/self/exe", "measured-run", filter.c_str(), static_cast<char*>(nullptr));
        ::_exit(98);
    }
    if (pid < 0)
        return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The user an unprivileged child runs as: the current one when it is not root, otherwise
// "nobody". nullopt when running as root and there is no such user.
struct User {
    uid_t uid;
    gid_t gid;
};
inline std::optional<User> UnprivilegedUser()
{
    if (::geteuid() != 0)
        return User{::geteuid(), ::getegid()};
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr)
        return std::nullopt;
    return User{nobody->pw_uid, nobody->pw_gid};
}

// Runs body in a child as user, for whom permission bits count (they do not for root).
inline int RunAs(const User& user, const std::function<int()>& body)
{
    return Run([&] {
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0))
            return 120;
        return body();
    });
}

} // namespace child_process

// Skips the test, saying why, when no unprivileged user exists to run it as.
// NOLINTBEGIN(bugprone-macro-parentheses): the argument names the variable the macro declares
#define VELLUMI_REQUIRE_UNPRIVILEGED_USER(user)                                                                        \
    const auto user = child_process::UnprivilegedUser();                                                               \
    if (!user)                                                                                                         \
    GTEST_SKIP() << "running as root and there is no user \"nobody\" to check permissions as"
// NOLINTEND(bugprone-macro-parentheses)
