/*
 * Runs the open and save file dialogs as modal dialogs over a caller's OPENFILENAME, which is both
 * the request and the place for the answer. A FileDialog lives for one run: its start fills the
 * controls from the request, notifications then change the directory or pattern and refill the
 * lists, and OK checks the name and writes the results back. The caller's hook sees messages
 * first, except at the start, where it comes after the filling. Browsing moves the working
 * directory of the whole process. The error code outlives the run, so that it can be asked for
 * after the dialog has returned FALSE.
 */
#include "platform/shell/commdlg.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <map>

#include "platform/shell/commdlg_lists.h"
#include "platform/user/message_loop.h"
#include "platform/user/dialogs/message_box.h"
#include "platform/kernel/working_dir.h"

namespace {

// One value for the whole process, shared by both kinds of dialog and by CommDlgExtendedError;
// each run overwrites what the one before it left.
DWORD& LastError()
{
    static DWORD error = 0;
    return error;
}

// size counts the closing zero: "picture" into 5 bytes becomes "pict". The test for 0 must come
// first, as size - 1 would wrap round to a huge count.
void CopyCut(const std::string& text, char* buffer, DWORD size)
{
    if (buffer == nullptr || size == 0)
        return;
    const std::size_t n = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// Works on the text alone, without looking at the disk: "/a/b/../c" becomes "/a/c" even where b is
// a link that leads elsewhere.
std::string CleanPath(const std::string& path) { return QDir::cleanPath(QString::fromStdString(path)).toStdString(); }

// One run of a file dialog: its request, its current directory and type, and what its lists show.
class FileDialog {
public:
    // Keeps a reference to the request, which must therefore outlive the run.
    FileDialog(OPENFILENAME& request, bool save) : request_(request), save_(save) {}

    BOOL run()
    {
        // Cleared at the start, so that FALSE with an error of 0 means the user cancelled.
        LastError() = 0;
        const DialogTemplate* face = &(save_ ? SaveFileDialogTemplate() : OpenFileDialogTemplate());
        if (request_.Flags & OFN_ENABLETEMPLATE) {
            if (request_.lpTemplate == nullptr) {
                LastError() = CDERR_NOTEMPLATE;
                return FALSE;
            }
            face = request_.lpTemplate;
        }
        selectionChanged_ = RegisterWindowMessage(LBSELCHSTRING);
        // Must be read before the dialog runs, as changeDirectory moves the process's working
        // directory with each directory shown.
        const auto startDirectory = GetWorkingDirectory();
        const int result = DialogBoxParam(
            *face, request_.hwndOwner, [this](HWND d, UINT m, WPARAM w, LPARAM l) { return procedure(d, m, w, l); },
            reinterpret_cast<LPARAM>(&request_));
        // Done whether the user chose, cancelled or the dialog failed. Without the flag the
        // process stays in the directory shown last.
        if ((request_.Flags & OFN_NOCHANGEDIR) && startDirectory)
            ChangeDirectory(*startDirectory);
        // A negative result means that the dialog could not be run, which is kept apart from a
        // cancel by its error code.
        if (result < 0) {
            LastError() = CDERR_DIALOGFAILURE;
            return FALSE;
        }
        return result == TRUE ? TRUE : FALSE;
    }

private:
    // Returns 0, meaning "not handled", when the request has no active hook, so callers need no
    // test of their own.
    UINT hook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (!(request_.Flags & OFN_ENABLEHOOK) || !request_.lpfnHook)
            return 0;
        LPOFNHOOKPROC hook = request_.lpfnHook;
        return hook(dialog, message, wParam, lParam);
    }

    BOOL procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_INITDIALOG) {
            // Must be set before initialise, whose helpers reach the controls through dialog_.
            dialog_ = dialog;
            initialise();
            // The hook runs after the controls are filled, so it can change what they show; its
            // answer becomes the answer to the message.
            if (request_.Flags & OFN_ENABLEHOOK)
                return hook(dialog, message, wParam, lParam) != 0;
            return TRUE;
        }
        // A nonzero answer from the hook takes the message away from the code below, OK and Cancel
        // included.
        if (hook(dialog, message, wParam, lParam) != 0)
            return TRUE;
        if (message != WM_COMMAND)
            return FALSE;
        const int id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        switch (id) {
        case IDOK: accept(); return TRUE;
        case IDCANCEL: EndDialog(dialog, FALSE); return TRUE;
        case kHelpButton:
            // The owner shows the help; it learns of the request by the registered message.
            if (code == BN_CLICKED && request_.hwndOwner != nullptr)
                SendMessage(request_.hwndOwner, RegisterWindowMessage(HELPMSGSTRING), reinterpret_cast<WPARAM>(dialog),
                            reinterpret_cast<LPARAM>(&request_));
            return TRUE;
        case kDirectoryList:
            if (code == LBN_DBLCLK)
                enterDirectory(static_cast<int>(SendDlgItemMessage(dialog, kDirectoryList, LB_GETCURSEL, 0, 0)));
            else if (code == LBN_SELCHANGE)
                selectionNotice(kDirectoryList);
            return TRUE;
        case kFileList:
            if (code == LBN_SELCHANGE) {
                const WPARAM at = static_cast<WPARAM>(SendDlgItemMessage(dialog, kFileList, LB_GETCURSEL, 0, 0));
                const LRESULT length = SendDlgItemMessage(dialog, kFileList, LB_GETTEXTLEN, at, 0);
                // With no row selected the index is -1 and the length comes back negative; the
                // name field then keeps its text.
                if (length >= 0) {
                    std::string name(static_cast<std::size_t>(length), '\0');
                    SendDlgItemMessage(dialog, kFileList, LB_GETTEXT, at, reinterpret_cast<LPARAM>(name.data()));
                    SetDlgItemText(dialog, kFileNameEdit, name);
                }
                // Sent after the name field is set, so the hook already finds the new name there.
                selectionNotice(kFileList);
            } else if (code == LBN_DBLCLK) {
                // The name is taken from the edit field, where the selection change put it.
                accept();
            }
            return TRUE;
        case kFileTypeBox:
            if (code == CBN_SELCHANGE) {
                const int at = static_cast<int>(SendDlgItemMessage(dialog, kFileTypeBox, CB_GETCURSEL, 0, 0));
                // The row number serves as the position in filters_, so both must keep the same
                // order; the test keeps out -1 for no selection.
                if (at >= 0 && at < static_cast<int>(filters_.size()))
                    usePattern(filters_[at].pattern);
                selectionNotice(kFileTypeBox);
            } else if (code == CBN_KILLFOCUS) {
                typedPattern();
            }
            return TRUE;
        case kDriveList:
            if (code == CBN_SELCHANGE) {
                const int at = static_cast<int>(SendDlgItemMessage(dialog, kDriveList, CB_GETCURSEL, 0, 0));
                if (at >= 0 && at < static_cast<int>(drives_.size()))
                    changeDirectory(drives_[at]);
                selectionNotice(kDriveList);
            }
            return TRUE;
        default: return FALSE;
        }
    }

    // The order matters: pattern_ and drives_ must be ready before changeDirectory at the end,
    // which fills the lists from them.
    void initialise()
    {
        if (request_.lpstrTitle != nullptr)
            SetWindowText(dialog_, request_.lpstrTitle);
        if (request_.Flags & OFN_HIDEREADONLY)
            ShowWindow(GetDlgItem(dialog_, kReadOnlyBox), SW_HIDE);
        if (!(request_.Flags & OFN_SHOWHELP))
            ShowWindow(GetDlgItem(dialog_, kHelpButton), SW_HIDE);
        CheckDlgButton(dialog_, kReadOnlyBox, (request_.Flags & OFN_READONLY) ? BST_CHECKED : BST_UNCHECKED);

        // The types: the custom filter first when there is one, then the filters.
        filters_.clear();
        hasCustom_ = false;
        // Only the first pair of the custom text is used. It takes position 0 and moves the
        // ordinary filters up by one, which hasCustom_ records for the index sums.
        if (request_.lpstrCustomFilter != nullptr) {
            auto custom = ParseFilterText(request_.lpstrCustomFilter);
            if (!custom.empty()) {
                filters_.push_back(custom.front());
                hasCustom_ = true;
            }
        }
        for (FileFilter& filter : ParseFilterText(request_.lpstrFilter))
            filters_.push_back(std::move(filter));
        for (const FileFilter& filter : filters_)
            SendDlgItemMessage(dialog_, kFileTypeBox, CB_ADDSTRING, 0,
                               reinterpret_cast<LPARAM>(filter.description.c_str()));
        int typeIndex = 0;
        if (!filters_.empty()) {
            // nFilterIndex counts ordinary filters from 1. Index 2 is position 1 without a custom
            // filter and position 2 with one; 0 picks the first entry. An index past the end is
            // clamped: 9 with three filters gives position 2.
            const int wanted =
                request_.nFilterIndex == 0 ? 0 : static_cast<int>(request_.nFilterIndex) - (hasCustom_ ? 0 : 1);
            typeIndex = std::clamp(wanted, 0, static_cast<int>(filters_.size()) - 1);
            SendDlgItemMessage(dialog_, kFileTypeBox, CB_SETCURSEL, static_cast<WPARAM>(typeIndex), 0);
            pattern_ = filters_[typeIndex].pattern;
        } else {
            // Without filters the type box stays empty, but the file list still needs a pattern.
            pattern_ = "*.*";
        }

        // The directory: the initial one, else the one of the given file name, else the working one.
        std::string given = request_.lpstrFile != nullptr ? std::string(request_.lpstrFile) : std::string{};
        // The '/' is kept when the directory is cut from the given name, so "/cat.bmp" yields "/"
        // and not an empty path.
        std::string start;
        if (request_.lpstrInitialDir != nullptr && QFileInfo(request_.lpstrInitialDir).isDir())
            start = request_.lpstrInitialDir;
        else if (std::size_t slash = given.rfind('/');
                 slash != std::string::npos && QFileInfo(QString::fromStdString(given.substr(0, slash + 1))).isDir())
            start = given.substr(0, slash + 1);
        else
            start = GetWorkingDirectory().value_or("/");
        // Only the last part goes into the name field; its directory is dropped even when
        // lpstrInitialDir was used instead.
        if (std::size_t slash = given.rfind('/'); slash != std::string::npos)
            given = given.substr(slash + 1);

        drives_ = DialogDrives();
        for (const std::string& drive : drives_)
            SendDlgItemMessage(dialog_, kDriveList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(drive.c_str()));
        // One place is held back for the closing zero: a buffer of 256 allows 255 characters.
        SendDlgItemMessage(dialog_, kFileNameEdit, EM_LIMITTEXT, request_.nMaxFile > 1 ? request_.nMaxFile - 1 : 0, 0);
        SetDlgItemText(dialog_, kFileNameEdit, given.empty() ? pattern_ : given);
        // The name field starts selected, so what the user types replaces the pattern.
        SendDlgItemMessage(dialog_, kFileNameEdit, EM_SETSEL, 0, -1);
        // The start may be no directory, for instance when the working one was removed; the root
        // then gives the lists something to show.
        if (!changeDirectory(start))
            changeDirectory("/");
    }

    // Shows another directory and refills the lists that depend on it. Returns false, with nothing
    // changed, when the path is no directory.
    bool changeDirectory(const std::string& directory)
    {
        QFileInfo info(QString::fromStdString(directory));
        if (!info.isDir())
            return false;
        // A relative path is resolved against the working directory, so this has to come before
        // ChangeDirectory moves it.
        directory_ = CleanPath(info.absoluteFilePath().toStdString());
        ChangeDirectory(directory_);
        SetDlgItemText(dialog_, kCurrentDirectoryText, directory_);

        const std::string drive = DriveAmong(directory_, drives_);
        // The parameter may refer to a path inside directories_, as enterDirectory passes it, so
        // it must not be read after this assignment.
        directories_ = DirectoryListEntries(directory_, drive);
        SendDlgItemMessage(dialog_, kDirectoryList, LB_RESETCONTENT, 0, 0);
        // The last open entry wins: with rows open, open, closed the selection is row 1. Without
        // an open entry it is row 0.
        int current = 0;
        for (std::size_t i = 0; i < directories_.size(); ++i) {
            SendDlgItemMessage(dialog_, kDirectoryList, LB_ADDSTRING, 0,
                               reinterpret_cast<LPARAM>(directories_[i].name.c_str()));
            if (directories_[i].open)
                current = static_cast<int>(i);
        }
        SendDlgItemMessage(dialog_, kDirectoryList, LB_SETCURSEL, static_cast<WPARAM>(current), 0);
        // A drive that is not in the list gives -1, which clears the selection.
        auto driveAt = std::find(drives_.begin(), drives_.end(), drive);
        SendDlgItemMessage(
            dialog_, kDriveList, CB_SETCURSEL,
            driveAt == drives_.end() ? static_cast<WPARAM>(-1) : static_cast<WPARAM>(driveAt - drives_.begin()), 0);
        fillFiles();
        return true;
    }

    void fillFiles()
    {
        SendDlgItemMessage(dialog_, kFileList, LB_RESETCONTENT, 0, 0);
        for (const std::string& name : MatchingFiles(directory_, pattern_))
            SendDlgItemMessage(dialog_, kFileList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }

    // The name field follows the pattern only while it is empty or holds a pattern itself, so a
    // typed "cat.bmp" survives a change of type.
    void usePattern(const std::string& pattern)
    {
        pattern_ = pattern;
        if (HasWildcard(GetDlgItemText(dialog_, kFileNameEdit)) || GetDlgItemText(dialog_, kFileNameEdit).empty())
            SetDlgItemText(dialog_, kFileNameEdit, pattern_);
        fillFiles();
    }

    // A pattern typed into a type box with an edit field takes effect when the box is left.
    void typedPattern()
    {
        const std::string typed = QString::fromStdString(GetDlgItemText(dialog_, kFileTypeBox)).trimmed().toStdString();
        // An unchanged pattern is skipped, so merely leaving the box neither refills the list nor
        // calls the hook.
        if (typed.empty() || typed == pattern_ || !HasWildcard(typed))
            return;
        usePattern(typed);
        selectionNotice(kFileTypeBox);
    }

    void enterDirectory(int index)
    {
        // Catches the -1 of a list without a selection.
        if (index < 0 || index >= static_cast<int>(directories_.size()))
            return;
        changeDirectory(directories_[index].path);
        selectionNotice(kDirectoryList);
    }

    // Tells the hook about a selection: wParam is the control, the low word of lParam the row and
    // the high word the code. Row 2 gives 2 with CD_LBSELCHANGE; no selection gives 65535 with
    // CD_LBSELNOITEMS. The hook's answer is ignored.
    void selectionNotice(int id)
    {
        const UINT message = id == kDirectoryList || id == kFileList ? LB_GETCURSEL : CB_GETCURSEL;
        const LRESULT index = SendDlgItemMessage(dialog_, id, message, 0, 0);
        const WORD code = index < 0 ? CD_LBSELNOITEMS : CD_LBSELCHANGE;
        hook(dialog_, selectionChanged_, static_cast<WPARAM>(id), MAKELPARAM(static_cast<WORD>(index), code));
    }

    int ask(const std::string& text, UINT flags) { return MessageBox(dialog_, text, GetWindowText(dialog_), flags); }

    // OK: enter the directory of the list that has the focus, take a typed pattern, enter a
    // typed directory, or check and return the chosen file.
    void accept()
    {
        // Enter leaves the focus where it was, so in these two controls OK acts on the control and
        // the dialog stays open.
        const int focus = GetDlgCtrlID(GetFocus());
        if (focus == kDirectoryList) {
            enterDirectory(static_cast<int>(SendDlgItemMessage(dialog_, kDirectoryList, LB_GETCURSEL, 0, 0)));
            return;
        }
        if (focus == kFileTypeBox) {
            typedPattern();
            return;
        }
        const std::string text = QString::fromStdString(GetDlgItemText(dialog_, kFileNameEdit)).trimmed().toStdString();
        if (text.empty())
            return;
        if (HasWildcard(text)) {
            usePattern(text);
            return;
        }
        // A relative name counts from the directory shown: "../cat.bmp" in "/home/pics" becomes
        // "/home/cat.bmp". Cleaning also removes the double '/' that arises when that directory is
        // the root.
        std::string path = CleanPath(text.front() == '/' ? text : directory_ + "/" + text);
        if (QFileInfo(QString::fromStdString(path)).isDir()) {
            changeDirectory(path);
            SetDlgItemText(dialog_, kFileNameEdit, pattern_);
            selectionNotice(kDirectoryList);
            return;
        }
        // There is always a '/' to find, as the path is absolute here.
        std::size_t slash = path.rfind('/');
        std::string name = path.substr(slash + 1);
        // A dot anywhere in the name stops the extension: with "bmp", "cat" becomes "cat.bmp" but
        // "cat.v2" stays. It is added before the checks below, so they test the final name, and to
        // name and path alike, as both are returned.
        if (name.find('.') == std::string::npos && request_.lpstrDefExt != nullptr && *request_.lpstrDefExt != '\0') {
            name += std::string(".") + request_.lpstrDefExt;
            path += std::string(".") + request_.lpstrDefExt;
        }
        // For a file in the root the part before the '/' is empty, hence the special case.
        const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
        if (!QFileInfo(QString::fromStdString(folder)).isDir()) {
            if (request_.Flags & OFN_PATHMUSTEXIST) {
                ask(path + "\nPath does not exist.\nCheck the path and try again.", MB_OK | MB_ICONEXCLAMATION);
                return;
            }
        }
        const bool exists = QFileInfo(QString::fromStdString(path)).isFile();
        // OFN_FILEMUSTEXIST is tested first and wins over OFN_CREATEPROMPT. With neither flag a
        // missing file is returned as chosen.
        if (!save_ && !exists) {
            if (request_.Flags & OFN_FILEMUSTEXIST) {
                ask(path + "\nFile not found.\nCheck the file name and try again.", MB_OK | MB_ICONEXCLAMATION);
                return;
            }
            if ((request_.Flags & OFN_CREATEPROMPT) &&
                ask(path + "\nThis file does not exist.\nCreate the file?", MB_YESNO | MB_ICONQUESTION) != IDYES)
                return;
        }
        // An answer other than Yes returns to the open dialog with the name still in its field.
        if (save_ && exists && (request_.Flags & OFN_OVERWRITEPROMPT) &&
            ask(path + " already exists.\nReplace it?", MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
            return;

        // Tested before the request's results are written, so on this error they stay as they
        // were. With nMaxFile 256 a path of 255 characters fits and one of 256 does not. The path
        // is refused rather than cut, as a cut path would name another file.
        if (request_.lpstrFile == nullptr || path.size() + 1 > request_.nMaxFile) {
            LastError() = FNERR_BUFFERTOOSMALL;
            EndDialog(dialog_, FALSE);
            return;
        }
        CopyCut(path, request_.lpstrFile, request_.nMaxFile);
        CopyCut(name, request_.lpstrFileTitle, request_.nMaxFileTitle);
        // Offsets count from the start of the path: "/pics/cat.bmp" has its last '/' at 5, so the
        // name starts at 6 and the extension at 5 + 1 + 3 + 1 = 10. Without a dot the extension
        // offset points at the closing zero.
        request_.nFileOffset = static_cast<WORD>(slash + 1);
        const std::size_t dot = name.rfind('.');
        request_.nFileExtension = static_cast<WORD>(dot == std::string::npos ? path.size() : slash + 1 + dot + 1);
        const int type = static_cast<int>(SendDlgItemMessage(dialog_, kFileTypeBox, CB_GETCURSEL, 0, 0));
        // Reverses the sum in initialise: position 0 is returned as 1, or as 0 when it is the
        // custom filter. With no row selected the caller's index is kept.
        if (type >= 0)
            request_.nFilterIndex = static_cast<DWORD>(hasCustom_ ? type : type + 1);
        if (IsDlgButtonChecked(dialog_, kReadOnlyBox))
            request_.Flags |= OFN_READONLY;
        else
            request_.Flags &= ~OFN_READONLY;
        // Comes last, when the results are complete; run passes this TRUE on to the caller.
        EndDialog(dialog_, TRUE);
    }

    OPENFILENAME& request_;
    bool save_;
    HWND dialog_ = nullptr;
    // Registered by run before the dialog starts, as selectionNotice sends it to the hook.
    UINT selectionChanged_ = 0;
    std::vector<FileFilter> filters_;
    bool hasCustom_ = false;
    std::string pattern_;
    // Absolute and cleaned; typed relative names are joined to it.
    std::string directory_;
    // Entry i belongs to row i of the directory list, so the two are refilled together.
    std::vector<DirectoryEntry> directories_;
    std::vector<std::string> drives_;
};

} // namespace

BOOL GetOpenFileName(OPENFILENAME* request)
{
    // A null request returns before a run starts, so the error code still is that of the previous
    // dialog.
    if (request == nullptr)
        return FALSE;
    return FileDialog(*request, false).run();
}

BOOL GetSaveFileName(OPENFILENAME* request)
{
    if (request == nullptr)
        return FALSE;
    return FileDialog(*request, true).run();
}

// Reading does not clear the code; it stays until the next dialog runs.
DWORD CommDlgExtendedError() { return LastError(); }
