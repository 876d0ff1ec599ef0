// The picture of one file of any supported type, with the thumbnail cache: asked for a
// thumbnail of a stored size, it serves a fresh .TMB copy from the cache directory, or
// loads the picture, shrinks it and writes the copy back. Also the full-size view (no
// cache root, all sizes -1).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/mstring.h"
#include "picture/format_picture.h"
#include "platform/kernel/file_status.h"
#include "picture/formats.h"

// The type of a path by its extension (the format table's row), compared without regard to
// case. A file of an unknown extension whose first bytes are a known signature has the type
// of that format.
PictureType PictureTypeOf(std::string_view path);

// True for the types whose formats all decode without drawing: not metafiles, icons and the
// document icon of other files, which are rendered through a device context.
bool MakesWithoutWindow(PictureType type);

// The directory of a picture's cache file below root (root + the picture's directory), and
// the cache file itself (that directory + the picture's name with its extension + ".TMB", so
// that photo.jpg and photo.png have a copy each). A name too long for the suffix is cut and
// made unique by a hash of the whole name.
std::string CacheDirectoryFor(std::string_view root, std::string_view picturePath);
std::string CacheFileNameFor(std::string_view pictureName);
std::string CachePathFor(std::string_view root, std::string_view picturePath);

// The version of the cache files this program writes, in the bfReserved1 field of their
// file header (which BMP readers ignore): 1 holds the picture upright, in the orientation
// its file records; 2 also holds it in sRGB, converted by the picture's colour profile. A
// cache file of a lower version is made again when it is read. The bfReserved2 field holds
// the device pixel ratio the copy was made for, in hundredths (0, as older copies have it,
// counts as 1).
inline constexpr std::uint16_t kThumbnailCacheVersion = 2;

// How a thumbnail is decoded: reduced to the stored size while the rows are decoded where
// the format's reader can, or the whole picture and then shrunk (the same bytes, at the cost
// of the picture's full size in memory; for comparisons).
enum class ThumbnailDecode { kReduced, kWhole };

// The pixels a thumbnail holds for a stored size on a screen of a device pixel ratio: the
// stored size times the ratio, rounded up to whole pixels (80 at 2 holds 160).
int StoredPixels(int stored, double pixelRatio);

// The Photo CD resolution thumbnails are made from, wherever they are made: the smallest.
inline constexpr std::int16_t kThumbnailPhotoCdResolution = 0;

class ThumbnailPicture : public CTambFmt2Bmp {
public:
    // cacheRoot may be null (no cache); fromCacheOut, when given, receives fromCache.
    // pixelRatio is the device pixel ratio of the screen the thumbnail is shown on. Photo CD
    // files are read at photoCdResolution: thumbnails at the smallest, a picture shown at full
    // size at the resolution its maker keeps.
    ThumbnailPicture(HWND owner, const char* path, const char* cacheRoot, std::int16_t storedCx, std::int16_t storedCy,
                     std::int16_t boxCx, std::int16_t boxCy, DWORD rop, std::int16_t writeCache, std::int16_t exactSize,
                     std::int16_t* fromCacheOut = nullptr, const char* sharedRoot = nullptr, double pixelRatio = 1.0,
                     std::int16_t photoCdResolution = kThumbnailPhotoCdResolution);
    ~ThumbnailPicture() override;

    // A thumbnail made away from the window thread: no owner window, no device bitmap, the
    // Photo CD resolution of the caller. Only for the types
    // that need no drawing (MakesWithoutWindow); the others come out invalid.
    static std::unique_ptr<ThumbnailPicture> MakeDetached(const char* path, const char* cacheRoot,
                                                          std::int16_t storedCx, std::int16_t storedCy,
                                                          std::int16_t photoCdResolution, std::int16_t* fromCacheOut,
                                                          const char* sharedRoot = nullptr, double pixelRatio = 1.0,
                                                          ThumbnailDecode decode = ThumbnailDecode::kReduced);

    // The full-size view's picture of path, decoded for a view that shows it at no less than
    // scaleRule gives for its upright size: a JPEG at the DCT scale still that large, the
    // formats whose readers can average while they decode at the smallest whole fraction
    // exactly that large or still twice it (ViewReductionFactorFor), at full size from 1 on (and every other type at
    // full size), Photo CD files at photoCdResolution. With an owner it is made as the full-size view makes a picture;
    // without one away from the window thread (no device bitmap until it is drawn, only the types that need no
    // drawing).
    static std::unique_ptr<ThumbnailPicture> MakeForView(HWND owner, const char* path,
                                                         std::function<double(int width, int height)> scaleRule,
                                                         std::int16_t photoCdResolution);

    std::unique_ptr<MObject> Clone() const override;
    void InitMembers() override;
    // Writes the picture as a BMP file to path, creating the missing cache directories first.
    int Save(const char* path) override;
    int Load() override;

    std::int16_t boxCx = -1;
    std::int16_t boxCy = -1;
    std::int16_t storedCx = -1;
    std::int16_t storedCy = -1;
    // The screen's device pixel ratio: the thumbnail holds StoredPixels of the stored size,
    // and a cache copy made for a higher ratio serves as long as it holds at most twice that.
    double pixelRatio = 1.0;
    std::int16_t writeCache = 0;
    std::int16_t exactSize = 0;
    std::int16_t fromCache = 0;
    MString cacheDir;
    std::unique_ptr<MString> cacheRoot;
    std::unique_ptr<MString> cachePath;
    PictureType pictureType = PictureType::kOther;

    // What the last load did beyond the above, for reports: the picture was shrunk to the
    // stored size, and its cache file was written.
    bool shrunk = false;
    bool cacheWritten = false;
    // The desktop's shared thumbnail cache (SharedThumbnailRoot), empty when it is not used:
    // a fresh shared thumbnail then saves the decode, and a thumbnail made is written there.
    std::string sharedRoot;
    // The last load took a fresh shared thumbnail instead of decoding the picture; it wrote one.
    bool fromSharedThumbnail = false;
    bool sharedWritten = false;
    // The full-size view's scale rule (MakeForView), and the upright size the file holds when
    // the picture was decoded smaller than that (0, 0 at full size).
    std::function<double(int width, int height)> viewScaleFor;
    int reducedFromCx = 0;
    int reducedFromCy = 0;
    // The upright size of the picture in its file, whatever size it was decoded at.
    int FullWidth() const { return reducedFromCx > 0 ? reducedFromCx : width; }
    int FullHeight() const { return reducedFromCy > 0 ? reducedFromCy : height; }
    // Made detached, the file turned out to need a device context: it was not read, and the
    // window thread has to make it.
    bool leftForWindow = false;
    ThumbnailDecode decodeWay = ThumbnailDecode::kReduced;

private:
    ThumbnailPicture() = default;
    // Made away from the window thread: what needs a device context is not made.
    bool detached = false;
    void ComputeCachePath();
    int ReadByType();
    // Whether the readers that can reduce rows while they decode are asked to, and what one
    // that did tells the picture.
    bool ReducesRows() const;
    void TakeReduction(const ReducedRead& reduce);
    // The full-size view's picture (MakeForView), which the readers may decode smaller.
    bool ForView() const { return storedCx == -1 && storedCy == -1 && viewScaleFor != nullptr; }
    // A view's picture decoded smaller than the file holds records the size in the file; one
    // decoded at full size is averaged to the size the view holds.
    void TakeViewReduction(int loaded, bool scaled, int inFileCx, int inFileCy);
    // Loads the view's picture through load with its device bitmap made only for what is kept.
    int LoadForView(const std::function<int()>& load);
    void Create();
    // A white 24-bit picture of the box size with the icon drawn in its middle.
    int RenderIcon(HICON icon);
    bool CacheCopyIsFresh() const;
    // The stored size in pixels at pixelRatio.
    int NeededCx() const { return StoredPixels(storedCx, pixelRatio); }
    int NeededCy() const { return StoredPixels(storedCy, pixelRatio); }
    // The thumbnail from a fresh shared thumbnail, shrunk and cached as a decoded picture
    // would be; false (nothing changed) when there is none.
    bool CreateFromSharedThumbnail();
    // The size of the shared thumbnail a load writes (128 or 256), 0 when it writes none;
    // a reduced read then keeps what that copy needs as well.
    int SecondSize() const;
    // Writes the shared thumbnail of the decoded picture, before it is shrunk: from the
    // second copy's part of a reduced read's grid, else from the whole decoded picture.
    void WriteSharedCopy(int fullWidth, int fullHeight, const FileStatus& status, const ReducedGrid* grid);
    // Stores the full size and the time stamp in the header, shrinks, writes the .TMB copy.
    // Whether the whole picture of that size, at this picture's depth, fits the largest block.
    bool HeldWhole(int fullWidth, int fullHeight) const;
    void ShrinkAndCache(int fullWidth, int fullHeight, const FileStatus* status);
    void CreateCacheDirectories() const;
};
