// A file written from its start in pieces, for writers that produce a file as they go rather
// than build it whole in memory. Small pieces are gathered in a buffer of a fixed size and
// written together; a piece larger than the buffer goes to the file at once.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

class FileOutput {
public:
    static constexpr std::size_t kBufferSize = std::size_t{512} * 1024;

    // Creates or truncates the file (as WriteWholeFile does). IsOpen tells whether that worked.
    explicit FileOutput(std::string_view path, std::size_t bufferSize = kBufferSize);
    // Closes the file; what was not finished may be missing from it.
    ~FileOutput();
    FileOutput(const FileOutput&) = delete;
    FileOutput& operator=(const FileOutput&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    // Appends bytes. After a failed write nothing more is written, and Finish reports it.
    void Write(std::span<const std::uint8_t> bytes);
    // Replaces bytes already appended, from offset on (a field filled in at the end).
    void Overwrite(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    // The bytes appended so far: the offset of the next one.
    std::uint64_t Position() const { return written_ + buffer_.size(); }
    // Writes what is buffered and closes the file; true when every write succeeded.
    bool Finish();

private:
    bool Flush();

    int fd_ = -1;
    bool failed_ = false;
    std::uint64_t written_ = 0; // bytes in the file, before the buffer
    std::size_t capacity_;
    std::vector<std::uint8_t> buffer_;
};
