// Files by handle, as the KERNEL functions OpenFile, _lopen, _lread, _lwrite, _llseek and
// _lclose give them. A handle owns its file and closes it when it goes.
//
// A file opened with OF_CREATE is written under a temporary name beside its path and takes
// its place when it is closed, so a save that fails half-way never destroys the file that
// was there before; DiscardFile drops it, leaving the old file (or none) in place.
// Only ordinary files can be opened; there is no prompt for a missing file.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/kernel/win_types.h"

class ReplacementFile;

using HFILE = int;
inline constexpr HFILE HFILE_ERROR = -1;

inline constexpr UINT OF_READ = 0x0000;
inline constexpr UINT OF_WRITE = 0x0001;
inline constexpr UINT OF_READWRITE = 0x0002;
inline constexpr UINT OF_CANCEL = 0x0800;
inline constexpr UINT OF_CREATE = 0x1000;
inline constexpr UINT OF_PROMPT = 0x2000;

inline constexpr int SEEK_FROM_START = 0;
inline constexpr int SEEK_FROM_CURRENT = 1;
inline constexpr int SEEK_FROM_END = 2;

// What OpenFile reports about the file it opened.
struct OFSTRUCT {
    BYTE fFixedDisk = 0;
    WORD nErrCode = 0;      // the system's error number when opening failed
    std::string szPathName; // the path as opened
};

class FileHandle {
public:
    FileHandle();
    ~FileHandle();
    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool IsOpen() const { return Descriptor() >= 0; }
    // The descriptor, -1 when nothing is open.
    int Descriptor() const;

private:
    friend FileHandle OpenFile(std::string_view, OFSTRUCT&, UINT);
    friend HFILE _lclose(FileHandle&);
    friend bool DiscardFile(FileHandle&);

    int fd_ = -1;                                  // a file opened in place
    std::unique_ptr<ReplacementFile> replacement_; // a file being created
    std::string createdPath_;                      // created in place, removed by DiscardFile
};

// Opens path with the mode flags above (OF_PROMPT and OF_CANCEL change nothing). A closed
// handle, the "error handle", when the file cannot be opened or is no ordinary file.
FileHandle OpenFile(std::string_view path, OFSTRUCT& info, UINT mode);
// Opens an existing file with OF_READ, OF_WRITE or OF_READWRITE.
FileHandle _lopen(std::string_view path, UINT access);

// Reads up to count bytes; the number read (fewer only at the end of the file), or
// HFILE_ERROR as UINT when nothing could be read because of an error.
UINT _lread(const FileHandle& file, void* buffer, UINT count);
// Writes count bytes; the number written, or HFILE_ERROR as UINT on an error.
UINT _lwrite(const FileHandle& file, const void* buffer, UINT count);
// Moves the file position (origin SEEK_FROM_START, _CURRENT or _END); the new position, or
// HFILE_ERROR with the position unchanged.
LONG _llseek(const FileHandle& file, LONG offset, int origin);
// Closes the file (a created file takes its place now); 0, or HFILE_ERROR when closing
// failed. The handle is closed afterwards in either case.
HFILE _lclose(FileHandle& file);
// Closes a file opened with OF_CREATE and drops it: a file that did not exist before is
// gone, one that did keeps its old content. Other files are just closed. false when
// closing failed.
bool DiscardFile(FileHandle& file);
