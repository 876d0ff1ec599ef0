#include "mosaic/export_loop.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "picture/format_picture.h"
#include "platform/gdi/gdi_types.h"
#include "platform/kernel/paths.h"

namespace {

// A new empty file beside target, created exclusively under a short unpredictable name
// that keeps target's extension (the extension chooses the writer). Empty on failure.
std::string CreateTemporaryBeside(const std::string& target)
{
    std::string dir, ext;
    _splitpath(target, nullptr, &dir, nullptr, &ext);
    std::string pattern = dir + ".vellumi-XXXXXX" + ext;
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemps(name.data(), static_cast<int>(ext.size()), O_CLOEXEC);
    if (fd < 0)
        return {};
    ::close(fd);
    return name.data();
}

// The process's file creation mask (reading it means setting it briefly).
mode_t CreationMask()
{
    static const mode_t mask = [] {
        const mode_t m = ::umask(022);
        ::umask(m);
        return m;
    }();
    return mask;
}

// Gives the written temporary file the permissions of the target it replaces (or those of
// a new file) and renames it over the target.
bool MoveIntoPlace(const std::string& temporary, const std::string& target)
{
    struct stat old {};
    const mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : (0666 & ~CreationMask());
    return ::chmod(temporary.c_str(), mode) == 0 && std::rename(temporary.c_str(), target.c_str()) == 0;
}

bool IsSameFile(const std::string& a, const std::string& b)
{
    std::error_code ec;
    return a == b || std::filesystem::equivalent(a, b, ec);
}

enum class WriteResult { Written, Failed, Unreadable };

// Reads one source and writes it to target through a temporary file.
WriteResult ExportOne(const ExportSource& source, const std::string& target, const ExportReading& reading)
{
    // The packed DIB stays for the writers (freeAfterLoad 0).
    CTambFmt2Bmp picture(reading.owner, reading.instance, source.fullPath.c_str(), SRCCOPY, 0,
                         reading.askPhotoCdSize ? 1 : 0);
    if (!picture.valid)
        return WriteResult::Unreadable;
    // A target that is the source itself would replace the original by a converted copy.
    if (IsSameFile(source.fullPath, target))
        return WriteResult::Failed;
    const std::string temporary = CreateTemporaryBeside(target);
    if (temporary.empty())
        return WriteResult::Failed;
    if (picture.Save(temporary.c_str()) == 1 && MoveIntoPlace(temporary, target))
        return WriteResult::Written;
    // Only the temporary file goes; an existing target stays as it was.
    std::remove(temporary.c_str());
    return WriteResult::Failed;
}

} // namespace

std::string TargetExtensionFromType(std::string_view type)
{
    const std::size_t star = type.find('*');
    if (star == std::string_view::npos)
        return {};
    const std::size_t dot = type.find('.', star + 1);
    if (dot == std::string_view::npos)
        return {};
    return std::string(type.substr(dot));
}

std::string ExportTargetPath(std::string_view targetDirectory, const ExportSource& source, std::string_view extension)
{
    std::string dir;
    _splitpath(WithTrailingSeparator(targetDirectory), nullptr, &dir, nullptr, nullptr);
    return dir + source.baseName + std::string(extension);
}

ExportOutcome ExportPictures(std::span<const ExportSource> sources, std::string_view targetDirectory,
                             std::string_view extension, const ExportReading& reading, double step,
                             ExportReporter& reporter)
{
    ExportOutcome outcome;
    int n = 0;
    for (const ExportSource& source : sources) {
        ++n;
        if (source.baseName.empty() || source.fullPath.empty())
            continue;
        const std::string target = ExportTargetPath(targetDirectory, source, extension);
        switch (ExportOne(source, target, reading)) {
        case WriteResult::Unreadable:
            // Skipped without output; the caller says so once at the end.
            outcome.unreadable.push_back(source.fullPath);
            reporter.Unreadable(source);
            break;
        case WriteResult::Failed:
            ++outcome.failed;
            if (!reporter.ContinueAfterFailure(source, target)) {
                outcome.completed = false;
                return outcome;
            }
            break;
        case WriteResult::Written:
            ++outcome.written;
            reporter.Written(source, target);
            break;
        }
        reporter.Progress(static_cast<int>(step * n));
    }
    return outcome;
}
