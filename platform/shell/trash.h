// Moving files to the desktop's trash, the way file managers do, so that their trash can
// restore them: a file on the home's file system goes to the home trash
// ($XDG_DATA_HOME/Trash), a file on another mount to the trash at the top of that mount
// ($topdir/.Trash/$uid when $topdir/.Trash is a real directory with the sticky bit, else
// $topdir/.Trash-$uid). The .trashinfo file is written before the file moves; a name that
// is taken already gets a number. A symbolic link is trashed as the link.
#pragma once
#include <string>
#include <string_view>

// The trash directories of one trash: files/ and info/ below it.
struct TrashDirectories {
    std::string files;
    std::string info;
};

// Moves path into the trash of its file system; the trashed name (inside files/) on
// success, an empty string when no trash could be made there or the move failed (the file
// then stays where it was).
std::string MoveToTrash(std::string_view path);

// The same for a file below topDir, which plays the top directory of a mount that is not
// the home's: its .Trash/$uid or .Trash-$uid receives the file.
std::string MoveToTrashOnTop(std::string_view path, std::string_view topDir);

// The home trash: $XDG_DATA_HOME/Trash, or ~/.local/share/Trash.
std::string HomeTrashDirectory();
