/*
 * Exports the marked pictures of a mosaic together with the current one. ExportMarked collects the
 * sources and passes them to ExportPictures, which calls back into QuestionReporter for failures
 * and progress. Unreadable pictures raise no question: their paths come back in the outcome and
 * share one message at the end.
 */
#include "mosaic/export_marked.h"

#include <algorithm>
#include <string>
#include <vector>

#include "mosaic/export_loop.h"
#include "mosaic/mosaic_wnd.h"
#include "mosaic/slide_file.h"
#include "platform/user/cursor.h"
#include "platform/user/dialogs/message_box.h"

namespace {

// The unreadable pictures the closing message names before it only counts the rest.
constexpr std::size_t kNamedUnreadable = 3;

class QuestionReporter : public ExportReporter {
public:
    QuestionReporter(HWND owner, const std::function<void(int)>& progress) : owner_(owner), progress_(progress) {}

    bool ContinueAfterFailure(const ExportSource& source, const std::string&) override
    {
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
        const std::string text = "An Error has occured. Can't export\n<" + source.fullPath + ">\nContinue Export ?";
        const bool goOn = MessageBox(owner_, text, "Export Message", MB_ICONERROR | MB_YESNO | MB_TASKMODAL) == IDYES;
        // After any other answer the arrow stays until ExportMarked restores the earlier cursor.
        if (goOn)
            SetCursor(LoadCursor(nullptr, IDC_WAIT));
        return goOn;
    }
    void Progress(int percent) override
    {
        // Calling an empty std::function would throw, so a caller may pass one to go without
        // progress.
        if (progress_)
            progress_(percent);
    }

private:
    HWND owner_;
    // Held by reference: the caller's function must outlive the reporter.
    const std::function<void(int)>& progress_;
};

// Expects at least one path; with 5 it names three and ends with "and 2 more."
std::string UnreadableMessage(const std::vector<std::string>& paths)
{
    std::string text = paths.size() == 1
                           ? "1 picture could not be read and was not exported:"
                           : std::to_string(paths.size()) + " pictures could not be read and were not exported:";
    for (std::size_t i = 0; i < std::min(paths.size(), kNamedUnreadable); ++i)
        text += "\n<" + paths[i] + ">";
    if (paths.size() > kNamedUnreadable)
        text += "\nand " + std::to_string(paths.size() - kNamedUnreadable) + " more.";
    return text;
}

} // namespace

int ExportMarked(MosaicWnd& mosaic, std::string_view targetDirectory, std::string_view extension,
                 ExportOptions& options, const std::function<void(int)>& progress)
{
    // 1. The wait cursor; the progress step per marked picture.
    const HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    const int marked = mosaic.GetMarkedCount();
    // With 4 marked the step is 25; an unmarked current picture is then a fifth source and takes
    // progress to 125.
    const double step = marked > 0 ? 100.0 / marked : 0.0;

    // 2. Every marked item and the current one, in display order.
    std::vector<ExportSource> sources;
    for (int i = 0; const SlideFile* item = mosaic.GetItem(i); ++i) {
        // One test for both cases, so a current picture that is also marked is exported once.
        if (item->marked || i == mosaic.GetCurrent())
            sources.push_back({std::string(item->fullPath().View()), std::string(item->baseName().View())});
    }
    // The user is asked for each Photo CD size, which is possible because ExportPictures reads on
    // this thread.
    const ExportReading reading{mosaic.GetGridWindow(), mosaic.GetInstance(), true};
    QuestionReporter reporter(mosaic.GetGridWindow(), progress);
    const ExportOutcome outcome = ExportPictures(sources, targetDirectory, extension, reading, options, step, reporter);

    // 3. The cursor that was shown before.
    SetCursor(previous);
    if (!outcome.unreadable.empty())
        MessageBox(mosaic.GetGridWindow(), UnreadableMessage(outcome.unreadable), "Export Message",
                   MB_OK | MB_ICONEXCLAMATION);
    // Failed or unreadable pictures still give 1; 0 means the export was ended at a question.
    return outcome.completed ? 1 : 0;
}
