// CTambFmt2Bmp: the picture of any supported file, read and written by the extension of its
// name (compared case-sensitively with the all-upper-case and all-lower-case forms).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "picture/formats.h"
#include "picture/meta_picture.h"
#include "platform/kernel/global_block.h"

class CTambFmt2Bmp : public CMeta2Bmp {
public:
    CTambFmt2Bmp();
    CTambFmt2Bmp(HWND window, HINSTANCE instance, const char* path, DWORD rop, int freeAfterLoadFlag,
                 int askPhotoCdSizeFlag);
    ~CTambFmt2Bmp() override = default;

    std::int32_t SetClassInfo() override;
    std::unique_ptr<MObject> Clone() const override;
    void InitMembers() override;
    // 1 loaded, 0 failed.
    int Load() override;
    // 1 written, 6 failed, 0 when nothing is loaded. Writes with the export's options (whose
    // writers record in them what they record); without them, with the options an export has
    // before any of its dialogs ran.
    int Save(const char* target) override;
    int Save(const char* target, ExportOptions& options);

    // Makes the picture from a packed DIB (40-byte header; RLE rows are expanded); 1 or 0.
    int BuildFromPackedDib(const GlobalBlock& packed);
    // A packed DIB copy of the picture's own image into packedDib.
    int CopyToPackedDib();
    // The orientation the file records in the way of its format; 1 when it records none.
    int OrientationOf(const PictureFormat& format) const;
    // Turns and mirrors the picture upright from the recorded orientation (the held packed
    // DIB and the file's size with it); 0 when the picture was lost for lack of memory.
    int TurnUpright(int orientation);

    std::int16_t freeAfterLoad = 0;
    // 1: Load asks the user for the resolution of a Photo CD file first (on the window thread;
    // the answer becomes photoCdResolution).
    std::int16_t askPhotoCdSize = 0;
    // The Photo CD resolution this picture reads: the smallest unless its maker says otherwise.
    std::int16_t photoCdResolution = 0;
    // Thumbnails only: the box a reader may decode a smaller preview for (one that still
    // covers it); 0, 0 reads the full picture.
    std::int16_t thumbnailCx = 0;
    std::int16_t thumbnailCy = 0;
    // Thumbnails only: the box that the readers which can reduce rows as they decode them
    // reduce the picture for (cx 0 reads the whole picture); rowsReduced tells that the last
    // load did, with the picture's size in its file in fileWidth and fileHeight.
    std::int16_t reduceCx = 0;
    std::int16_t reduceCy = 0;
    // And the size of a second copy the same reduced read serves (ReductionBox::secondSize).
    std::int16_t reduceSecondSize = 0;
    bool rowsReduced = false;
    // Or the reader decoded the picture scaled (averaging), still larger than the box: it is
    // shrunk to the size the reduction gives the picture's size in its file.
    bool decodedScaled = false;
    // The full-size view: the scale the picture is shown at for its upright size. The readers
    // that can then decode it averaged to a whole fraction of it exactly that large or still twice it
    // (decodedScaled, with the size in its file in fileWidth and fileHeight); null: full size.
    std::function<double(int width, int height)> viewScale;
    GlobalBlock packedDib;
    // The format the last load read the file as (its content may be another format than its
    // extension says); null before a load.
    const PictureFormat* readFormat = nullptr;
};
