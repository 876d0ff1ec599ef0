// The process's working directory and the directory operations of the run time.
#pragma once
#include <optional>
#include <string>
#include <string_view>

// The absolute path of the working directory; nullopt when it cannot be determined (for
// instance when it was removed).
std::optional<std::string> GetWorkingDirectory();

// Each returns true on success.
bool ChangeDirectory(std::string_view path);
bool MakeDirectory(std::string_view path);
// Makes the directory unless a directory of that name exists already (perhaps made by another
// program a moment ago): true when there is one now.
bool EnsureDirectory(std::string_view path);
// Removes an ordinary file (never a directory).
bool RemoveFile(std::string_view path);
