#include "platform/kernel/replacement_file.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/kernel/paths.h"

namespace {

// The file that a write to target would change: the end of its chain of links, also when
// that end does not exist yet (a dangling link gets its file where it points).
std::string ResolvedTarget(std::string_view target)
{
    std::string path(target);
    constexpr int kMostLinks = 40; // as the kernel follows them
    for (int hop = 0; hop < kMostLinks; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
        if (real)
            return std::string(real.get());
        std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= link.size())
            return path;
        link.resize(static_cast<std::size_t>(n));
        std::string dir;
        _splitpath(path, nullptr, &dir, nullptr, nullptr);
        path = link.front() == kPathSeparator ? link : dir + link;
    }
    return path;
}

// The process's file creation mask, read once (reading it means setting it briefly).
mode_t CurrentUmask()
{
    static const mode_t mask = [] {
        const mode_t m = ::umask(022);
        ::umask(m);
        return m;
    }();
    return mask;
}

// Eight characters no other program can guess: 48 bits from the kernel's random source.
std::string UnpredictableName()
{
    static constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::array<std::uint8_t, 8> random{};
    std::size_t got = 0;
    while (got < random.size()) {
        const ssize_t n = ::getrandom(random.data() + got, random.size() - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return {};
        got += static_cast<std::size_t>(n);
    }
    std::string name;
    for (std::uint8_t byte : random)
        name += kAlphabet[byte % kAlphabet.size()];
    return name;
}

// Creates a new file of the owner only under a fresh name in dir: the descriptor, with
// path set, or -1 (errno tells why).
int CreateExclusive(const std::string& dir, std::string_view suffix, std::string& path)
{
    constexpr int kAttempts = 64;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::string name = UnpredictableName();
        if (name.empty())
            return -1;
        // A hidden name: the directory search of the program never shows it.
        std::string candidate = dir + ".~" + name;
        candidate += suffix;
        const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
        if (fd >= 0) {
            path = std::move(candidate);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// Whether target may be replaced: it does not exist, or it is an ordinary file the user may
// write. Sets errno when not.
bool MayReplace(const std::string& target)
{
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0)
        return true;
    if (!S_ISREG(info.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        errno = EACCES;
        return false;
    }
    return true;
}

} // namespace

ReplacementFile::ReplacementFile(std::string_view target, Durability durability, std::string_view suffix)
    : durability_(durability), target_(ResolvedTarget(target))
{
    if (target_.empty() || !MayReplace(target_))
        return;
    std::string dir;
    _splitpath(target_, nullptr, &dir, nullptr, nullptr);
    fd_ = CreateExclusive(dir, suffix, temporary_);
}

ReplacementFile::~ReplacementFile()
{
    Discard();
}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), durability_(other.durability_), target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, {}))
{
}

ReplacementFile& ReplacementFile::operator=(ReplacementFile&& other) noexcept
{
    if (this != &other) {
        Discard();
        fd_ = std::exchange(other.fd_, -1);
        durability_ = other.durability_;
        target_ = std::move(other.target_);
        temporary_ = std::exchange(other.temporary_, {});
    }
    return *this;
}

bool ReplacementFile::WriteAll(std::string_view bytes)
{
    while (fd_ >= 0 && !bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return fd_ >= 0;
}

void ReplacementFile::HandOver()
{
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
}

bool ReplacementFile::Commit()
{
    if (temporary_.empty())
        return false;
    // After a hand-over the content is what the writer left at the temporary path; it is
    // opened without following a link, so only an ordinary file is ever renamed.
    if (fd_ < 0)
        fd_ = ::open(temporary_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat own {};
    bool ok = fd_ >= 0 && ::fstat(fd_, &own) == 0 && S_ISREG(own.st_mode);
    if (ok && durability_ == Durability::kDurable) {
        struct stat old {};
        const mode_t mode = ::stat(target_.c_str(), &old) == 0 ? (old.st_mode & 07777) : (0666 & ~CurrentUmask());
        ok = ::fchmod(fd_, mode) == 0 && ::fsync(fd_) == 0;
    }
    if (fd_ >= 0)
        ok = ::close(std::exchange(fd_, -1)) == 0 && ok;
    ok = ok && ::rename(temporary_.c_str(), target_.c_str()) == 0;
    if (!ok)
        ::unlink(temporary_.c_str());
    temporary_.clear();
    return ok;
}

void ReplacementFile::Discard()
{
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
}
