#include "platform/kernel/replacement_file.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <memory>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/kernel/paths.h"
#include "platform/kernel/process_umask.h"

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

// Eight characters no other program can guess: 48 bits from the kernel's random source.
std::string UnpredictableName()
{
    static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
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

// Temporary files of this program begin with this, so that those a killed write left can
// be told from everything else in a directory and removed later.
constexpr std::string_view kTemporaryPrefix = ".vellumi-tmp-";
constexpr time_t kStaleSeconds = time_t{24} * 60 * 60;

// A fresh temporary name in dir (hidden: the directory search of the program never shows
// it); empty when the random source fails.
std::string TemporaryName(const std::string& dir, std::string_view suffix)
{
    const std::string random = UnpredictableName();
    if (random.empty())
        return {};
    std::string name = dir;
    name += kTemporaryPrefix;
    name += random;
    name += suffix;
    return name;
}

// Creates a new file of the owner only under a fresh name in dir: the descriptor, with
// path set, or -1 (errno tells why).
int CreateExclusive(const std::string& dir, std::string_view suffix, std::string& path)
{
    constexpr int kAttempts = 64;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string candidate = TemporaryName(dir, suffix);
        if (candidate.empty())
            return -1;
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

// The name under which the kernel lets an unnamed file be linked into a directory.
std::string ProcPathOf(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// An unnamed file in dir that no one sees and that vanishes with its descriptor, so that a
// write killed midway leaves nothing; -1 where the file system or /proc does not allow it.
int CreateUnnamed(const std::string& dir)
{
#ifdef O_TMPFILE
    const std::string where = dir.empty() ? std::string(".") : dir;
    const int fd = ::open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (::access(ProcPathOf(fd).c_str(), F_OK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
#else
    (void)dir;
    return -1;
#endif
}

// Gives the unnamed file of fd a fresh temporary name in dir: true with path set.
bool LinkUnnamed(int fd, const std::string& dir, std::string_view suffix, std::string& path)
{
    constexpr int kAttempts = 64;
    const std::string source = ProcPathOf(fd);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string candidate = TemporaryName(dir, suffix);
        if (candidate.empty())
            return false;
        if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            path = std::move(candidate);
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// Removes this user's temporary files older than a day from dir: what writes killed
// midway left there. Each directory is looked at once per run, so that writing many files
// into one directory does not read it again and again.
void RemoveStaleTemporaries(const std::string& dir)
{
    static std::mutex mutex;
    static std::set<std::string> visited;
    {
        const std::lock_guard lock(mutex);
        if (!visited.insert(dir).second)
            return;
    }
    const std::string where = dir.empty() ? std::string(".") : dir;
    const int dirFd = ::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    DIR* stream = ::fdopendir(dirFd);
    if (stream == nullptr) {
        ::close(dirFd);
        return;
    }
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(stream)) {
        const std::string_view name(entry->d_name);
        if (!name.starts_with(kTemporaryPrefix))
            continue;
        struct stat info {};
        if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != ::geteuid() || now - info.st_mtime < kStaleSeconds)
            continue;
        ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(stream);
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

// The temporary files handed over to writers by name (HandOver), until Commit or Discard.
class HandedOverFiles {
public:
    void Add(const std::string& path)
    {
        const std::lock_guard lock(mutex_);
        paths_.insert(path);
    }
    void Remove(const std::string& path)
    {
        const std::lock_guard lock(mutex_);
        paths_.erase(path);
    }
    bool Holds(std::string_view path)
    {
        const std::lock_guard lock(mutex_);
        return paths_.find(std::string(path)) != paths_.end();
    }

private:
    std::mutex mutex_;
    std::set<std::string> paths_;
};

HandedOverFiles& HandedOver()
{
    static HandedOverFiles files;
    return files;
}

} // namespace

bool IsHandedOverTemporary(std::string_view path) { return !path.empty() && HandedOver().Holds(path); }

ReplacementFile::ReplacementFile(std::string_view target, Durability durability, std::string_view suffix)
    : durability_(durability), target_(ResolvedTarget(target))
{
    if (target_.empty() || !MayReplace(target_))
        return;
    _splitpath(target_, nullptr, &dir_, nullptr, nullptr);
    suffix_ = suffix;
    RemoveStaleTemporaries(dir_);
    fd_ = CreateUnnamed(dir_);
    if (fd_ < 0)
        fd_ = CreateExclusive(dir_, suffix, temporary_);
    open_ = fd_ >= 0;
}

ReplacementFile::~ReplacementFile() { Discard(); }

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), open_(std::exchange(other.open_, false)), leftUnflushed_(other.leftUnflushed_),
      durability_(other.durability_), target_(std::move(other.target_)), dir_(std::move(other.dir_)),
      suffix_(std::move(other.suffix_)), temporary_(std::exchange(other.temporary_, {}))
{
}

ReplacementFile& ReplacementFile::operator=(ReplacementFile&& other) noexcept
{
    if (this != &other) {
        Discard();
        fd_ = std::exchange(other.fd_, -1);
        open_ = std::exchange(other.open_, false);
        leftUnflushed_ = other.leftUnflushed_;
        durability_ = other.durability_;
        target_ = std::move(other.target_);
        dir_ = std::move(other.dir_);
        suffix_ = std::move(other.suffix_);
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
    // A writer by name needs a name: the unnamed file gets its temporary one now.
    if (fd_ >= 0 && temporary_.empty() && !LinkUnnamed(fd_, dir_, suffix_, temporary_))
        open_ = false;
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
    if (open_)
        HandedOver().Add(temporary_);
}

bool ReplacementFile::Commit()
{
    if (!open_)
        return false;
    open_ = false;
    // After a hand-over the content is what the writer left at the temporary path; it is
    // opened without following a link, so only an ordinary file is ever renamed.
    if (fd_ < 0)
        fd_ = ::open(temporary_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat own {};
    bool ok = fd_ >= 0 && ::fstat(fd_, &own) == 0 && S_ISREG(own.st_mode);
    if (ok && durability_ != Durability::kQuick) {
        struct stat old {};
        const bool replacing = ::stat(target_.c_str(), &old) == 0;
        const mode_t mode = replacing ? (old.st_mode & 07777) : (0666 & ~CurrentUmask());
        leftUnflushed_ = durability_ == Durability::kDurableReplacing && !replacing;
        ok = ::fchmod(fd_, mode) == 0 && (leftUnflushed_ || ::fsync(fd_) == 0);
    }
    // An unnamed file is linked to a fresh name just before the rename: only a kill between
    // the two leaves it behind, under the prefix that a later write removes.
    if (ok && temporary_.empty())
        ok = LinkUnnamed(fd_, dir_, suffix_, temporary_);
    if (fd_ >= 0)
        ok = ::close(std::exchange(fd_, -1)) == 0 && ok;
    ok = ok && ::rename(temporary_.c_str(), target_.c_str()) == 0;
    if (!ok && !temporary_.empty())
        ::unlink(temporary_.c_str());
    HandedOver().Remove(temporary_);
    temporary_.clear();
    return ok;
}

void ReplacementFile::Discard()
{
    open_ = false;
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        HandedOver().Remove(temporary_);
    }
    temporary_.clear();
}
