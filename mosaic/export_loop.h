// The export loop: reads each source picture through the format dispatcher and writes it
// into the target directory under its base name and the target extension. The Export
// button of the path dialog and the command-line export both run it; they differ in what
// they do with a failure (ask whether to go on, or print it and go on).
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/win_types.h"

struct ExportOptions;

// One picture to export. An entry without a base name or a full path counts as a step of
// the loop but is not exported.
struct ExportSource {
    std::string fullPath;
    std::string baseName;
};

// How the sources are read: the owner of any box the readers show, and whether the user is
// asked for the resolution of each Photo CD source (on this thread: never when the sources
// are read on worker threads); without asking every Photo CD source is read at
// photoCdResolution (0 to 2).
struct ExportReading {
    HWND owner = nullptr;
    HINSTANCE instance = nullptr;
    bool askPhotoCdSize = false;
    std::int16_t photoCdResolution = 2;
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

// Runs the loop over sources, writing with options (whose writers record in them what they
// record). Progress after the n-th source is step × n, truncated. Each target is written
// under a temporary name beside it and moved into place only when it was written completely;
// an existing target is replaced only by a complete new file.
ExportOutcome ExportPictures(std::span<const ExportSource> sources, std::string_view targetDirectory,
                             std::string_view extension, const ExportReading& reading, ExportOptions& options,
                             double step, ExportReporter& reporter);

// One picture of a batch and the file it becomes.
struct ExportJob {
    ExportSource source;
    std::string target;
};

// The loop of ExportPictures over jobs with their own targets, converting on `threads`
// worker threads (1: all on this thread); every job writes with its own copy of options. Every file comes out as one
// thread writes it, and the reporter hears of every job on this thread in the order of jobs. A job that reads or writes
// a file an earlier job writes (or reads) waits for that job, so the files are the same as one after the other. Sources
// that must be drawn (metafiles) are read on this thread. A new file is flushed to the disk together with the others of
// a group, before it is reported as written; a file that replaces an existing one is flushed before it replaces it. A
// reporter that stops the export ends it after the jobs already under way.
ExportOutcome ExportJobs(std::span<const ExportJob> jobs, const ExportReading& reading, const ExportOptions& options,
                         int threads, ExportReporter& reporter);
