// The contents part of a mosaic: its four lists of items, the paths it holds, the scan in
// progress, the sort mode and the delete-files permission (mosaic_contents.cpp).
#pragma once
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/marray.h"
#include "foundation/msorted_array.h"

class SlideFile;

struct MosaicContents {
    MosaicContents();
    MosaicContents(const MosaicContents&) = delete;
    MosaicContents& operator=(const MosaicContents&) = delete;
    ~MosaicContents();

    // Four new empty lists; no path is held.
    void MakeEmpty();
    // True when every item of the master list compares by the sort mode.
    bool HasOneOrder() const;
    // The master index of an item of the master list (found among its equals by identity).
    int MasterIndexOf(SlideFile* item);

    // The four collections: the master list owns the items (sorted), the display list
    // borrows them in display order, the index list owns one MInts per display position
    // (the item's master index), the scan list borrows them in the order they were added.
    std::unique_ptr<MSortedArray> masterList;
    std::unique_ptr<MArray> displayList;
    std::unique_ptr<MArray> indexList;
    std::unique_ptr<MArray> scanList;
    // Full paths of the items held, so that a file is added once.
    std::unordered_set<std::string> heldPaths;
    // The items of the scan in progress that have not joined the master list yet; they count
    // among the mosaic's items already.
    std::vector<std::unique_ptr<SlideFile>> scannedItems;

    int sortMode = 0;
    // The permission to delete the files of removed items; it ends with the removal.
    int deleteFiles = 0;
    // The answer to "delete permanently?" for pictures the trash does not take, asked once
    // per Delete command (0: not asked yet).
    int permanentDeleteAnswer = 0;
};
