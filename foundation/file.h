// The file access object of the foundation classes (MStorable stores into it) and of the
// pictures: opens a file by path when constructed,
// reads and writes blocks of any size, seeks, knows the file's size, and records the outcome
// of every step in a status code, so that a caller can run a sequence of steps and look at
// the status once at the end. A step on a File whose status shows an error does nothing and
// returns that status. The file is closed when the object goes.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "foundation/mobject.h"
#include "foundation/mstring.h"
#include "platform/kernel/file_handle.h"

class File : public MObject {
public:
    // Status codes.
    static constexpr WORD kReady = 1; // the last step succeeded
    static constexpr WORD kOpenFailed = 3;
    static constexpr WORD kReadFailed = 4; // read failed or read past the end
    static constexpr WORD kAtEnd = 5;      // the last read or write ended exactly at the size
    static constexpr WORD kWriteFailed = 6;
    static constexpr WORD kSeekFailed = 7;
    static constexpr WORD kCloseFailed = 8;

    // Open modes of the program: read, and create or truncate for writing.
    static constexpr UINT kReadMode = OF_READ | OF_PROMPT | OF_CANCEL;    // 0x2800
    static constexpr UINT kWriteMode = OF_CREATE | OF_PROMPT | OF_CANCEL; // 0x3800

    // Opens path with the OpenFile mode; the status is 3 when that failed.
    File(std::string_view path, UINT mode);
    File(const MString& path, UINT mode);
    // A second File on the same path and mode, opened again; it takes over the size.
    File(const File& other);
    File& operator=(const File&) = delete;
    ~File() override;

    std::int32_t SetClassInfo() override;
    std::unique_ptr<MObject> Clone() const override;
    void InitMembers() override;

    WORD Open();
    WORD Read(void* buffer, int count);
    // Any amount, in pieces of at most 65535 bytes.
    WORD ReadHuge(void* buffer, DWORD count);
    WORD Write(const void* buffer, int count);
    WORD WriteHuge(const void* buffer, DWORD count);
    // origin 0 from the start, 1 from the current position, 2 from the end.
    WORD Seek(LONG offset, int origin);
    WORD SeekTo(LONG offset) { return Seek(offset, 0); }
    // The size of the file now; 0 when it is not open. Leaves position and status alone.
    DWORD GetSize() const;
    WORD GetStatus() const { return status; }
    void SetStatus(WORD value) { status = value; }
    WORD Close();

    WORD ReadHuge(std::span<std::uint8_t> buffer) { return ReadHuge(buffer.data(), static_cast<DWORD>(buffer.size())); }
    WORD WriteHuge(std::span<const std::uint8_t> buffer)
    {
        return WriteHuge(buffer.data(), static_cast<DWORD>(buffer.size()));
    }

    bool IsOpen() const { return isOpen != 0; }
    DWORD GetPosition() const { return position; }
    DWORD GetRecordedSize() const { return size; }
    const MString& GetPath() const { return *path; }

private:
    // true, with status 4 set in place of 5, when a read must not run.
    bool ReadRefused();
    // The status after a read or write that moved all its bytes.
    void SetStatusFromPosition();
    bool OpenedForWriting() const { return (mode & (OF_CREATE | OF_WRITE | OF_READWRITE)) != 0; }

    WORD isOpen = 0;
    WORD status = 0;
    FileHandle handle;
    std::unique_ptr<OFSTRUCT> openInfo;
    UINT mode = 0;
    DWORD position = 0;
    DWORD size = 0;
    std::unique_ptr<MString> path;
    // Whether any byte was read or written, and whether a write failed: a file created for
    // writing is kept only when something was written and every write succeeded.
    bool touched = false;
    bool writeFailed = false;
};

// 1 when a directory search for ordinary files finds path, otherwise 0.
WORD FileExists(std::string_view path);
