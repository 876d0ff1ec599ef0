// Command ids of the main window's menu 135 and accelerator table 124.
#pragma once

inline constexpr int kMainMenuId = 135;
// The same number as kCmdSortDate, without conflict: one names a table, the other a command.
inline constexpr int kMainAcceleratorsId = 124;
inline constexpr int kMultiDragCursorId = 302;

// File
inline constexpr int kCmdChoosePath = 168;
// Command ids must differ from one another, since a menu item and its key send the same number and
// nothing else tells commands apart. They must also fit in 16 bits, as WM_COMMAND carries the id
// in the low word of wParam.
inline constexpr int kCmdExport = 169;
inline constexpr int kCmdDiashowNew = 181;
inline constexpr int kCmdDiashowOpen = 182;
inline constexpr int kCmdDiashowClose = 183;
inline constexpr int kCmdDiashowSave = 184;
inline constexpr int kCmdDiashowSaveAs = 185;
inline constexpr int kCmdDiashowPlay = 186;
inline constexpr int kCmdQuit = 152;
// Picture
inline constexpr int kCmdShowOriginal = 150;
inline constexpr int kCmdRunAssociated = 138;
inline constexpr int kCmdCopyToClipboard = 151;
inline constexpr int kCmdDelete = 187;
inline constexpr int kCmdRefresh = 188;
inline constexpr int kCmdRefreshAll = 180;
inline constexpr int kCmdStopLoading = 190;
// The menu template has no item with this id; it starts with kCmdStopLoading, grayed.
inline constexpr int kCmdContinueLoading = 191;
// View
inline constexpr int kCmdSortNone = 136;
// The sort orders exclude one another; the menu starts with kCmdSortNone checked, so a change has
// to move the check mark.
inline constexpr int kCmdSortName = 125;
inline constexpr int kCmdSortDate = 124;
inline constexpr int kCmdThumbnailSize = 147;
inline constexpr int kCmdShowStreched = 146;
inline constexpr int kCmdShowFilename = 143;
inline constexpr int kCmdFullScreen = 192;
// Options
inline constexpr int kCmdAlwaysOnTop = 141;
inline constexpr int kCmdPathDialogAfterStart = 145;
// Help
inline constexpr int kCmdHelp = 148;
inline constexpr int kCmdAbout = 149;
// Keys only
inline constexpr int kCmdPreviousItem = 189; // Shift+Tab

// The texts the loading item switches between.
inline constexpr const char* kStopLoadingText = "Stop ...";
inline constexpr const char* kContinueLoadingText = "Continue...";
