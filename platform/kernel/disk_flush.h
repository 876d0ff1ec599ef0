// Flushing written files to the disk in groups: a tool that writes many new files flushes
// them together at the end (one journal commit covers them all) instead of one by one.
#pragma once
#include <span>
#include <string>

// Flushes the content of every file of paths, then the directories that hold them (each
// once), so that the files and their names survive a crash. false when any flush failed.
bool FlushFilesAndDirectories(std::span<const std::string> paths);
