// The common file dialogs: GetOpenFileName and GetSaveFileName with their request, an
// optional hook procedure that sees every message of the dialog first, and an optional
// template of the caller's own that replaces the standard face. The controls keep their
// standard ids, so a template's controls with these ids take over their roles.
#pragma once
#include <functional>

#include "platform/user/dialogs/dialog.h"

// Standard control ids of the file dialogs.
inline constexpr int kFileTypeBox = 1136; // type box, filled from the filters
inline constexpr int kCurrentDirectoryText = 1088;
inline constexpr int kDirectoryList = 1121;
inline constexpr int kDriveList = 1137;
inline constexpr int kDriveLabel = 1091;
inline constexpr int kFileList = 1120;
inline constexpr int kFileNameEdit = 1152;
inline constexpr int kFileNameLabel = 1090;
inline constexpr int kFileTypeLabel = 1089;
inline constexpr int kReadOnlyBox = 1040;
inline constexpr int kHelpButton = 1038;

inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
inline constexpr DWORD OFN_SHOWHELP = 0x00000010;
inline constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
inline constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
inline constexpr DWORD OFN_NOVALIDATE = 0x00000100;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_CREATEPROMPT = 0x00002000;

// Extended errors.
inline constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
inline constexpr DWORD CDERR_NOTEMPLATE = 0x0003;
inline constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

// Codes in the high word of the selection-change message's lParam.
inline constexpr WORD CD_LBSELNOITEMS = static_cast<WORD>(-1);
inline constexpr WORD CD_LBSELCHANGE = 0;

// The name of the message sent to the hook whenever the selection of the file list, the
// directory list, the type box or the drive list changes: wParam the control id, lParam the
// selection index in the low word and CD_LBSELCHANGE in the high word.
inline constexpr const char* LBSELCHSTRING = "commdlg_LBSelChangedNotify";

// The name of the message sent to the dialog's owner when the user presses the Help button.
inline constexpr const char* HELPMSGSTRING = "commdlg_help";

// The hook: nonzero when it handled the message, so that the dialog leaves it.
using LPOFNHOOKPROC = std::function<UINT(HWND, UINT, WPARAM, LPARAM)>;

struct OPENFILENAME {
    DWORD lStructSize = sizeof(OPENFILENAME);
    HWND hwndOwner = nullptr;
    const DialogTemplate* lpTemplate = nullptr; // the caller's template, with OFN_ENABLETEMPLATE
    const char* lpstrFilter = nullptr;
    char* lpstrCustomFilter = nullptr;
    DWORD nMaxCustFilter = 0;
    DWORD nFilterIndex = 0; // 1 for the first filter, 0 for the custom filter
    char* lpstrFile = nullptr;
    DWORD nMaxFile = 0;
    char* lpstrFileTitle = nullptr;
    DWORD nMaxFileTitle = 0;
    const char* lpstrInitialDir = nullptr;
    const char* lpstrTitle = nullptr;
    DWORD Flags = 0;
    WORD nFileOffset = 0;
    WORD nFileExtension = 0;
    const char* lpstrDefExt = nullptr;
    LPARAM lCustData = 0;
    LPOFNHOOKPROC lpfnHook;
};

// TRUE when the user chose a file (lpstrFile holds its full path); FALSE when the dialog was
// cancelled or failed (CommDlgExtendedError tells which).
BOOL GetOpenFileName(OPENFILENAME* request);
BOOL GetSaveFileName(OPENFILENAME* request);
DWORD CommDlgExtendedError();

// The standard faces of the two dialogs.
const DialogTemplate& OpenFileDialogTemplate();
const DialogTemplate& SaveFileDialogTemplate();
