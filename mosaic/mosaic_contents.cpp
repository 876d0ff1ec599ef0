// The items of a mosaic: adding the files of a file pattern, the display order,
// removing items (and, with the permission, their files), and the main window's commands.
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "foundation/mints.h"
#include "mosaic/mosaic_wnd.h"
#include "mosaic/slide_file.h"
#include "mosaic/thumbnail_picture.h"
#include "mosaic/thumbnail_workers.h"
#include "platform/kernel/dir_search.h"
#include "platform/kernel/file_status.h"
#include "platform/kernel/memory_trim.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/working_dir.h"
#include "platform/shell/trash.h"
#include "platform/user/cursor.h"
#include "platform/user/dialogs/message_box.h"

namespace {

constexpr const char* kPermanentDeleteQuestion = "Can't move to the trash. Delete permanently?";

// The display order as a new borrowing list.
std::unique_ptr<MArray> CopyOrder(const MArray& order)
{
    auto copy = std::make_unique<MArray>(0, MCollection::kBorrow);
    for (int i = 0; i <= order.GetHighest(); ++i)
        if (MObject* object = order.At(i))
            copy->Add(object);
    return copy;
}

// Removes a borrowed pointer from a list; the list's order stays.
void RemovePointer(MArray& list, const MObject* object)
{
    for (int i = 0; i <= list.GetHighest(); ++i)
        if (list.At(i) == object) {
            list.RemoveAt(i);
            return;
        }
}

bool ByObject(const std::pair<const MObject*, int>& a, const std::pair<const MObject*, int>& b)
{
    return std::less<const MObject*>()(a.first, b.first);
}

// The master index of object in a table sorted by ByObject, or -1.
int IndexOfObject(const std::vector<std::pair<const MObject*, int>>& table, const MObject* object)
{
    const auto found = std::lower_bound(table.begin(), table.end(), std::pair<const MObject*, int>(object, 0),
                                        ByObject);
    return found != table.end() && found->first == object ? found->second : -1;
}

} // namespace

MosaicContents::MosaicContents() = default;
MosaicContents::~MosaicContents() = default;

void MosaicContents::MakeEmpty()
{
    masterList = std::make_unique<MSortedArray>(0, MCollection::kTakeAndDelete);
    displayList = std::make_unique<MArray>(0, MCollection::kBorrow);
    indexList = std::make_unique<MArray>(0, MCollection::kTakeAndDelete);
    scanList = std::make_unique<MArray>(0, MCollection::kBorrow);
    heldPaths.clear();
}

MArray& MosaicWnd::NewScan()
{
    contents_.scanList = contents_.sortMode == 0 && contents_.displayList
                             ? CopyOrder(*contents_.displayList)
                             : std::make_unique<MArray>(0, MCollection::kBorrow);
    return *contents_.scanList;
}

void MosaicWnd::Clear()
{
    // A drag in progress ends with its item.
    if (drag_.dragItem != nullptr)
        AbandonDrag();
    // The work queued for the pictures that go is dropped.
    if (loader_.workers)
        loader_.workers->Cancel();
    // The scan list borrowed the items that are gone too.
    contents_.MakeEmpty();
    // The thumbnails of the old directory are gone: their pages go back to the system.
    ReturnFreeMemoryToSystem();
    markedCount = 0;
    Layout();
    loader_.loadNext = loader_.loadLast = 0;
    loader_.loaderActive = 1;
}

void MosaicWnd::LoadFiles(std::string_view filePattern, int position, int resetScan, int isLast)
{
    if (!contents_.masterList)
        return;
    std::string drive;
    std::string directory;
    _splitpath(filePattern, &drive, &directory, nullptr, nullptr);

    // A new scan list starts from the current display order when the list is unsorted.
    if (resetScan)
        NewScan();

    {
        const WaitCursor wait;
        find_t found;
        for (unsigned end = _dos_findfirst(filePattern, 0, &found); end == 0; end = _dos_findnext(&found)) {
            const std::string path = drive + directory + found.name;
            SlideFile* item = AddScannedItem(path.c_str(), found.name.c_str(), found.modified, position,
                                             *contents_.scanList);
            Layout();
            if (item == nullptr)
                continue; // a file already held keeps no slot
            // Visible cells fill while the scan goes on.
            if (position >= geometry_.firstVisible && position <= geometry_.lastVisible) {
                JoinScannedItems();
                RebuildDisplay(*contents_.scanList);
            }
            ++position;
        }
        JoinScannedItems();
    }

    // The display order follows the items at the end (also between the files of one drop,
    // so that display and master list always match).
    if (isLast || contents_.displayList->GetHighest() != contents_.masterList->GetHighest()) {
        Layout();
        RebuildDisplay(*contents_.scanList);
    }
}

std::unique_ptr<SlideFile> MosaicWnd::NewItem(const char* path, const char* name) const
{
    if (!contents_.masterList || path == nullptr)
        return nullptr;
    // A file is held once: an item is a duplicate only when it names the same file.
    if (contents_.heldPaths.contains(path))
        return nullptr;
    return std::make_unique<SlideFile>(path, name, 1, static_cast<std::int16_t>(contents_.sortMode));
}

void MosaicWnd::PlaceInScan(SlideFile* item, int position, int before, MArray& scan) const
{
    if (contents_.sortMode != 0)
        return; // the display order comes from the master list
    if (position >= before)
        scan.Add(item);
    else
        scan.InsertAt(item, position);
}

SlideFile* MosaicWnd::AddItem(const char* path, const char* name, int position, MArray& scan)
{
    std::unique_ptr<SlideFile> item = NewItem(path, name);
    if (!item)
        return nullptr;
    const int before = contents_.masterList->GetHighest() + 1;
    SlideFile* added = item.get();
    if (contents_.masterList->Add(item.release()) < 0)
        return nullptr; // the master list has deleted it
    contents_.heldPaths.insert(path);
    PlaceInScan(added, position, before, scan);
    return added;
}

SlideFile* MosaicWnd::AddScannedItem(const char* path, const char* name, std::uint32_t timeStamp, int position,
                                     MArray& scan)
{
    if (!contents_.masterList || path == nullptr)
        return nullptr;
    // A file is held once (one look-up: held from here on).
    if (!contents_.heldPaths.emplace(path).second)
        return nullptr;
    auto item = std::make_unique<SlideFile>(path, name, 1, static_cast<std::int16_t>(contents_.sortMode), timeStamp);
    // The items found before it count, also those that have not joined the master list yet.
    const int before = contents_.masterList->GetHighest() + 1 + static_cast<int>(contents_.scannedItems.size());
    SlideFile* added = item.get();
    PlaceInScan(added, position, before, scan);
    contents_.scannedItems.push_back(std::move(item));
    return added;
}

bool MosaicContents::HasOneOrder() const
{
    if (sortMode != kSortNone && sortMode != kSortByName && sortMode != kSortByDate)
        return false;
    for (int i = 0; i <= masterList->GetHighest(); ++i) {
        const auto* item = dynamic_cast<const SlideFile*>(masterList->At(i));
        if (item == nullptr || item->sortKey() != sortMode)
            return false;
    }
    return true;
}

void MosaicWnd::JoinScannedItems()
{
    if (contents_.scannedItems.empty())
        return;
    std::vector<std::unique_ptr<SlideFile>> items = std::move(contents_.scannedItems);
    contents_.scannedItems.clear();

    // Many items at once: where one Add after another would put them, without moving the
    // master list once per item. That needs every item compared by the same sort key.
    constexpr std::size_t kJoinedTogetherFrom = 8;
    if (items.size() >= kJoinedTogetherFrom && contents_.HasOneOrder()) {
        std::vector<MObject*> objects;
        objects.reserve(items.size());
        for (const auto& item : items)
            objects.push_back(item.get());
        if (contents_.masterList->AddAll(objects)) {
            for (auto& item : items)
                static_cast<void>(item.release()); // the master list owns them now
            return;
        }
    }

    // One by one, as AddItem adds them. An item the master list cannot take (it is full and
    // cannot grow) is forgotten first, since that Add deletes it.
    for (auto& item : items) {
        const bool full = contents_.masterList->GetHighest() == contents_.masterList->GetLastIndex();
        if (full && !contents_.masterList->Grow(contents_.masterList->GetLastIndex())) {
            contents_.heldPaths.erase(std::string(item->fullPath().View()));
            RemovePointer(*contents_.scanList, item.get());
        }
        contents_.masterList->Add(item.release());
    }
}

int MosaicContents::MasterIndexOf(SlideFile* item)
{
    if (masterList->Search(item) == nullptr)
        return -1;
    // Equal items (same name and time stamp) lie side by side; find this one among them.
    const int found = masterList->GetPosition();
    for (int i = found; i <= masterList->GetHighest() && item->IsEqual(*static_cast<SlideFile*>(masterList->At(i)));
         ++i)
        if (masterList->At(i) == item)
            return i;
    for (int i = found - 1; i >= 0 && item->IsEqual(*static_cast<SlideFile*>(masterList->At(i))); --i)
        if (masterList->At(i) == item)
            return i;
    return -1;
}

void MosaicWnd::RebuildDisplay()
{
    if (contents_.scanList)
        RebuildDisplay(*contents_.scanList);
}

void MosaicWnd::RebuildDisplay(MArray& order)
{
    auto display = std::make_unique<MArray>(0, MCollection::kBorrow);
    auto indexes = std::make_unique<MArray>(0, MCollection::kTakeAndDelete);
    if (contents_.sortMode != 0) {
        for (int i = 0; i <= contents_.masterList->GetHighest(); ++i) {
            if (MObject* item = contents_.masterList->At(i)) {
                indexes->Add(new MInts(i));
                display->Add(item);
            }
        }
    } else {
        // With one order in the master list every item's search finds the item itself, so
        // one walk of the list gives every master index at once (found by identity).
        std::vector<std::pair<const MObject*, int>> masterIndexes;
        const bool walked = contents_.HasOneOrder();
        if (walked) {
            masterIndexes.reserve(static_cast<std::size_t>(contents_.masterList->GetHighest()) + 1);
            for (int i = 0; i <= contents_.masterList->GetHighest(); ++i)
                masterIndexes.emplace_back(contents_.masterList->At(i), i);
            std::sort(masterIndexes.begin(), masterIndexes.end(), ByObject);
        }
        for (int p = 0; p <= order.GetHighest(); ++p) {
            auto* item = dynamic_cast<SlideFile*>(order.At(p));
            if (item == nullptr)
                continue;
            const int i = walked ? IndexOfObject(masterIndexes, item) : contents_.MasterIndexOf(item);
            if (i < 0)
                continue;
            indexes->Add(new MInts(i));
            display->Add(contents_.masterList->At(i));
        }
    }
    contents_.displayList = std::move(display);
    contents_.indexList = std::move(indexes);
}

bool MosaicWnd::DeleteItemFiles(const SlideFile& item)
{
    const std::string_view picture = item.fullPath().View();
    if (MoveToTrash(picture).empty()) {
        if (contents_.permanentDeleteAnswer == 0) {
            const HWND owner = notifyWindow != nullptr ? notifyWindow : parentWindow;
            contents_.permanentDeleteAnswer = MessageBox(owner, kPermanentDeleteQuestion, "Vellumi",
                                                         MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
        }
        if (contents_.permanentDeleteAnswer != IDYES || !RemoveFile(picture))
            return false;
    }
    // The cache file goes whenever there is one, loaded or not.
    std::string cacheFile;
    if (const ThumbnailPicture* thumbnail = item.thumbnail(); thumbnail != nullptr && thumbnail->cachePath)
        cacheFile = thumbnail->cachePath->GetText();
    else if (loader_.cacheRoot)
        cacheFile = CachePathFor(loader_.cacheRoot->View(), item.fullPath().View());
    FileStatus status;
    if (!cacheFile.empty() && GetFileStatus(cacheFile, status) && status.regular)
        RemoveFile(cacheFile);
    return true;
}

int MosaicWnd::RemoveAtPosition(int position, bool deleteItemFiles)
{
    if (!contents_.displayList || position < 0 || position >= geometry_.count)
        return 0;
    // The display order without the item.
    auto order = CopyOrder(*contents_.displayList);
    if (order->GetHighest() < 0)
        return 0;
    auto* item = dynamic_cast<SlideFile*>(contents_.displayList->At(position));
    const auto* index = dynamic_cast<const MInts*>(contents_.indexList->At(position));
    if (item == nullptr || index == nullptr)
        return 0;
    if (deleteItemFiles && !DeleteItemFiles(*item))
        return 0; // the picture stays, and so does its entry
    order->RemoveAt(position);

    // Forget every borrowed reference before the master list deletes the item.
    if (item->marked)
        --markedCount;
    ForgetDragPosition(position, item);
    contents_.heldPaths.erase(std::string(item->fullPath().View()));
    RemovePointer(*contents_.scanList, item);
    const int masterIndex = index->value;
    contents_.displayList.reset();
    contents_.indexList.reset();
    contents_.masterList->RemoveAt(masterIndex);

    RebuildDisplay(*order);
    Layout();
    return 1;
}

int MosaicWnd::RemoveItem(int position)
{
    const int removed = RemoveAtPosition(position, contents_.deleteFiles != 0);
    contents_.deleteFiles = 0; // the permission ends with the removal
    contents_.permanentDeleteAnswer = 0;
    return removed;
}

int MosaicWnd::RemoveMarked()
{
    int removed = 0;
    for (int p = 0; p < geometry_.count;) {
        const SlideFile* item = GetItem(p);
        if (item != nullptr && item->marked && RemoveAtPosition(p, contents_.deleteFiles != 0))
            removed = 1; // the next item now sits at p
        else
            ++p;
    }
    contents_.deleteFiles = 0;
    contents_.permanentDeleteAnswer = 0;
    return removed;
}

int MosaicWnd::RemoveEntry(int position) { return RemoveAtPosition(position, false); }

void MosaicWnd::ShowFiles(std::string_view filePattern, bool afresh)
{
    if (geometry_.count > 0 && afresh) {
        Clear();
        Refresh();
    }
    LoadFiles(filePattern, geometry_.count, 1, 1);
    // A freshly loaded mosaic starts at its first picture, so Enter and the arrows act on
    // what the user sees first.
    if (current < 0 && geometry_.count > 0)
        RepaintFocus(SetCurrent(0));
    Refresh();
    SetCacheSize(geometry_.columns * geometry_.visibleRows * 8);
    StartLoading(0);
}

int MosaicWnd::DeleteSelection(bool deleteFilesGranted)
{
    contents_.deleteFiles = deleteFilesGranted ? 1 : 0;
    int removed = 0;
    {
        const WaitCursor wait;
        // What the user marked, else the current item.
        removed = markedCount > 0 ? RemoveMarked() : RemoveItem(current);
    }
    // The permission never outlives the command, also when nothing was removed.
    contents_.deleteFiles = 0;
    if (removed)
        Refresh();
    return removed;
}

void MosaicWnd::RecreateCurrentThumbnail()
{
    SlideFile* item = GetItem(current);
    if (item == nullptr || item->thumbnail() == nullptr)
        return;
    if (const ThumbnailPicture* thumbnail = item->thumbnail(); thumbnail->cachePath) {
        FileStatus status;
        if (GetFileStatus(thumbnail->cachePath->View(), status) && status.regular)
            RemoveFile(thumbnail->cachePath->View());
    }
    item->SetThumbnail(nullptr);
    item->displayCx = item->displayCy = 0;
    SetStoredSize(appearance_.boxCx, appearance_.boxCy);
    // Load from the visible part, so that the cells on screen keep their thumbnails.
    StartLoading(geometry_.firstVisible);
    RepaintCell(current);
}
