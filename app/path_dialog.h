// The Choose Path dialog: the file-open dialog with a face of our own (dialog 1536) that
// shows only the type box, the directories and the drives, and loads every directory, drive
// or type the user picks into the main mosaic at once, while the dialog stays open and shows
// the thumbnail loading's progress. In its export mode it picks the target of an export.
#pragma once
#include "platform/kernel/win_types.h"

inline constexpr const char* kChoosePathFilters =
    "*.gif|*.gif|*.ico|*.ico|*.jpg|*.jpg|*.pcx|*.pcx|*.pcd|*.pcd|*.png|*.png|*.tif|*.tif|*.webp|*.webp|*.wmf|*.wmf|"
    "*.heic|*.heic|*.heif|*.heif|*.hif|*.hif|*.avif|*.avif|*.jxl|*.jxl|"
    "*.cr2|*.cr2|*.cr3|*.cr3|*.crw|*.crw|*.nef|*.nef|*.nrw|*.nrw|*.arw|*.arw|*.srf|*.srf|*.sr2|*.sr2|*.dng|*.dng|"
    "*.orf|*.orf|*.rw2|*.rw2|*.raf|*.raf|*.pef|*.pef|*.srw|*.srw|*.x3f|*.x3f|*.3fr|*.3fr|*.iiq|*.iiq|*.rwl|*.rwl|"
    "*.txt|*.txt|*.*|*.*|";
inline constexpr const char* kExportFilters = "*.gif|*.gif|*.jpg|*.jpg|*.pcx|*.pcx|*.png|*.png|*.tif|*.tif|";
inline constexpr const char* kCustomFilter = "*.bmp|*.bmp|";
inline constexpr const char* kExportTitle = "Export selected File(s) ...";

// The dialog in Choose Path mode; afterwards the main mosaic's loading restarts at 0.
void ChoosePath(HWND mainWindow);
// The dialog in export mode, when the active mosaic has a current item; afterwards the
// active mosaic's loading restarts at 0.
void ChooseExport(HWND mainWindow);
// Loads the directory the dialog shows (with WildcardSpec) into the main mosaic, unless it
// is the pattern loaded last.
void LoadChosenDirectory(HWND dialog, int clear);
