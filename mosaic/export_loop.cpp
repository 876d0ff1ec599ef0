#include "mosaic/export_loop.h"

#include <filesystem>

#include "picture/format_picture.h"
#include "platform/gdi/gdi_types.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/replacement_file.h"

namespace {

std::string ExtensionOf(const std::string& path)
{
    std::string ext;
    _splitpath(path, nullptr, nullptr, nullptr, &ext);
    return ext;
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
    // The writers open their file by name: they fill the temporary file, which keeps the
    // target's extension (it chooses the writer). A target the user may not write is
    // refused here, before anything is written.
    ReplacementFile replacement(target, ReplacementFile::Durability::kDurable, ExtensionOf(target));
    if (!replacement.IsOpen())
        return WriteResult::Failed;
    replacement.HandOver();
    if (picture.Save(replacement.TemporaryPath().c_str()) == 1 && replacement.Commit())
        return WriteResult::Written;
    // Only the temporary file goes; an existing target stays as it was.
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
