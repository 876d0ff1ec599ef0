/*
 * Opens, reads, writes, seeks and closes files through a handle that holds either a plain
 * descriptor or a ReplacementFile. OpenFile chooses between them: creation goes through a
 * replacement where one can be set up, and other opens use a descriptor directly. Reads, writes
 * and seeks reach both through Descriptor(). A handle ends in _lclose, which commits a
 * replacement, or in DiscardFile, which drops it; destruction and move assignment go through
 * _lclose and so commit too.
 */
#include "platform/kernel/file_handle.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/kernel/file_io.h"
#include "platform/kernel/replacement_file.h"

namespace {

constexpr UINT kAccessMask = OF_READ | OF_WRITE | OF_READWRITE;

int AccessFlags(UINT mode)
{
    // OF_READ is 0 and cannot be tested as a bit, so it falls to the default, as does the
    // undefined value 3. OF_CREATE | OF_WRITE is 0x1001 and masks to OF_WRITE.
    switch (mode & kAccessMask) {
    case OF_WRITE: return O_WRONLY;
    case OF_READWRITE: return O_RDWR;
    default: return O_RDONLY;
    }
}

} // namespace

FileHandle::FileHandle() = default;

// The result of the commit is lost here; a caller that needs it, or wants the new file dropped,
// must call _lclose or DiscardFile first.
FileHandle::~FileHandle() { _lclose(*this); }

FileHandle::FileHandle(FileHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), replacement_(std::move(other.replacement_)),
      createdPath_(std::move(other.createdPath_))
{
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    // Without this test a self-assignment would close the file it is meant to keep.
    if (this != &other) {
        _lclose(*this);
        fd_ = std::exchange(other.fd_, -1);
        replacement_ = std::move(other.replacement_);
        createdPath_ = std::move(other.createdPath_);
    }
    return *this;
}

int FileHandle::Descriptor() const { return replacement_ ? replacement_->Descriptor() : fd_; }

FileHandle OpenFile(std::string_view path, OFSTRUCT& info, UINT mode)
{
    info.szPathName.assign(path);
    info.fFixedDisk = 1;
    info.nErrCode = 0;
    FileHandle file;
    const std::string name(path);
    if (name.empty()) {
        info.nErrCode = ENOENT;
        return file;
    }
    if (!(mode & OF_CREATE)) {
        file.fd_ = OpenOrdinaryFile(name, AccessFlags(mode));
    } else {
        struct stat existing {};
        // Must come before any open with O_CREAT, after which it could no longer be told whether
        // the file was there already.
        const bool exists = ::stat(name.c_str(), &existing) == 0;
        if (exists && !S_ISREG(existing.st_mode)) {
            info.nErrCode = EISDIR;
            return file;
        }
        // The temporary file of a replacement under way is written in place: its own
        // replacement commits it.
        auto replacement = IsHandedOverTemporary(name) ? nullptr : std::make_unique<ReplacementFile>(name);
        if (!replacement) {
            file.fd_ = ::open(name.c_str(), O_RDWR | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
        } else if (replacement->IsOpen()) {
            file.replacement_ = std::move(replacement);
        } else {
            // The directory takes no new names, but the file itself may be writable.
            file.fd_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
            // Only a file that this call brought into being is remembered, so DiscardFile never
            // unlinks one that existed before.
            if (file.fd_ >= 0 && !exists)
                file.createdPath_ = name;
        }
    }
    // errno still belongs to the open that failed last, so no other system call may come in
    // between.
    if (!file.IsOpen())
        info.nErrCode = static_cast<WORD>(errno);
    return file;
}

FileHandle _lopen(std::string_view path, UINT access)
{
    OFSTRUCT info;
    // The mask strips OF_CREATE, so this path can neither create nor truncate a file.
    return OpenFile(path, info, access & kAccessMask);
}

UINT _lread(const FileHandle& file, void* buffer, UINT count)
{
    auto* out = static_cast<std::uint8_t*>(buffer);
    UINT done = 0;
    while (done < count) {
        const ssize_t n = ::read(file.Descriptor(), out + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        // An error after some bytes have arrived returns their count instead, so those bytes are
        // not lost to the caller.
        if (n < 0 && done == 0)
            return static_cast<UINT>(HFILE_ERROR);
        if (n <= 0)
            break;
        done += static_cast<UINT>(n);
    }
    return done;
}

UINT _lwrite(const FileHandle& file, const void* buffer, UINT count)
{
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    UINT done = 0;
    while (done < count) {
        const ssize_t n = ::write(file.Descriptor(), in + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return done == 0 ? static_cast<UINT>(HFILE_ERROR) : done;
        done += static_cast<UINT>(n);
    }
    return done;
}

LONG _llseek(const FileHandle& file, LONG offset, int origin)
{
    const int whence = origin == SEEK_FROM_START     ? SEEK_SET
                       : origin == SEEK_FROM_CURRENT ? SEEK_CUR
                       : origin == SEEK_FROM_END     ? SEEK_END
                                                     : -1;
    const int fd = file.Descriptor();
    if (whence < 0 || fd < 0)
        return HFILE_ERROR;
    const off_t before = ::lseek(fd, 0, SEEK_CUR);
    const off_t after = ::lseek(fd, offset, whence);
    if (after < 0)
        return HFILE_ERROR;
    // From position 2147483000 an offset of 1000 would lead to 2147484000, above 2147483647, so
    // the move is undone.
    if (after > std::numeric_limits<LONG>::max()) { // beyond what a 32-bit position can say
        ::lseek(fd, before, SEEK_SET);
        return HFILE_ERROR;
    }
    return static_cast<LONG>(after);
}

HFILE _lclose(FileHandle& file)
{
    bool ok = true;
    if (file.replacement_) {
        ok = file.replacement_->Commit();
        file.replacement_.reset();
    }
    // The close stands before "&& ok" so that it runs even after a failed commit. The exchange
    // clears fd_ first, so a failed close is not tried again.
    if (file.fd_ >= 0)
        ok = ::close(std::exchange(file.fd_, -1)) == 0 && ok;
    file.createdPath_.clear();
    return ok ? 0 : HFILE_ERROR;
}

bool DiscardFile(FileHandle& file)
{
    if (file.replacement_) {
        file.replacement_->Discard();
        file.replacement_.reset();
        return true;
    }
    // Taken out before _lclose, which clears createdPath_.
    const std::string created = std::move(file.createdPath_);
    const bool ok = _lclose(file) == 0;
    if (!created.empty())
        ::unlink(created.c_str());
    return ok;
}
