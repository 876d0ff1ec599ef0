/*
 * Wraps a file handle in an object whose status decides whether the next step may run: after a
 * failure, reads, writes and seeks return that status without touching the file. The constructors
 * open the file at once, so callers learn of a failure from the status. The object keeps its own
 * position and recorded size, and both must follow the real file for seeks and end detection to
 * work. Close, also run by the destructor, decides whether a written file is kept.
 */
#include "foundation/file.h"

#include "platform/kernel/dir_search.h"

namespace {

// The largest piece that one _lread or _lwrite moves in ReadHuge and WriteHuge.
constexpr DWORD kPiece = 65535;
constexpr UINT kReadError = static_cast<UINT>(HFILE_ERROR);

} // namespace

File::File(std::string_view name, UINT openMode)
{
    // This clears the path and the open information, so it must run before they are created.
    File::InitMembers();
    File::SetClassInfo();
    mode = openMode;
    openInfo = std::make_unique<OFSTRUCT>();
    path = std::make_unique<MString>(name);
    Open();
    // Measured after Open, since an unopened handle gives 0.
    size = GetSize();
}

File::File(const MString& name, UINT openMode) : File(name.View(), openMode) {}

File::File(const File& other) : MObject(other)
{
    File::InitMembers();
    File::SetClassInfo();
    mode = other.mode;
    openInfo = std::make_unique<OFSTRUCT>(*other.openInfo);
    path = std::make_unique<MString>(*other.path);
    size = other.size;
    // The copy opens the path again with its own handle and starts at position 0, wherever the
    // other one stands; the size is taken over, not measured.
    Open();
}

File::~File() { Close(); }

std::int32_t File::SetClassInfo() { return AssignClassInfo("File"); }

std::unique_ptr<MObject> File::Clone() const { return CloneOf(*this); }

void File::InitMembers()
{
    isOpen = 0;
    status = 0;
    handle = FileHandle();
    openInfo.reset();
    mode = 0;
    position = 0;
    size = 0;
    path.reset();
    touched = false;
    writeFailed = false;
}

WORD File::Open()
{
    handle = OpenFile(path->View(), *openInfo, mode);
    if (!handle.IsOpen()) {
        isOpen = 0;
        status = kOpenFailed;
    } else {
        isOpen = 1;
        status = kReady;
    }
    return status;
}

void File::SetStatusFromPosition()
{
    if (position < size)
        status = kReady;
    else if (position == size)
        status = kAtEnd;
    // beyond the recorded size (a file that grew): unchanged
}

// The end is reported once as kAtEnd, together with the last data; only a further read turns it
// into kReadFailed.
bool File::ReadRefused()
{
    if (status == kAtEnd) // the last step ended at the end: nothing is left to read
        status = kReadFailed;
    return status != kReady;
}

WORD File::Read(void* buffer, int count)
{
    if (ReadRefused())
        return status;
    // A count of 0 or less changes the status, so later reads are refused too; ReadHuge returns
    // the failure for 0 but leaves the status alone.
    if (count <= 0) {
        status = kReadFailed;
        return status;
    }
    const UINT got = _lread(handle, buffer, static_cast<UINT>(count));
    if (got == kReadError) {
        status = kReadFailed;
        return status;
    }
    // A short read still moves the position: asking for 100 bytes with 40 left advances by 40,
    // then reports kReadFailed.
    position += got;
    touched = touched || got > 0;
    if (got == static_cast<UINT>(count))
        SetStatusFromPosition();
    else
        status = kReadFailed;
    return status;
}

WORD File::ReadHuge(void* buffer, DWORD count)
{
    if (ReadRefused())
        return status;
    if (count == 0)
        return kReadFailed;
    auto* out = static_cast<std::uint8_t*>(buffer);
    // The loop runs from exactly 65535 bytes up: 131080 bytes take two pieces and leave 10 for
    // Read.
    while (count > kPiece - 1) {
        const UINT got = _lread(handle, out, kPiece);
        if (got != kPiece) {
            if (got != kReadError)
                position += got;
            status = kReadFailed;
            return status;
        }
        position += kPiece;
        touched = true;
        out += kPiece;
        count -= kPiece;
    }
    if (count == 0) { // the pieces took it all: nothing is left to read
        SetStatusFromPosition();
        return status;
    }
    return Read(out, static_cast<int>(count));
}

WORD File::Write(const void* buffer, int count)
{
    if (status != kReady)
        return status;
    // A negative count is written as 0 bytes.
    const UINT wanted = count < 0 ? 0 : static_cast<UINT>(count);
    if (_lwrite(handle, buffer, wanted) == wanted) {
        position += wanted;
        touched = touched || wanted > 0;
        status = kReady;
    } else {
        // Remembered for Close, which then discards the file.
        writeFailed = true;
        status = kWriteFailed;
    }
    return status;
}

WORD File::WriteHuge(const void* buffer, DWORD count)
{
    if (status != kReady)
        return status;
    if (count == 0)
        return kWriteFailed;
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    while (count > kPiece - 1) {
        if (_lwrite(handle, in, kPiece) != kPiece) {
            writeFailed = true;
            status = kWriteFailed;
            return status;
        }
        position += kPiece;
        touched = true;
        in += kPiece;
        count -= kPiece;
    }
    // When the pieces took everything, no call is made and 0 equals the remaining count, which is
    // a success.
    const UINT written = count == 0 ? 0 : _lwrite(handle, in, count);
    if (written == count) {
        position += written;
        touched = touched || written > 0;
        SetStatusFromPosition();
    } else {
        if (written != kReadError)
            position += written;
        writeFailed = true;
        status = kWriteFailed;
    }
    return status;
}

WORD File::Seek(LONG offset, int origin)
{
    if (status != kReady && status != kAtEnd)
        return status;
    const LONG landed = _llseek(handle, offset, origin);
    // The landing place is compared with the one asked for: from position 100, an offset of -30
    // must land on 70. The sum is formed in 64 bits so that it cannot overflow. Seeking past the
    // end from origin 2 counts as a failure.
    const bool failed = landed == HFILE_ERROR || (origin == 0 && landed != offset) ||
                        (origin == 1 && landed != std::int64_t{position} + offset) || (origin == 2 && offset > 0);
    if (failed) {
        // Keep the file where the object says it is, so later steps read what they expect.
        _llseek(handle, static_cast<LONG>(position), 0);
        status = kSeekFailed;
        return status;
    }
    position = static_cast<DWORD>(landed);
    // A seek clears kAtEnd, so reading can go on from the new place.
    status = kReady;
    return status;
}

DWORD File::GetSize() const
{
    if (!handle.IsOpen())
        return 0;
    // The file pointer goes to the end and back to the recorded position, so the next read or
    // write is not disturbed.
    const LONG end = _llseek(handle, 0, 2);
    _llseek(handle, static_cast<LONG>(position), 0);
    return end == HFILE_ERROR ? 0 : static_cast<DWORD>(end);
}

WORD File::Close()
{
    if (handle.IsOpen()) {
        // A successful read sets touched as well, so it also counts against discarding.
        if (OpenedForWriting() && (!touched || writeFailed)) {
            // A save that wrote nothing, or failed on the way, leaves no file of its own
            // behind: what was there before stays as it was.
            DiscardFile(handle);
        } else if (_lclose(handle) != 0) {
            isOpen = 0;
            status = kCloseFailed;
            return status;
        }
    }
    isOpen = 0;
    // A file that never opened ends here too, its kOpenFailed replaced by kReady.
    status = kReady;
    return status;
}

WORD FileExists(std::string_view path)
{
    find_t found;
    // _dos_findfirst returns 0 when it finds an entry, so the answer is turned round.
    return _dos_findfirst(path, _A_NORMAL, &found) == 0 ? 1 : 0;
}
