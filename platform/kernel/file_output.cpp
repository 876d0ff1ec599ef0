/*
 * Writes a file front to back through a buffer of chosen capacity, while letting earlier bytes be
 * replaced. The buffer holds the bytes that follow offset written_, so each write must advance
 * written_ by what left for the file. The first failure sets failed_, which turns later calls into
 * no-ops until Finish reports it.
 */
#include "platform/kernel/file_output.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "platform/kernel/file_io.h"

FileOutput::FileOutput(std::string_view path, std::size_t bufferSize)
    : fd_(::open(std::string(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)), capacity_(bufferSize)
{
    buffer_.reserve(capacity_);
}

FileOutput::~FileOutput()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool FileOutput::Flush()
{
    if (failed_ || fd_ < 0)
        return false;
    if (!buffer_.empty() && !WriteAllTo(fd_, buffer_)) {
        failed_ = true;
        return false;
    }
    written_ += buffer_.size();
    buffer_.clear();
    return true;
}

void FileOutput::Write(std::span<const std::uint8_t> bytes)
{
    if (failed_ || fd_ < 0)
        return;
    // With 512 KiB of capacity and 500 KiB gathered, a piece of 20 KiB first flushes the 500 and
    // is then buffered alone. Flushing first also keeps the order when a large piece bypasses the
    // buffer.
    if (buffer_.size() + bytes.size() > capacity_) {
        if (!Flush())
            return;
        if (bytes.size() >= capacity_) {
            // Too large to gather: straight to the file.
            if (!WriteAllTo(fd_, bytes))
                failed_ = true;
            else
                written_ += bytes.size();
            return;
        }
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

void FileOutput::Overwrite(std::uint64_t offset, std::span<const std::uint8_t> bytes)
{
    if (failed_ || fd_ < 0)
        return;
    if (offset > Position() || bytes.size() > Position() - offset) {
        failed_ = true; // only bytes already appended can be replaced
        return;
    }
    // The part that is still in the buffer is replaced there, the rest in the file.
    std::size_t inFile = 0;
    // With 1000 bytes written, 8 bytes for offset 996 put four in the file and four at buffer
    // index 0.
    if (offset < written_)
        inFile = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), written_ - offset));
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
    if (inFile < bytes.size())
        std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(inFile), bytes.end(),
                  buffer_.begin() + static_cast<std::ptrdiff_t>(offset + inFile - written_));
}

bool FileOutput::Finish()
{
    // Flush also fails when nothing is open, so a second Finish returns false.
    const bool ok = Flush();
    if (fd_ >= 0 && ::close(fd_) != 0)
        failed_ = true;
    fd_ = -1;
    return ok && !failed_;
}
