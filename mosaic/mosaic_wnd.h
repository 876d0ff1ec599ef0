// The mosaic window: a grid of equal cells, each with a thumbnail and optionally the file
// name below it, in a child window of the class "MosaicWndBase". It keeps its items, lays
// them out, paints and scrolls them, loads their thumbnails in the background on timer 2,
// tracks a current item and marked items, and reports what the user does to its notify
// window (mosaic_messages.h). A pop-up of the class "MosaicDrag" shows a dragged thumbnail
// outside the grid.
// Its state lies in five owned parts, each with its header and the .cpp of the same name
// that holds its operations: layout (mosaic_layout), contents (mosaic_contents), the loader
// and its background decoders (mosaic_loader), drag and drop (mosaic_drag) and appearance
// (mosaic_appearance). The rest of the class is its windows and its selection.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "foundation/marray.h"
#include "foundation/mobject.h"
#include "foundation/msorted_array.h"
#include "foundation/mstring.h"
#include "mosaic/mosaic_appearance.h"
#include "mosaic/mosaic_contents.h"
#include "mosaic/mosaic_drag.h"
#include "mosaic/mosaic_layout.h"
#include "mosaic/mosaic_loader.h"
#include "mosaic/mosaic_wnd_base.h"
#include "mosaic/thumbnail_maker.h"
#include "platform/gdi/gdi_owners.h"
#include "platform/gdi/gdi_types.h"
#include "platform/shell/drag_out.h"
#include "platform/user/cursor.h"

class SlideFile;
class ThumbnailWorkers;
struct ThumbnailJob;
struct ThumbnailResult;

inline constexpr const char* kMosaicGridClass = "MosaicWndBase";
inline constexpr const char* kMosaicDragClass = "MosaicDrag";

// The hit test's answer: a display index (or -1) and the picture-box corner of its cell.
struct MosaicHit {
    int index = -1;
    POINT corner;
};

class MosaicWnd : public MosaicWndBase, public MObject {
public:
    MosaicWnd();
    ~MosaicWnd() override;

    std::int32_t SetClassInfo() override;
    // A new mosaic without windows (a mosaic's windows and items are not copied).
    std::unique_ptr<MObject> Clone() const override;
    void InitMembers() override;

    // Creation and placement. 1 when the grid window was made, else 0.
    int Create(HWND parent, DWORD windowStyle, int x, int y, int cx, int cy);
    void Show() override;
    void Move(int x, int y, int cx, int cy) override;
    void Hide() override;
    void Refresh() override;
    void NotifyActivate(int a, int b) override;
    void NotifyFocus(int a, int b) override;
    void NotifyMessage1228(int a, int b) override;
    void NotifyMessage1225(int a, int b) override;

    // The settings of the main mosaic and of the diashow strip, as the main window gives
    // them right after Create (the caption font and the cache root are set apart).
    void ApplyMainMosaicSettings(int tmbCx, int tmbCy, int tmbDiscCx, int tmbDiscCy, int enableFileName);
    void ApplyDiashowSettings(int tmbDiscCx, int tmbDiscCy, int enableFileName);
    // The values of one column, pens and brushes made anew.
    void ApplySettingsColumn(const MosaicSettingsColumn& column);

    // Settings.
    void SetPictureBox(int cx, int cy);
    void SetStoredSize(int cx, int cy);
    void SetCacheSize(int n);
    void SetShowCaptions(int flag);
    void SetSortMode(int mode);
    void SetCacheRoot(const char* path); // copied; null clears it
    // The desktop's shared thumbnail cache its thumbnails use (empty: none).
    void SetSharedThumbnailRoot(std::string root);
    void SetDeleteFiles(int flag);
    void SetStop(int flag);
    void SetNotifyWindow(HWND window);
    void SetGridOrigin(int left, int top);
    void SetOuterFrame(int width, int style);
    void SetRingWidth(int width);
    void SetInnerFrame(int width, int style);
    void SetMargins(int x, int y);
    void SetCaptionGap(int gap);
    void SetGaps(int x, int y);
    void SetMarkWidth(int width);
    void SetCaptionFormat(UINT format);
    void SetSelectionEnabled(int flag);
    void SetBorderStyle(int style);
    void SetDragMode(int mode);
    void SetDragOutside(int flag);
    void SetRemoveOnMoveOut(int flag);
    void SetMultiDragCursor(HCURSOR cursor);
    void SetDragStartCursor(HCURSOR cursor);
    // The colours; each re-creates its pen or brush.
    void SetLightColor(COLORREF color);
    void SetDarkColor(COLORREF color);
    void SetCellColor(COLORREF color);
    void SetWindowColor(COLORREF color);
    void SetFocusColor(COLORREF color);
    void SetMarkColor(COLORREF color);
    void SetCaptionColor(COLORREF color);
    // The caption font (borrowed: the caller keeps it alive while the mosaic uses it; null
    // is the system font); measures textHeight from "Q" and lays out again.
    void SetCaptionFont(HFONT font);
    // The loader's progress in percent, for the progress bar of the path dialog.
    void SetProgressReporter(std::function<void(int percent)> reporter);
    // Stands in for MakeThumbnail in the loader (null restores it).
    void SetThumbnailMaker(ThumbnailMaker maker);
    // Stands in for DragFilesToDesktop when a drag leaves every window of the program (null
    // restores it).
    using DesktopDragger = ::DesktopDragger;
    void SetDesktopDragger(DesktopDragger dragger);
    // Worker threads that make the thumbnails ahead of the loader, the visible cells first
    // (null: none, the loader decodes one picture per tick itself). The loader then only
    // takes what they have finished; the types that are drawn through a device context stay
    // with the loader. Paused by SetStop, emptied by StopLoading and when the mosaic is
    // cleared; the mosaic's end waits only for the pictures in progress.
    void SetBackgroundDecoders(std::unique_ptr<ThumbnailWorkers> workers);

    // Counters and items.
    const char* GetPath(int index) const; // null outside 0 … count - 1
    SlideFile* GetItem(int index) const;  // the item at a display position, or null
    int GetCount() const { return geometry_.count; }
    int GetCurrent() const { return current; }
    int GetColumns() const { return geometry_.columns; }
    int GetVisibleRows() const { return geometry_.visibleRows; }
    HWND GetGridWindow() const { return gridWindow; }
    HINSTANCE GetInstance() const { return instance; }
    void Layout();

    // Contents and background loading.
    void Clear();
    // Adds every file that matches filePattern (a path whose name may hold * and ?), starting at
    // display position `position`.
    void LoadFiles(std::string_view filePattern, int position, int resetScan, int isLast);
    SlideFile* AddItem(const char* path, const char* name, int position, MArray& scan);
    void RebuildDisplay(MArray& order);
    // RebuildDisplay from the scan list of the last scan.
    void RebuildDisplay();
    // A new scan list for AddItem, as LoadFiles starts one: the display order when the
    // mosaic is unsorted, else empty.
    MArray& NewScan();
    // Removes the item at a display position; with the delete-files permission it also
    // deletes the picture file and its cache file. The permission ends with the call.
    int RemoveItem(int position);
    // Removes every marked item (the permission as for RemoveItem, ending with the call).
    int RemoveMarked();
    // Removes the item at a display position and never deletes a file (the loader, drags).
    int RemoveEntry(int position);
    void StartLoading(int start);
    void StopLoading();

    // The main window's commands on this mosaic.
    // Loads a file pattern (UM_LOADFILES): afresh (clearing the mosaic first) or appended;
    // item 0 becomes current when there was none.
    void ShowFiles(std::string_view filePattern, bool afresh);
    // Delete: the marked items (any marked), else the current one; deleteFilesGranted grants
    // the permission for this command only. 1 when anything was removed (then refreshed).
    int DeleteSelection(bool deleteFilesGranted);
    // Refresh: the current thumbnail is made again from its picture (its cache file goes).
    void RecreateCurrentThumbnail();

    // Selection.
    int SetCurrent(int index);
    void RepaintFocus(int oldIndex);
    void RepaintCell(int index);
    MosaicHit HitTest(int x, int y) const;
    void MarkItem(int index);
    void UnmarkItem(int index);
    void MarkRange(int a, int b);
    void ClearMarks();
    int GetMarkedCount() const { return markedCount; }

    // Painting, as WM_PAINT does it: every visible cell into dc.
    void PaintCells(HDC dc);
    // The background and the border, as WM_ERASEBKGND does it.
    void EraseBackground(HDC dc);
    // One cell at its place (the loader's repaints and the focus ring use parts of it).
    void PaintCell(HDC dc, int index);
    // The rectangle of a visible cell in client coordinates; empty when it is not visible.
    RECT CellRect(int index) const;
    RECT PictureBoxRect(int index) const;

    // The message handling of the grid window; handled false passes it to DefWindowProc.
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    // One loader tick (WM_TIMER of timer 2).
    void LoaderTick();

    // Dragging (the grid window calls these at the mouse messages).
    void BeginDrag(int x, int y, bool moveDrag);
    void TrackDrag(int x, int y, WPARAM keyState);
    void EndDrag(int x, int y, bool removeAllowed);
    void OnDropFiles(WPARAM drop);
    LRESULT OnWindowFromPoint(LPARAM point);
    LRESULT OnDropThumbnail(LPARAM item);
    void PaintDragWindow(HWND window);

    // The parts, read-only (for the program's status and for tests).
    const MosaicGeometry& Geometry() const { return geometry_; }
    const MosaicAppearance& Appearance() const { return appearance_; }
    const MosaicContents& Contents() const { return contents_; }
    const MosaicDragState& Dragging() const { return drag_; }
    const MosaicLoader& Loader() const { return loader_; }

private:
    // Windows.
    HINSTANCE instance = nullptr;
    HWND gridWindow = nullptr;
    HWND parentWindow = nullptr;
    int created = 0;
    DWORD windowStyle = 0;
    // The receiver of the mosaic's reports.
    HWND notifyWindow = nullptr;
    // The selection (display positions).
    int current = -1;
    int markedCount = 0;

    // The procedures of the grid window and of the drag pop-up.
    static LRESULT GridWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT DragWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void MeasureTextHeight();
    void Send(UINT message, WPARAM wParam, LPARAM lParam) const;
    // A new item for a file the mosaic does not hold yet, or null.
    std::unique_ptr<SlideFile> NewItem(const char* path, const char* name) const;
    // With the display order unsorted, the item goes into the scan list at position (appended
    // when position is at least before, the count of items before it).
    void PlaceInScan(SlideFile* item, int position, int before, MArray& scan) const;
    // AddItem for a directory scan: the item is held and in the scan list at once, but joins
    // the master list with the other items of the scan (JoinScannedItems), in the order one
    // AddItem after another gives, so that a long scan does not move the master list once
    // per file. timeStamp is the one the scan read with the file's status.
    SlideFile* AddScannedItem(const char* path, const char* name, std::uint32_t timeStamp, int position, MArray& scan);
    void JoinScannedItems();
    int RemoveAtPosition(int position, bool deleteItemFiles);
    // Moves the item's picture to the trash (or, when the trash does not take it and the user
    // agrees, deletes it) and deletes its cache file; false when the picture stays.
    bool DeleteItemFiles(const SlideFile& item);
    void FreeThumbnail(int position);
    void SetDisplaySize(SlideFile& item) const;
    void OnVScroll(WORD code, int thumbPosition);
    void OnSize(int cx, int cy);
    void OnLButtonDown(WPARAM keyState, LPARAM position);
    void OnLButtonUp(WPARAM keyState, LPARAM position);
    void NotifyAtHit(UINT message, LPARAM position);
    void DrawRing(HDC dc, int index, int width, HBRUSH brush);
    // The ring of the current item: the focus colour, its middle line dotted in black.
    void DrawFocusRing(HDC dc, int index);
    void InvalidateRing(int index);

    // Dragging.
    void RepaintUncovered(const RECT& oldRect, const RECT& newRect);
    void HideDragPopup();
    void PutBack();
    std::vector<std::string> DraggedPaths() const;
    bool OverProgramWindow(POINT screen) const;
    bool HandToDesktop(int x, int y);
    void ReorderDisplay(int source, int target, bool swap);
    void DropOnCell(int x, int y);
    void FinishOutside(int x, int y, bool removeAllowed, bool handOver);
    void EndDragState();
    // The item at a display position is about to go: the drag indexes behind it move up,
    // and a drag of the item itself ends (AbandonDrag).
    void ForgetDragPosition(int position, const SlideFile* item);
    void AbandonDrag();

    // Queues the loader's range for the background decoders, the visible cells first.
    void QueueBackgroundDecoding();
    // Whether the background decoders make this mosaic's thumbnails, and this item's.
    bool UsesBackgroundDecoders() const;
    bool MadeByBackgroundDecoders(const SlideFile& item) const;
    ThumbnailJob BackgroundJobFor(const SlideFile& item) const;
    // The item's thumbnail if the decoders have finished it; else it is left to them.
    std::optional<ThumbnailResult> TakeBackgroundThumbnail(const SlideFile& item);
    // The item's thumbnail made on this thread, through the thumbnail maker.
    ThumbnailResult MakeThumbnailHere(const SlideFile& item);
    // The loader's progress: what is loaded of the range StartLoading set, in percent.
    void ReportProgress(int percent);
    // The loader's timer at this interval (0: whenever the program is free).
    void SetLoaderInterval(UINT milliseconds);

    // The owned parts.
    MosaicGeometry geometry_;
    MosaicAppearance appearance_;
    MosaicContents contents_;
    MosaicDragState drag_;
    MosaicLoader loader_;
};

// The size at which a w x h thumbnail is shown in a box, aspect kept.
SIZE ThumbnailDisplaySize(int w, int h, int boxCx, int boxCy);
