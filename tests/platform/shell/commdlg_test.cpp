/*
 * Runs the open and save dialogs from scripts and checks what the user would see and what the
 * caller gets back. A ScopedDialogScript has to exist before GetOpenFileName or GetSaveFileName is
 * called: it works the dialog while that call runs, and the buffers, the return value and the
 * error code are checked afterwards. FileDialogTest supplies a tree of files, a fixed list of
 * drives and a working directory that is put back, and PlainRequest supplies a request with its
 * buffers. The last two tests call the functions for filters, directories and patterns directly,
 * without a dialog.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/shell/commdlg.h"
#include "platform/shell/commdlg_lists.h"
#include "platform/user/message_loop.h"
#include "platform/user/dialogs/dialog_script.h"
#include "platform/user/dialogs/message_box.h"
#include "platform/kernel/working_dir.h"
#include "tests/support/window_test_support.h"

namespace {

// Items of the template below that have WS_CHILD alone exist for the dialog's code to work with
// but are not shown.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// A path dialog face of a program's own: only the type box, the directory and drive lists;
// the file list, the file name and the OK buttons are hidden.
constexpr DialogItemTemplate kPathItems[] = {
    {ControlClass::ComboBox, kFileTypeBox, "", kChild | WS_TABSTOP | CBS_DROPDOWN | CBS_AUTOHSCROLL, 6, 6, 80, 60},
    {ControlClass::Static, kCurrentDirectoryText, "", kChild | WS_DISABLED | SS_LEFTNOWORDWRAP, 6, 22, 150, 9},
    {ControlClass::ListBox, kDirectoryList, "", kChild | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY, 6, 34, 100, 60},
    {ControlClass::Static, kDriveLabel, "Dri&ves:", kChild, 110, 34, 40, 9},
    {ControlClass::ComboBox, kDriveList, "", kChild | WS_TABSTOP | CBS_DROPDOWNLIST, 110, 44, 60, 60},
    {ControlClass::Button, IDCANCEL, "Close", kChild | WS_TABSTOP, 110, 80, 50, 14},
    {ControlClass::Button, kReadOnlyBox, "&Read only", kChild | BS_AUTOCHECKBOX, 110, 64, 50, 10},
    {ControlClass::Button, IDOK, "OK", WS_CHILD | BS_DEFPUSHBUTTON, 0, 0, 10, 10},
    {ControlClass::ListBox, kFileList, "", WS_CHILD | LBS_SORT | LBS_NOTIFY, 0, 0, 10, 10},
    {ControlClass::Edit, kFileNameEdit, "", WS_CHILD, 0, 0, 10, 10},
    {ControlClass::Static, -1, "&Folders:", WS_CHILD, 0, 0, 10, 10},
};
// The caption here is what the hook test expects to see, as its request gives no title.
const DialogTemplate kPathDialog = {
    3000, "Choose Path", "Helv", 8, DS_MODALFRAME | WS_POPUP | WS_CAPTION, 0, 0, 180, 100, kPathItems, nullptr,
};

// List boxes and combo boxes answer the same questions under different message numbers, so combo
// has to match the control's class. The texts come in display order. A count that is negative, as
// on an error, gives an empty result.
std::vector<std::string> ListTexts(HWND dialog, int id, bool combo)
{
    std::vector<std::string> texts;
    const LRESULT count = SendDlgItemMessage(dialog, id, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        // The message carries no buffer size, so an entry may have at most 255 characters. The
        // buffer is cleared in each round, so a failed read cannot repeat the entry before it.
        char text[256] = {};
        SendDlgItemMessage(dialog, id, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(i),
                           reinterpret_cast<LPARAM>(text));
        texts.emplace_back(text);
    }
    return texts;
}

// Compares exactly, case included, and gives -1 when the text is missing. Callers check for that
// where the index is used to pick an entry.
int IndexOf(const std::vector<std::string>& texts, const std::string& text)
{
    auto it = std::find(texts.begin(), texts.end(), text);
    return it == texts.end() ? -1 : static_cast<int>(it - texts.begin());
}

// A small tree of pictures on two drives: <root> on "/" and <root>/d2 as a second drive.
class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tree.isValid());
        // The temporary path may lead through links. Resolving them first lets the tests compare
        // the paths shown in the dialog with root as plain text.
        root = QDir(tree.path()).canonicalPath().toStdString();
        // mkpath also creates the parents, so /a and /d2 need no entries of their own. The .hidden
        // directory is there to be left out of the lists.
        for (const char* dir : {"/a/inner", "/a/Beta", "/a/.hidden", "/d2/deep"})
            QDir().mkpath(QString::fromStdString(root + dir));
        // The files stay empty, as only their names matter. Z.GIF and x.gif differ in case to test
        // both matching and sorting.
        for (const char* file : {"/a/x.gif", "/a/Z.GIF", "/a/y.bmp", "/a/notes.txt", "/d2/p.gif"}) {
            QFile f(QString::fromStdString(root + file));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // Moving about in the dialog changes the working directory of the whole process, which
        // later tests would inherit.
        savedDirectory = GetWorkingDirectory();
    }
    // Runs before the members are destroyed, so the process has left the tree by the time
    // QTemporaryDir removes it.
    void TearDown() override
    {
        if (savedDirectory)
            ChangeDirectory(*savedDirectory);
    }

    QTemporaryDir tree;
    std::string root;
    std::optional<std::string> savedDirectory;
    // The lambda reads root when it is called and not when the fixture is built, since root is
    // filled only in SetUp. The second drive lies inside the first, so a path below it belongs to
    // both.
    ScopedDriveLister drives{[this] { return std::vector<std::string>{"/", root + "/d2"}; }};
};

// A request for the open dialog starting in a directory.
struct PlainRequest {
    // The request points into the initial, file and title members of this same object. It must
    // therefore outlive the dialog call and must not be copied, or the copy would point into the
    // original.
    explicit PlainRequest(const std::string& directory, DWORD flags)
    {
        initial = directory;
        // The filter is a row of pairs, the text shown and then its pattern, with a bar after
        // each. The index counts pairs from one, so 1 picks *.gif.
        request.lpstrFilter = "*.gif|*.gif|*.bmp|*.bmp|";
        request.nFilterIndex = 1;
        request.lpstrFile = file;
        // Works because file is an array and not a pointer. The size includes the terminating
        // zero.
        request.nMaxFile = sizeof file;
        request.lpstrFileTitle = title;
        request.nMaxFileTitle = sizeof title;
        request.lpstrInitialDir = initial.c_str();
        request.lpstrTitle = "Open DiaShow";
        request.Flags = flags;
    }
    std::string initial;
    char file[128] = "";
    char title[16] = "";
    OPENFILENAME request;
};

// One selection message as the hook receives it: the control's id from wParam, and the entry's
// index and the code from the low and high words of lParam.
struct SelectionNotice {
    WPARAM id;
    WORD index;
    WORD code;
};

TEST_F(FileDialogTest, CustomTemplateWithHook)
{
    std::vector<SelectionNotice> notices;
    // Starts at a value the request does not use, so a hook that was never called shows up in the
    // check at the end.
    LPARAM customData = -1;
    UINT selChange = 0;
    char customFilter[] = "*.bmp|*.bmp|";
    const std::string initial = root + "/a";
    PlainRequest plain(initial, OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_PATHMUSTEXIST | OFN_CREATEPROMPT);
    OPENFILENAME& request = plain.request;
    request.lpTemplate = &kPathDialog;
    request.lpstrTitle = nullptr; // the template's caption stays
    request.lpstrFilter = "*.gif|*.gif|*.ico|*.ico|*.jpg|*.jpg|*.*|*.*|";
    request.lpstrCustomFilter = customFilter;
    request.lCustData = 1;
    // The number of the selection message is only known at run time, so it is looked up by name
    // when the dialog starts. Until then selChange is 0, which the second branch rules out, as 0
    // is a valid message number. Returning 0 leaves the message to the dialog's own handling.
    request.lpfnHook = [&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> UINT {
        if (message == WM_INITDIALOG) {
            customData = reinterpret_cast<const OPENFILENAME*>(lParam)->lCustData;
            selChange = RegisterWindowMessage(LBSELCHSTRING);
        } else if (selChange != 0 && message == selChange) {
            notices.push_back(
                {wParam, LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam))});
        }
        return 0;
    };

    ScopedDialogScript script([&](HWND dialog) {
        EXPECT_EQ(GetWindowText(dialog), "Choose Path");
        EXPECT_EQ(GetDlgItemText(dialog, kCurrentDirectoryText), initial);
        const auto types = ListTexts(dialog, kFileTypeBox, true);
        // The custom filter comes first and moves the others down by one. The filter index counts
        // only the regular filters from one, so index 1 is *.gif, which now stands at position 1
        // of the box.
        EXPECT_EQ(types, (std::vector<std::string>{"*.bmp", "*.gif", "*.ico", "*.jpg", "*.*"}));
        EXPECT_EQ(SendDlgItemMessage(dialog, kFileTypeBox, CB_GETCURSEL, 0, 0), 1);

        // The directory list: the levels from the root down, then the visible subdirectories.
        auto entries = ListTexts(dialog, kDirectoryList, false);
        // How many levels lie between "/" and the temporary directory depends on the machine, so
        // only the first entry and the last three are checked.
        ASSERT_GE(entries.size(), 3u);
        EXPECT_EQ(entries.front(), "/");
        EXPECT_EQ(std::vector<std::string>(entries.end() - 3, entries.end()),
                  (std::vector<std::string>{"a", "Beta", "inner"}));
        const int inner = IndexOf(entries, "inner");

        // A single click selects but stays.
        ASSERT_TRUE(SelectDlgListItem(dialog, kDirectoryList, inner));
        EXPECT_EQ(GetDlgItemText(dialog, kCurrentDirectoryText), initial);
        ASSERT_FALSE(notices.empty());
        EXPECT_EQ(notices.back().id, static_cast<WPARAM>(kDirectoryList));
        EXPECT_EQ(notices.back().index, inner);
        // The click before has already left a notice from this list, so only a higher count proves
        // that the double click sent one of its own.
        const std::size_t before = notices.size();

        // A double click enters.
        ASSERT_TRUE(DoubleClickDlgListItem(dialog, kDirectoryList, inner));
        EXPECT_EQ(GetDlgItemText(dialog, kCurrentDirectoryText), initial + "/inner");
        ASSERT_GT(notices.size(), before);
        EXPECT_EQ(notices.back().id, static_cast<WPARAM>(kDirectoryList));
        EXPECT_EQ(notices.back().code, CD_LBSELCHANGE);
        // The directory has no subdirectories, so the last of its levels ends the list.
        EXPECT_EQ(ListTexts(dialog, kDirectoryList, false).back(), "inner");

        // Another drive: its root.
        const int d2 = IndexOf(ListTexts(dialog, kDriveList, true), root + "/d2");
        // An index of -1 would mean the drive is missing, and selecting with it would test
        // nothing.
        ASSERT_GE(d2, 0);
        ASSERT_TRUE(SelectDlgListItem(dialog, kDriveList, d2));
        EXPECT_EQ(GetDlgItemText(dialog, kCurrentDirectoryText), root + "/d2");
        // A drive's root is listed under its full path, not as the name d2, and the levels above
        // it are left out.
        EXPECT_EQ(ListTexts(dialog, kDirectoryList, false), (std::vector<std::string>{root + "/d2", "deep"}));
        EXPECT_EQ(notices.back().id, static_cast<WPARAM>(kDriveList));
        EXPECT_EQ(notices.back().index, d2);

        // Another type.
        ASSERT_TRUE(SelectDlgListItem(dialog, kFileTypeBox, 3));
        EXPECT_EQ(GetDlgItemText(dialog, kFileTypeBox), "*.jpg");
        EXPECT_EQ(notices.back().id, static_cast<WPARAM>(kFileTypeBox));
        EXPECT_EQ(notices.back().index, 3);

        // A pattern typed into the type box counts once the box is left.
        const std::size_t beforeTyping = notices.size();
        ASSERT_TRUE(TypeDlgItemText(dialog, kFileTypeBox, "*.tif"));
        EXPECT_EQ(notices.size(), beforeTyping);
        ASSERT_TRUE(FocusDlgItem(dialog, kDirectoryList));
        // The count must grow only now. Typing alone sends no notice, or the hook would be told of
        // every unfinished pattern.
        ASSERT_GT(notices.size(), beforeTyping);
        EXPECT_EQ(notices.back().id, static_cast<WPARAM>(kFileTypeBox));
        EXPECT_EQ(GetDlgItemText(dialog, kFileTypeBox), "*.tif");

        for (int hidden : {IDOK, kFileList, kFileNameEdit})
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, hidden))) << hidden;
        // The template has no help button and the request does not ask for one. The read-only box
        // shows because OFN_HIDEREADONLY is not set.
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, kHelpButton)));
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, kReadOnlyBox)));
        ClickDlgItem(dialog, IDCANCEL);
    });
    EXPECT_EQ(GetOpenFileName(&request), FALSE);
    EXPECT_EQ(customData, 1);
    // Cancelling and failing both return FALSE. Only an error code of 0 tells the caller that the
    // user cancelled.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(FileDialogTest, OpenChoosesAFileByTypeAndList)
{
    PlainRequest plain(root + "/a", OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_SHOWHELP);
    ScopedDialogScript script([&](HWND dialog) {
        EXPECT_EQ(GetWindowText(dialog), "Open DiaShow");
        EXPECT_EQ(GetDlgItemText(dialog, kFileNameEdit), "*.gif");
        // Patterns match without regard to case, as on the volumes the program was made for.
        EXPECT_EQ(ListTexts(dialog, kFileList, false), (std::vector<std::string>{"x.gif", "Z.GIF"}));
        // These two follow from the flags of the request: OFN_HIDEREADONLY takes the box away and
        // OFN_SHOWHELP brings the button.
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, kReadOnlyBox)));
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, kHelpButton)));
        // Without a custom filter position 1 is *.bmp. Choosing a type fills the file list anew
        // and also puts the pattern into the name field, replacing the old one.
        ASSERT_TRUE(SelectDlgListItem(dialog, kFileTypeBox, 1));
        EXPECT_EQ(ListTexts(dialog, kFileList, false), (std::vector<std::string>{"y.bmp"}));
        EXPECT_EQ(GetDlgItemText(dialog, kFileNameEdit), "*.bmp");
        ASSERT_TRUE(SelectDlgListItem(dialog, kFileList, 0));
        EXPECT_EQ(GetDlgItemText(dialog, kFileNameEdit), "y.bmp");
        ASSERT_TRUE(FocusDlgItem(dialog, kFileNameEdit));
        PressDialogKey(dialog, DialogKey::Enter);
    });
    ASSERT_EQ(GetOpenFileName(&plain.request), TRUE);
    const std::string chosen = root + "/a/y.bmp";
    EXPECT_EQ(std::string(plain.file), chosen);
    EXPECT_EQ(std::string(plain.title), "y.bmp");
    // Both offsets count from zero in the returned path. The name y.bmp has 5 characters and its
    // extension 3, so they start that far from the end.
    EXPECT_EQ(plain.request.nFileOffset, chosen.size() - 5);
    EXPECT_EQ(plain.request.nFileExtension, chosen.size() - 3);
    // The chosen filter is reported back counting from one, so position 1 in the box becomes 2.
    EXPECT_EQ(plain.request.nFilterIndex, 2u);
}

TEST_F(FileDialogTest, TypedNamesAndListEnterNavigate)
{
    PlainRequest plain(root + "/a", OFN_FILEMUSTEXIST);
    ScopedDialogScript script([&](HWND dialog) {
        // A typed pattern filters, a typed directory is entered.
        ASSERT_TRUE(TypeDlgItemText(dialog, kFileNameEdit, "*.txt"));
        PressDialogKey(dialog, DialogKey::Enter);
        EXPECT_EQ(ListTexts(dialog, kFileList, false), (std::vector<std::string>{"notes.txt"}));
        // The name is relative to the directory shown, so ../d2 leads from /a to its neighbour
        // /d2.
        ASSERT_TRUE(TypeDlgItemText(dialog, kFileNameEdit, "../d2"));
        PressDialogKey(dialog, DialogKey::Enter);
        EXPECT_EQ(GetDlgItemText(dialog, kCurrentDirectoryText), root + "/d2");
        // Enter in the directory list enters the selected directory.
        const int deep = IndexOf(ListTexts(dialog, kDirectoryList, false), "deep");
        ASSERT_TRUE(SelectDlgListItem(dialog, kDirectoryList, deep));
        PressDialogKey(dialog, DialogKey::Enter);
        EXPECT_EQ(GetDlgItemText(dialog, kCurrentDirectoryText), root + "/d2/deep");
        // The working directory of the process follows the dialog, which is why the fixture saves
        // and restores it.
        EXPECT_EQ(GetWorkingDirectory(), root + "/d2/deep");
        PressDialogKey(dialog, DialogKey::Escape);
    });
    EXPECT_EQ(GetOpenFileName(&plain.request), FALSE);
    // After a cancel the buffer is as empty as it was at the start, although directories and
    // patterns were entered in between.
    EXPECT_EQ(std::string(plain.file), "");
}

TEST_F(FileDialogTest, MissingFilesAndPathsAreQuestionedOrRefused)
{
    struct Case {
        DWORD flags;
        const char* typed;
        int answer; // to the box, when one appears
        bool boxExpected;
        BOOL result;
    };
    // The flags decide what happens to a name that does not exist. OFN_FILEMUSTEXIST and
    // OFN_PATHMUSTEXIST report it and refuse, OFN_CREATEPROMPT asks and takes Yes as consent, and
    // without a flag the name is accepted with no box.
    const Case cases[] = {
        {OFN_FILEMUSTEXIST, "none.gif", IDOK, true, FALSE},      {OFN_CREATEPROMPT, "new.gif", IDYES, true, TRUE},
        {OFN_CREATEPROMPT, "new.gif", IDNO, true, FALSE},        {0, "new.gif", IDOK, false, TRUE},
        {OFN_PATHMUSTEXIST, "nodir/new.gif", IDOK, true, FALSE},
    };
    for (const Case& c : cases) {
        PlainRequest plain(root + "/a", c.flags);
        std::vector<MessageBoxRequest> boxes;
        // Answers in place of a user and keeps each request. It lives for one round, so the boxes
        // of one case are not counted in the next.
        ScopedMessageBoxHandler handler([&](const MessageBoxRequest& box) {
            boxes.push_back(box);
            return c.answer;
        });
        ScopedDialogScript script([&](HWND dialog) {
            TypeDlgItemText(dialog, kFileNameEdit, c.typed);
            PressDialogKey(dialog, DialogKey::Enter);
            // A refused name leaves the dialog open; the script's end then cancels it.
        });
        // Accepting new.gif only returns its name and creates no file. If it did, the next case
        // would find the file and no question would appear.
        EXPECT_EQ(GetOpenFileName(&plain.request), c.result) << c.typed << " " << c.flags;
        EXPECT_EQ(boxes.size(), c.boxExpected ? 1u : 0u) << c.typed << " " << c.flags;
        if (!boxes.empty()) {
            // The box has to name what was typed, so the user knows which file is meant, and it
            // carries the title of the dialog.
            EXPECT_NE(boxes[0].text.find(c.typed), std::string::npos);
            EXPECT_EQ(boxes[0].caption, "Open DiaShow");
        }
        if (c.result) {
            EXPECT_EQ(std::string(plain.file), root + "/a/" + c.typed);
        }
    }
}

TEST_F(FileDialogTest, SaveAsksBeforeReplacingAndAddsDefaultExtension)
{
    // With No the dialog stays open and is then cancelled, which gives FALSE. With Yes the same
    // name is returned. Either way the question comes exactly once.
    for (int answer : {IDNO, IDYES}) {
        PlainRequest plain(root + "/a", OFN_OVERWRITEPROMPT);
        plain.request.lpstrDefExt = "dia";
        std::vector<std::string> texts;
        ScopedMessageBoxHandler handler([&](const MessageBoxRequest& box) {
            texts.push_back(box.text);
            return answer;
        });
        ScopedDialogScript script([&](HWND dialog) {
            // The name has an extension, so dia is not added. The question itself proves it: x.gif
            // exists, but x.gif.dia does not.
            TypeDlgItemText(dialog, kFileNameEdit, "x.gif");
            PressDialogKey(dialog, DialogKey::Enter);
        });
        EXPECT_EQ(GetSaveFileName(&plain.request), answer == IDYES ? TRUE : FALSE);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_NE(texts[0].find("x.gif"), std::string::npos);
    }
    PlainRequest plain(root + "/a", OFN_OVERWRITEPROMPT);
    plain.request.lpstrDefExt = "dia";
    // A question here would be wrong, as show.dia does not exist. The handler reports it as a
    // failure and answers No, so that the dialog does not wait for a user.
    ScopedMessageBoxHandler none([](const MessageBoxRequest&) -> int {
        ADD_FAILURE() << "no question for a new file";
        return IDNO;
    });
    ScopedDialogScript script([&](HWND dialog) {
        // Without an extension the name becomes show.dia, in the full path and in the title alike.
        TypeDlgItemText(dialog, kFileNameEdit, "show");
        PressDialogKey(dialog, DialogKey::Enter);
    });
    ASSERT_EQ(GetSaveFileName(&plain.request), TRUE);
    EXPECT_EQ(std::string(plain.file), root + "/a/show.dia");
    EXPECT_EQ(std::string(plain.title), "show.dia");
}

TEST_F(FileDialogTest, TheNameFieldStartsSelectedSoTypingReplacesThePattern)
{
    PlainRequest plain(root + "/a", 0);
    // Neither number starts at 0, so a message that goes unanswered cannot look like a selection
    // from the beginning.
    DWORD start = 99;
    DWORD end = 99;
    std::string text;
    ScopedDialogScript script([&](HWND dialog) {
        text = GetDlgItemText(dialog, kFileNameEdit);
        // The control writes the two ends of the selection through the pointers, the start through
        // wParam and the end through lParam.
        SendDlgItemMessage(dialog, kFileNameEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                           reinterpret_cast<LPARAM>(&end));
        PressDialogKey(dialog, DialogKey::Escape);
    });
    GetSaveFileName(&plain.request);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(start, 0u);
    // A selection from 0 to the length covers the whole text, so the first character typed
    // replaces it.
    EXPECT_EQ(end, static_cast<DWORD>(text.size()));
}

TEST_F(FileDialogTest, ResultThatDoesNotFitIsAnError)
{
    PlainRequest plain(root + "/a", 0);
    // The part "/a/x.gif" alone has 8 characters and needs a ninth byte for the terminating zero,
    // so the path is too long however short root is.
    plain.request.nMaxFile = 8;
    ScopedDialogScript script([&](HWND dialog) {
        TypeDlgItemText(dialog, kFileNameEdit, "x.gif");
        PressDialogKey(dialog, DialogKey::Enter);
    });
    EXPECT_EQ(GetOpenFileName(&plain.request), FALSE);
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    // The path is not cut to fit: a shortened one could name some other file.
    EXPECT_EQ(std::string(plain.file), "");

    OPENFILENAME noTemplate;
    // Asking for a template without supplying one is an error with its own code. The standard
    // dialog is not shown in its place.
    noTemplate.Flags = OFN_ENABLETEMPLATE;
    EXPECT_EQ(GetOpenFileName(&noTemplate), FALSE);
    EXPECT_EQ(CommDlgExtendedError(), CDERR_NOTEMPLATE);
}

// A test can have only one fixture. This one needs the windows and the message log of WindowTest
// and not the tree of files.
class FileDialogOwner : public WindowTest {};

TEST_F(FileDialogOwner, HelpButtonAsksTheOwner)
{
    HWND owner = CreateTopLevel();
    // The help message has no fixed number. Dialog and owner agree on it by registering the same
    // text.
    const UINT helpMessage = RegisterWindowMessage(HELPMSGSTRING);
    PlainRequest plain("/", OFN_SHOWHELP);
    plain.request.hwndOwner = owner;
    HWND dialogSeen = nullptr;
    ScopedDialogScript script([&](HWND dialog) {
        // The dialog is over when the call returns, so its handle is kept here only to be
        // compared.
        dialogSeen = dialog;
        ASSERT_TRUE(ClickDlgItem(dialog, kHelpButton));
        // Asking for help must not close the dialog. It takes the Escape below to end it.
        EXPECT_FALSE(DialogEnded(dialog));
        PressDialogKey(dialog, DialogKey::Escape);
    });
    EXPECT_EQ(GetOpenFileName(&plain.request), FALSE);
    // Other messages may have reached the owner before or after, so the log is searched for this
    // one.
    auto asked = std::find_if(messageLog.begin(), messageLog.end(),
                              [&](const LoggedMessage& m) { return m.hwnd == owner && m.message == helpMessage; });
    ASSERT_NE(asked, messageLog.end());
    EXPECT_EQ(reinterpret_cast<HWND>(asked->wParam), dialogSeen);
    // The owner gets the address of the caller's own request, not of a copy, and can find out from
    // it which dialog is asking.
    EXPECT_EQ(reinterpret_cast<const OPENFILENAME*>(asked->lParam), &plain.request);
}

TEST(FileDialogLists, FilterTextsInBothForms)
{
    // The Windows form puts a zero after each text and ends the list with an empty one. The parser
    // gets only a pointer, so that empty text is its only sign of where to stop.
    const char zeros[] = "Pictures\0*.gif;*.bmp\0All\0*.*\0\0";
    struct Case {
        const char* text;
        std::vector<FileFilter> expected;
    };
    // Both forms give the same pairs. A text without a pattern, as in "lonely|", is dropped, and a
    // null pointer gives no filters.
    const std::vector<Case> cases = {
        {"*.gif|*.gif|*.ico|*.ico|", {{"*.gif", "*.gif"}, {"*.ico", "*.ico"}}},
        {"*.dia|*.dia|", {{"*.dia", "*.dia"}}},
        {zeros, {{"Pictures", "*.gif;*.bmp"}, {"All", "*.*"}}},
        {"lonely|", {}},
        {"a|b||c|d|", {{"a", "b"}}}, // an empty string ends the list
        {"", {}},
        {nullptr, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseFilterText(c.text), c.expected) << (c.text ? c.text : "null");
}

TEST_F(FileDialogTest, DirectoryEntriesFromRootDown)
{
    // With root passed as the drive the list starts there and not at "/", so its length is known.
    // The slash at the end of the path must not add a level without a name.
    auto entries = DirectoryListEntries(root + "/a/", root);
    ASSERT_EQ(entries.size(), 4u);
    // After name and path come the depth below the drive and whether the entry lies on the way to
    // the current directory: true for root and a, false for the subdirectories of a.
    EXPECT_EQ(entries[0], (DirectoryEntry{root, root, 0, true}));
    EXPECT_EQ(entries[1], (DirectoryEntry{"a", root + "/a", 1, true}));
    EXPECT_EQ(entries[2], (DirectoryEntry{"Beta", root + "/a/Beta", 2, false}));
    EXPECT_EQ(entries[3], (DirectoryEntry{"inner", root + "/a/inner", 2, false}));

    auto top = DirectoryListEntries("/", "/");
    ASSERT_FALSE(top.empty());
    EXPECT_EQ(top[0], (DirectoryEntry{"/", "/", 0, true}));
    // What "/" contains depends on the machine, so only the form of the paths is checked: one
    // slash before the name, not two.
    for (std::size_t i = 1; i < top.size(); ++i)
        EXPECT_EQ(top[i].path, "/" + top[i].name);

    // Both drives contain this path, and the longer one wins.
    EXPECT_EQ(DriveAmong(root + "/d2/deep", {"/", root + "/d2"}), root + "/d2");
    // The text /d20 begins with /d2 but names another directory, so a drive has to match up to the
    // end of a path component.
    EXPECT_EQ(DriveAmong(root + "/d20", {"/", root + "/d2"}), "/");
    // Patterns are separated by semicolons and ignore case, and so does the order: sorted by
    // bytes, Z.GIF would come first.
    EXPECT_EQ(MatchingFiles(root + "/a", "*.bmp;*.GIF"), (std::vector<std::string>{"x.gif", "y.bmp", "Z.GIF"}));
    // A pattern with a directory in it matches nothing, so a listing does not reach outside the
    // directory it is for.
    EXPECT_TRUE(MatchingFiles(root + "/a", "../*.*").empty());
}

} // namespace
