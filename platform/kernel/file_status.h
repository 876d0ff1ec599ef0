// File status: what the run time's status call reports about a file.
#pragma once
#include <cstdint>
#include <string_view>

struct FileStatus {
    // Time of the last modification in seconds since 1970, as a 32-bit unsigned stamp
    // (earlier times give 0, later than 2106 the largest stamp).
    std::uint32_t modified = 0;
    std::uint64_t size = 0;
    bool directory = false;
    bool regular = false;
};

// Seconds since 1970 as such a stamp.
std::uint32_t TimeStampOf(long long seconds);

// Follows symbolic links. false when the status cannot be read (status then left as is).
bool GetFileStatus(std::string_view path, FileStatus& status);
