// The export loop: reads each source picture through the format dispatcher and writes it
// into the target directory under its base name and the target extension. The Export
// button of the path dialog and the command-line export both run it; they differ in what
// they do with a failure (ask whether to go on, or print it and go on).
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/win_types.h"

// One picture to export. An entry without a base name or a full path counts as a step of
// the loop but is not exported.
struct ExportSource {
    std::string fullPath;
    std::string baseName;
};

// How the sources are read: the owner of any box the readers show, and whether a Photo CD
// source asks for its resolution.
struct ExportReading {
    HWND owner = nullptr;
    HINSTANCE instance = nullptr;
    bool askPhotoCdSize = false;
};

// What the loop tells its caller, and the one thing it asks.
class ExportReporter {
public:
    virtual ~ExportReporter() = default;
    // A source was read but could not be written to target (or target is the source itself):
    // true goes on with the next picture, false ends the export.
    virtual bool ContinueAfterFailure(const ExportSource& source, const std::string& target) = 0;
    virtual void Written(const ExportSource& /*source*/, const std::string& /*target*/) {}
    // A source could not be read; nothing was written for it.
    virtual void Unreadable(const ExportSource& /*source*/) {}
    // Progress in percent after each exported picture (it may pass 100).
    virtual void Progress(int /*percent*/) {}
};

struct ExportOutcome {
    bool completed = true; // false when the reporter stopped the export
    int written = 0;
    int failed = 0;
    std::vector<std::string> unreadable; // full paths, in the order met
};

// The target extension of a type text of the path dialog: everything from the dot after
// the '*' ("*.gif" → ".gif", "*.jpeg" → ".jpeg"); empty when the text has no such dot, so
// that every picture then fails as a type the dispatcher cannot write.
std::string TargetExtensionFromType(std::string_view type);

// targetDirectory (with its separator at the end) + the source's base name + extension.
std::string ExportTargetPath(std::string_view targetDirectory, const ExportSource& source, std::string_view extension);

// Runs the loop over sources. Progress after the n-th source is step × n, truncated.
// Each target is written under a temporary name beside it and moved into place only when
// it was written completely; an existing target is replaced only by a complete new file.
ExportOutcome ExportPictures(std::span<const ExportSource> sources, std::string_view targetDirectory,
                             std::string_view extension, const ExportReading& reading, double step,
                             ExportReporter& reporter);
