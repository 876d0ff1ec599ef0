// Whole-file reads and writes, for decoders that parse a file from memory through a
// ByteReader and for writers that build their output in memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/kernel/decode_budget.h"

// Opens an existing ordinary file for reading: the descriptor, or -1 when the file cannot be
// opened or is no ordinary file. The open never blocks, so a FIFO or a device named like a
// picture is refused at once, before a single byte is read; the descriptor itself blocks as
// usual. Every file the program reads is opened through this.
int OpenOrdinaryFileForReading(std::string_view path);
// The same with the access mode O_RDONLY, O_WRONLY or O_RDWR.
int OpenOrdinaryFile(std::string_view path, int access);

// The whole content of an ordinary file; nullopt when it cannot be opened or read, or when
// it is larger than most bytes (at most what a global block may be).
std::optional<std::vector<std::uint8_t>> ReadWholeFile(std::string_view path, std::size_t most = SIZE_MAX);

// The whole file a decoder parses, counted in the process's decode budget while it is held: a
// file can be far larger than the picture made from it (an uncompressed picture read reduced
// for a thumbnail). Its bytes are counted before they are read, so a worker decode waits for
// them first.
struct DecodedFileBytes {
    std::unique_ptr<DecodeBudget::Held> counted; // the bytes' count, given back with them
    std::vector<std::uint8_t> bytes;
};
std::optional<DecodedFileBytes> ReadFileToDecode(std::string_view path);

// The first bytes of an ordinary file, at most most of them (fewer for a shorter file; none
// when it cannot be opened).
std::vector<std::uint8_t> ReadFilePrefix(std::string_view path, std::size_t most);

// The most one write call is given. The kernel backs one large write with large pages of
// the page cache and clears them at once, which costs far more than the same bytes in pieces
// of this size (a PCX export of 2.9 MB files spent 40 % of its time there).
inline constexpr std::size_t kWritePiece = std::size_t{256} << 10;

// Writes all bytes to an open descriptor in pieces of at most kWritePiece, again after an
// interruption; false on any failure.
bool WriteAllTo(int fd, std::span<const std::uint8_t> bytes);

// Creates or truncates the file and writes all bytes; false on any failure.
bool WriteWholeFile(std::string_view path, std::span<const std::uint8_t> bytes);

// A file written from its start by a writer that never holds it whole: what Put is given
// collects in a buffer and goes to the file in pieces of kWritePiece. The first failure is
// kept; Close tells whether every byte reached the file.
class BufferedFileWriter {
public:
    static constexpr std::size_t kBufferSize = kWritePiece;

    // Creates or truncates the file; IsOpen tells whether that worked.
    explicit BufferedFileWriter(std::string_view path);
    // Closes the file; bytes still buffered are dropped (a writer that gives up leaves it so).
    ~BufferedFileWriter();
    BufferedFileWriter(const BufferedFileWriter&) = delete;
    BufferedFileWriter& operator=(const BufferedFileWriter&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    void Put(std::span<const std::uint8_t> bytes);
    // The bytes put so far: the offset of the next one.
    std::uint64_t Position() const { return written_ + buffer_.size(); }
    // Replaces bytes already put, from offset on (a field filled in at the end: in the buffer,
    // or in the file); a range beyond what was put fails the file.
    void Overwrite(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    // Writes what is buffered and closes the file: false when the file could not be created
    // or any write, or the close, failed.
    bool Close();

private:
    void Drain();

    int fd_ = -1;
    bool failed_ = false;
    std::uint64_t written_ = 0; // bytes that left the buffer
    std::vector<std::uint8_t> buffer_;
};
