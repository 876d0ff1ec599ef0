/*
 * Reads and writes files through raw descriptors, with loops that go on after short transfers and
 * interruptions. Readers open through OpenOrdinaryFile, which turns away anything but ordinary
 * files; the whole-file readers then take the size from the open descriptor, check it against the
 * limits and read at most that much. Writers share CreateForWriting and WriteAllTo.
 * BufferedFileWriter adds a buffer whose start lies at offset written_ in the file, and a failure
 * flag that, once set, stops further output and makes Close return false.
 */
#include "platform/kernel/file_io.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/kernel/global_block.h"

namespace {

// Closes a descriptor when it goes.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int d) : fd(d) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // A copy would close the same descriptor twice, the second time perhaps after its number had
    // gone to another file.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

} // namespace

int OpenOrdinaryFileForReading(std::string_view path) { return OpenOrdinaryFile(path, O_RDONLY); }

int OpenOrdinaryFile(std::string_view path, int access)
{
    if (path.empty())
        return -1;
    const int fd = ::open(std::string(path).c_str(), access | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat info {};
    // The check is made on the open descriptor, not on the path, so the file that was checked is
    // the one that gets read or written.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        // Set after the close, which may itself change errno; OpenFile copies this value into
        // nErrCode.
        errno = EISDIR;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

namespace {

// The size of an open file, when it may be read whole.
std::optional<std::size_t> WholeSize(int fd, std::size_t most)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return std::nullopt;
    const auto size = static_cast<std::uint64_t>(status.st_size);
    // The block limit holds even when most is SIZE_MAX: a file of exactly 1 GiB passes, one byte
    // more is refused.
    if (size > GlobalBlock::kMaxSize || size > most)
        return std::nullopt;
    return static_cast<std::size_t>(size);
}

// Reads up to size bytes from the start; fewer when the file shrank while it was read.
std::vector<std::uint8_t> ReadUpTo(int fd, std::size_t size)
{
    // The size is fixed beforehand, so bytes added to the file during the read are left out.
    std::vector<std::uint8_t> bytes(size);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // the file shrank while it was read: keep what came
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

} // namespace

namespace {

// The whole file; its bytes counted in the decode budget before they are read when asked.
std::optional<DecodedFileBytes> ReadWhole(std::string_view path, std::size_t most, bool counted)
{
    Descriptor file(OpenOrdinaryFileForReading(path));
    if (file.fd < 0)
        return std::nullopt;
    const auto size = WholeSize(file.fd, most);
    if (!size)
        return std::nullopt;
    DecodedFileBytes read;
    // Files below kCountedBytes stay uncounted and leave counted null. The count is taken before
    // ReadUpTo allocates the buffer, so any wait happens while little memory is held.
    if (counted && *size >= DecodeBudget::kCountedBytes)
        read.counted = std::make_unique<DecodeBudget::Held>(*size);
    read.bytes = ReadUpTo(file.fd, *size);
    return read;
}

} // namespace

std::optional<std::vector<std::uint8_t>> ReadWholeFile(std::string_view path, std::size_t most)
{
    auto read = ReadWhole(path, most, false);
    if (!read)
        return std::nullopt;
    return std::move(read->bytes);
}

std::optional<DecodedFileBytes> ReadFileToDecode(std::string_view path) { return ReadWhole(path, SIZE_MAX, true); }

std::vector<std::uint8_t> ReadFilePrefix(std::string_view path, std::size_t most)
{
    std::vector<std::uint8_t> head;
    Descriptor file(OpenOrdinaryFileForReading(path));
    if (file.fd < 0)
        return head;
    // The full amount is allocated even for a short file, so most should be a modest number; the
    // resize at the end cuts it to what arrived.
    head.resize(most);
    std::size_t done = 0;
    while (done < head.size()) {
        const ssize_t n = ::read(file.fd, head.data() + done, head.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    head.resize(done);
    return head;
}

bool WriteAllTo(int fd, std::span<const std::uint8_t> bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, std::min(bytes.size() - done, kWritePiece));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

namespace {

int CreateForWriting(std::string_view path)
{
    // O_TRUNC empties an existing file at once, before the first byte is written, so its old
    // content is gone even if the writing fails later.
    return ::open(std::string(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

} // namespace

bool WriteWholeFile(std::string_view path, std::span<const std::uint8_t> bytes)
{
    Descriptor file(CreateForWriting(path));
    return file.fd >= 0 && WriteAllTo(file.fd, bytes);
}

BufferedFileWriter::BufferedFileWriter(std::string_view path) : fd_(CreateForWriting(path))
{
    if (fd_ >= 0)
        buffer_.reserve(kBufferSize);
}

BufferedFileWriter::~BufferedFileWriter()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void BufferedFileWriter::Put(std::span<const std::uint8_t> bytes)
{
    if (fd_ < 0 || failed_)
        return;
    while (!bytes.empty()) {
        const std::size_t room = kBufferSize - buffer_.size();
        // Input is cut to the room left, and a full buffer is drained at once, so the buffer never
        // stays full between calls and never outgrows its reserve.
        const std::size_t taken = std::min(room, bytes.size());
        buffer_.insert(buffer_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(taken));
        bytes = bytes.subspan(taken);
        if (buffer_.size() == kBufferSize)
            Drain();
    }
}

void BufferedFileWriter::Drain()
{
    if (!failed_ && !WriteAllTo(fd_, buffer_))
        failed_ = true;
    // Advanced even after a failure, so Position() stays consistent for the caller; failed_
    // already decides the outcome.
    written_ += buffer_.size();
    buffer_.clear();
}

void BufferedFileWriter::Overwrite(std::uint64_t offset, std::span<const std::uint8_t> bytes)
{
    if (fd_ < 0 || failed_)
        return;
    // Subtracting from Position() after the first test avoids the overflow that offset +
    // bytes.size() could have.
    if (offset > Position() || bytes.size() > Position() - offset) {
        failed_ = true;
        return;
    }
    // The part that left the buffer is replaced in the file, the rest in the buffer.
    const auto inFile =
        static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), written_ - std::min(offset, written_)));
    // With 100 bytes written and 50 buffered, 20 bytes for offset 90 split into ten for the file
    // and ten for buffer index 0. pwrite leaves the file position alone, so later drains still
    // append at the end.
    for (std::size_t done = 0; done < inFile;) {
        const ssize_t n = ::pwrite(fd_, bytes.data() + done, inFile - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            failed_ = true;
            return;
        }
        done += static_cast<std::size_t>(n);
    }
    std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(inFile), bytes.end(),
              buffer_.begin() + static_cast<std::ptrdiff_t>(offset + inFile - written_));
}

bool BufferedFileWriter::Close()
{
    if (fd_ < 0)
        return false;
    Drain();
    // Closed even when draining failed, so the descriptor is not leaked; fd_ then becomes -1,
    // which keeps the destructor from closing it again and makes a second Close return false.
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    return closed && !failed_;
}
