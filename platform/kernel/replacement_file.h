// A new content for a file, written beside it under a temporary name and renamed over it
// in one step, so that the file is never seen truncated or half-written: until Commit the
// old file (or none) stays as it was.
#pragma once
#include <string>
#include <string_view>

class ReplacementFile {
public:
    // Creates the temporary file in the directory of target (the real file when target is a
    // symbolic link). IsOpen tells whether that worked.
    explicit ReplacementFile(std::string_view target);
    // Discards the temporary file unless it was committed.
    ~ReplacementFile();
    ReplacementFile(ReplacementFile&& other) noexcept;
    ReplacementFile& operator=(ReplacementFile&& other) noexcept;
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    // The descriptor of the temporary file (read and write).
    int Descriptor() const { return fd_; }
    // Writes all of the content; false on any failure.
    bool WriteAll(std::string_view bytes);
    // Flushes the content to the disk, closes it and renames it over the target; an
    // existing target keeps its permissions. false (target unchanged) on any failure.
    bool Commit();
    // Closes and removes the temporary file; the target stays as it was.
    void Discard();

private:
    int fd_ = -1;
    std::string target_;
    std::string temporary_;
};
