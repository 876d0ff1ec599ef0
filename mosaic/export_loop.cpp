#include "mosaic/export_loop.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>

#include "picture/export_options.h"
#include "picture/format_picture.h"
#include "platform/gdi/gdi_types.h"
#include "platform/kernel/decode_budget.h"
#include "platform/kernel/disk_flush.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/replacement_file.h"
#include "platform/user/dialogs/message_box.h"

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

struct JobOutcome {
    WriteResult result = WriteResult::Failed;
    bool leftUnflushed = false; // a new file, written but not yet flushed to the disk
    bool needsWindow = false;   // a source that is drawn: read on the window's thread
    std::vector<MessageBoxRequest> messages;
};

// Reads one source and writes it to target through a temporary file. On a worker thread a
// source that must be drawn is left alone (needsWindow).
JobOutcome ExportOne(const ExportSource& source, const std::string& target, const ExportReading& reading,
                     ExportOptions& options, ReplacementFile::Durability durability, bool onWorker)
{
    JobOutcome outcome;
    const PictureFormat* format = FormatToRead(source.fullPath);
    const bool drawn = format && !format->onWorkerThread;
    if (onWorker && drawn) {
        outcome.needsWindow = true;
        return outcome;
    }
    // A worker waits for the memory of its picture, its copy and the writer in the process's
    // budget; this thread is counted there without waiting.
    std::optional<DecodeBudget::WorkerDecode> decode;
    if (onWorker)
        decode.emplace(DecodeBudget::kPictureAndCopy);
    // The packed DIB stays for the writers (freeAfterLoad 0); a device bitmap is only for
    // drawing, which an export never does.
    CTambFmt2Bmp picture;
    picture.hwnd = reading.owner;
    picture.hInstance = reading.instance;
    picture.fileName.Assign(source.fullPath.c_str());
    picture.rasterOp = SRCCOPY;
    picture.askPhotoCdSize = reading.askPhotoCdSize ? 1 : 0;
    picture.photoCdResolution = reading.photoCdResolution;
    picture.deviceDeferred = !drawn;
    picture.valid = static_cast<std::int16_t>(picture.Load());
    if (!picture.valid) {
        outcome.result = WriteResult::Unreadable;
        return outcome;
    }
    // A target that is the source itself would replace the original by a converted copy.
    if (IsSameFile(source.fullPath, target))
        return outcome;
    // The writers open their file by name: they fill the temporary file, which keeps the
    // target's extension (it chooses the writer). A target the user may not write is
    // refused here, before anything is written.
    ReplacementFile replacement(target, durability, ExtensionOf(target));
    if (!replacement.IsOpen())
        return outcome;
    replacement.HandOver();
    // On failure only the temporary file goes; an existing target stays as it was.
    if (picture.Save(replacement.TemporaryPath().c_str(), options) == 1 && replacement.Commit()) {
        outcome.result = WriteResult::Written;
        outcome.leftUnflushed = replacement.LeftUnflushed();
    }
    return outcome;
}

bool HasFiles(const ExportJob& job)
{
    return !job.source.baseName.empty() && !job.source.fullPath.empty() && !job.target.empty();
}

// A name for the file path reaches, for telling whether two jobs meet at one file.
std::string FileKey(const std::string& path)
{
    std::error_code ec;
    auto key = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    return ec ? path : key.string();
}

// For each job, the last earlier job that must be finished before it starts (-1: none): one
// that writes the file this job reads or writes, or reads the file this job writes.
std::vector<std::ptrdiff_t> MustFollow(std::span<const ExportJob> jobs)
{
    std::vector<std::ptrdiff_t> follows(jobs.size(), -1);
    std::map<std::string, std::ptrdiff_t> lastWriter;
    std::map<std::string, std::ptrdiff_t> lastReader;
    auto latest = [](const std::map<std::string, std::ptrdiff_t>& map, const std::string& key) {
        const auto it = map.find(key);
        return it == map.end() ? std::ptrdiff_t{-1} : it->second;
    };
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        const std::string reads = FileKey(jobs[j].source.fullPath);
        const std::string writes = FileKey(jobs[j].target);
        follows[j] = std::max({latest(lastWriter, reads), latest(lastWriter, writes), latest(lastReader, writes)});
        lastReader[reads] = static_cast<std::ptrdiff_t>(j);
        lastWriter[writes] = static_cast<std::ptrdiff_t>(j);
    }
    return follows;
}

// How many finished jobs are reported together: their new files are flushed at once.
constexpr std::size_t kFlushGroup = 64;

// The jobs of ExportJobs and what became of them, shared by the workers and this thread.
class JobBoard {
public:
    JobBoard(std::span<const ExportJob> jobs, const ExportReading& reading, const ExportOptions& options)
        : jobs_(jobs), reading_(reading), options_(options), follows_(MustFollow(jobs)), outcomes_(jobs.size()),
          ready_(jobs.size(), false), finished_(jobs.size(), false)
    {
    }

    // Worker threads: take the next job, run it once the jobs it follows are finished.
    void Work()
    {
        for (std::size_t i = next_++; i < jobs_.size(); i = next_++) {
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return stopping_ || finishedPrefix_ > follows_[i]; });
                if (stopping_)
                    return;
            }
            JobOutcome outcome = Run(i, true);
            const std::lock_guard lock(mutex_);
            outcomes_[i] = std::move(outcome);
            ready_[i] = true;
            if (!outcomes_[i].needsWindow)
                MarkFinished(i);
            changed_.notify_all();
        }
    }

    // This thread: the outcome of job i, run here when no worker may run it.
    JobOutcome Take(std::size_t i, bool withWorkers)
    {
        JobOutcome outcome;
        if (withWorkers) {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return ready_[i]; });
            outcome = std::move(outcomes_[i]);
        }
        if (!withWorkers || outcome.needsWindow)
            outcome = Run(i, false);
        const std::lock_guard lock(mutex_);
        if (!finished_[i])
            MarkFinished(i);
        changed_.notify_all();
        return outcome;
    }

    void Stop()
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        next_ = jobs_.size();
        changed_.notify_all();
    }

private:
    JobOutcome Run(std::size_t i, bool onWorker)
    {
        if (!HasFiles(jobs_[i]))
            return {};
        // Boxes of the readers and writers are kept and shown by this thread in order; what
        // the writers record goes into the job's own options.
        ScopedThreadMessageCapture capture;
        ExportOptions options = options_;
        JobOutcome outcome = ExportOne(jobs_[i].source, jobs_[i].target, reading_, options,
                                       ReplacementFile::Durability::kDurableReplacing, onWorker);
        auto messages = capture.Take();
        outcome.messages.insert(outcome.messages.end(), messages.begin(), messages.end());
        return outcome;
    }

    // With the mutex held.
    void MarkFinished(std::size_t i)
    {
        finished_[i] = true;
        while (static_cast<std::size_t>(finishedPrefix_) < finished_.size() && finished_[finishedPrefix_])
            ++finishedPrefix_;
    }

    std::span<const ExportJob> jobs_;
    const ExportReading& reading_;
    const ExportOptions& options_;
    const std::vector<std::ptrdiff_t> follows_;
    std::vector<JobOutcome> outcomes_;
    std::vector<bool> ready_;           // an outcome waits in outcomes_
    std::vector<bool> finished_;        // its files are written and may be read
    std::ptrdiff_t finishedPrefix_ = 0; // jobs 0 .. finishedPrefix_ - 1 are all finished
    std::atomic<std::size_t> next_{0};
    bool stopping_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
};

// Flushes the new files of a group; a file that could not be flushed (or whose directory
// could not) counts as failed and goes, as it replaced nothing.
void FlushGroup(std::span<const std::size_t> group, std::span<const ExportJob> jobs, std::vector<JobOutcome>& outcomes)
{
    std::vector<std::string> files;
    for (std::size_t i : group)
        if (outcomes[i].leftUnflushed)
            files.push_back(jobs[i].target);
    if (files.empty() || FlushFilesAndDirectories(files))
        return;
    // Rare: find which ones failed.
    for (std::size_t i : group) {
        if (!outcomes[i].leftUnflushed || FlushFilesAndDirectories({&jobs[i].target, 1}))
            continue;
        outcomes[i].result = WriteResult::Failed;
        ::unlink(jobs[i].target.c_str());
    }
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
                             std::string_view extension, const ExportReading& reading, ExportOptions& options,
                             double step, ExportReporter& reporter)
{
    ExportOutcome outcome;
    int n = 0;
    for (const ExportSource& source : sources) {
        ++n;
        if (source.baseName.empty() || source.fullPath.empty())
            continue;
        const std::string target = ExportTargetPath(targetDirectory, source, extension);
        switch (ExportOne(source, target, reading, options, ReplacementFile::Durability::kDurable, false).result) {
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

ExportOutcome ExportJobs(std::span<const ExportJob> jobs, const ExportReading& reading, const ExportOptions& options,
                         int threads, ExportReporter& reporter)
{
    ExportOutcome outcome;
    JobBoard board(jobs, reading, options);
    const std::size_t workerCount = threads > 1 ? std::min<std::size_t>(static_cast<std::size_t>(threads), jobs.size())
                                                : 0;
    std::vector<std::jthread> workers;
    for (std::size_t w = 0; w < workerCount; ++w)
        workers.emplace_back([&board] { board.Work(); });

    std::vector<JobOutcome> outcomes(jobs.size());
    std::vector<std::size_t> group;
    // Reports a group in order once its new files are on the disk; false when stopped.
    auto report = [&] {
        FlushGroup(group, jobs, outcomes);
        for (std::size_t i : group) {
            const ExportJob& job = jobs[i];
            for (const MessageBoxRequest& box : outcomes[i].messages)
                MessageBox(box.owner, box.text, box.caption, box.flags);
            switch (outcomes[i].result) {
            case WriteResult::Unreadable:
                outcome.unreadable.push_back(job.source.fullPath);
                reporter.Unreadable(job.source);
                break;
            case WriteResult::Failed:
                ++outcome.failed;
                if (!reporter.ContinueAfterFailure(job.source, job.target)) {
                    outcome.completed = false;
                    return false;
                }
                break;
            case WriteResult::Written:
                ++outcome.written;
                reporter.Written(job.source, job.target);
                break;
            }
        }
        group.clear();
        return true;
    };
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const ExportJob& job = jobs[i];
        outcomes[i] = board.Take(i, workerCount > 0);
        // An entry without a name exports nothing and is not reported.
        if (!HasFiles(job))
            continue;
        group.push_back(i);
        if ((group.size() >= kFlushGroup || i + 1 == jobs.size()) && !report()) {
            board.Stop();
            return outcome;
        }
    }
    if (!group.empty() && !report())
        board.Stop();
    return outcome;
}
