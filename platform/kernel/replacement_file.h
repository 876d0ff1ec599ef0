// A new content for a file, written beside it into a temporary file and renamed over it
// in one step, so that the file is never seen truncated or half-written: until Commit the
// old file (or none) stays as it was. Every program file that replaces another one (saved
// settings, exports, cache copies) is written through this class.
//
// Where the file system allows it the temporary file has no name (O_TMPFILE) until Commit
// links it beside the target and renames it over it: a write killed midway leaves nothing.
// Elsewhere, and for writers that open the file by name, it is created safely in a
// directory others may write to: exclusively (O_CREAT | O_EXCL | O_NOFOLLOW, so nothing
// planted there is ever followed or reused), under ".vellumi-tmp-" and a short
// unpredictable name that does not depend on the target's name (so a target name of any
// length the file system allows can be replaced). Such files of this user older than a day,
// left by a killed write, are removed when the program next writes into that directory.
#pragma once
#include <string>
#include <string_view>

// Whether path is the temporary file of a ReplacementFile that was handed over to a writer by
// name and is not yet committed or discarded. Such a file is already a replacement: a writer
// that creates it writes it in place, as its ReplacementFile commits or discards it.
bool IsHandedOverTemporary(std::string_view path);

class ReplacementFile {
public:
    enum class Durability {
        // The content is flushed to the disk before the rename, and the file gets the
        // permissions of the file it replaces (or the usual ones for a new file).
        kDurable,
        // As kDurable when the target exists: it is replaced only by flushed content. A new
        // file is renamed into place unflushed, for the caller to flush together with others
        // (FlushFilesAndDirectories) before it reports the file as written.
        kDurableReplacing,
        // No flush and no change of permissions (the file stays readable by its owner
        // only): for files the program can make again, such as thumbnail cache copies.
        kQuick,
    };

    // Creates the temporary file in the directory of target (the real file when target is a
    // symbolic link, which then stays and points at the new content). suffix ends the
    // temporary name (an extension for writers that choose their format by it). IsOpen
    // tells whether that worked; it fails with errno EACCES for an existing target the user
    // may not write, and with EISDIR for one that is no ordinary file.
    explicit ReplacementFile(std::string_view target, Durability durability = Durability::kDurable,
                             std::string_view suffix = {});
    // Discards the temporary file unless it was committed.
    ~ReplacementFile();
    ReplacementFile(ReplacementFile&& other) noexcept;
    ReplacementFile& operator=(ReplacementFile&& other) noexcept;
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    bool IsOpen() const { return open_; }
    // The descriptor of the temporary file (read and write); -1 after HandOver.
    int Descriptor() const { return fd_; }
    // The path of the temporary file, for a writer that opens files by name: empty while the
    // file has no name, that is until HandOver where the file system allows unnamed files.
    const std::string& TemporaryPath() const { return temporary_; }
    // The file that Commit replaces (the end of target's chain of links).
    const std::string& Target() const { return target_; }
    // Writes all of the content; false on any failure.
    bool WriteAll(std::string_view bytes);
    // Gives the temporary file its name, closes the descriptor and leaves the file to a
    // writer that opens it by TemporaryPath (and may replace it there); Commit then takes
    // what is at that path.
    void HandOver();
    // Closes the content and renames it over the target (flushed and with the target's
    // permissions when durable). false (target unchanged) on any failure.
    bool Commit();
    // Closes and removes the temporary file; the target stays as it was.
    void Discard();
    // After a successful Commit of kDurableReplacing: true when the new file was not flushed
    // (it replaced nothing) and the caller still has to flush it.
    bool LeftUnflushed() const { return leftUnflushed_; }

private:
    int fd_ = -1;
    bool open_ = false;
    bool leftUnflushed_ = false;
    Durability durability_ = Durability::kDurable;
    std::string target_;
    std::string dir_;    // the target's directory, with its '/' at the end
    std::string suffix_; // ends the temporary name
    std::string temporary_;
};
