#include "mosaic/thumbnail_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <span>
#include <string>

#include "dib/averaged_rows.h"
#include "dib/dib_header.h"
#include "dib/dib_orientation.h"
#include "dib/packed_dib.h"
#include "dib/row_reduction.h"
#include "foundation/file.h"
#include "picture/icon_file.h"
#include "mosaic/shared_thumbnails.h"
#include "picture/jpeg_picture.h"
#include "platform/gdi/gdi_icon.h"
#include "platform/user/window_paint.h"
#include "platform/kernel/decode_budget.h"
#include "platform/kernel/dib_stride.h"
#include "platform/kernel/endian.h"
#include "platform/kernel/file_status.h"
#include "platform/gdi/gdi_bitmap.h"
#include "platform/gdi/gdi_draw.h"
#include "platform/gdi/gdi_owners.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/replacement_file.h"
#include "platform/user/window.h"
#include "platform/kernel/working_dir.h"
#include "resources/icons.h"

namespace {

// Offsets of the three info-header fields that a cache file uses for data of its own.
constexpr std::size_t kXPelsOffset = 24;        // biXPelsPerMeter: full picture width
constexpr std::size_t kYPelsOffset = 28;        // biYPelsPerMeter: full picture height
constexpr std::size_t kClrImportantOffset = 36; // biClrImportant: the picture file's time stamp
constexpr std::size_t kReserved1Offset = 6;     // bfReserved1 of the file header: the cache version
constexpr std::size_t kReserved2Offset = 8;     // bfReserved2: the pixel ratio the copy was made for, in hundredths

constexpr COLORREF kMetafileBackground = RGB(192, 192, 192);
constexpr int kDefaultIconBox = 32;

std::string DirectoryOf(std::string_view path)
{
    std::string dir;
    _splitpath(path, nullptr, &dir, nullptr, nullptr);
    return dir;
}

} // namespace

int StoredPixels(int stored, double pixelRatio)
{
    if (stored <= 0 || pixelRatio == 1.0 || !(pixelRatio > 0.0))
        return stored;
    // A ratio such as 1.1 times 80 is 88.00000000000001: what lies within a millionth of a
    // whole pixel is that pixel.
    return static_cast<int>(std::ceil(stored * pixelRatio - 1e-6));
}

PictureType PictureTypeOf(std::string_view path)
{
    if (const PictureFormat* format = FormatOfPath(path))
        return format->type;
    const PictureFormat* sniffed = FormatOfSignature(ReadFileHead(path));
    return sniffed ? sniffed->type : PictureType::kOther;
}

bool MakesWithoutWindow(PictureType type)
{
    bool known = false;
    for (const PictureFormat& format : PictureFormats()) {
        if (format.type != type)
            continue;
        if (!format.onWorkerThread)
            return false;
        known = true;
    }
    return known;
}

std::string CacheDirectoryFor(std::string_view root, std::string_view picturePath)
{
    const std::string top = LexicallyNormal(root);
    // The picture's directory is resolved first, so that ".." in a stored or given path can
    // neither climb out of the cache nor give one directory two cache directories.
    const std::string pictureDir = ResolvedDirectory(DirectoryOf(picturePath));
    std::string dir = top;
    if (dir.empty() || dir.back() != kPathSeparator)
        dir += kPathSeparator;
    dir += pictureDir.front() == kPathSeparator ? pictureDir.substr(1) : pictureDir;
    // Anything that still would not lie below the root gets no cache directory at all.
    if (top.empty() || WithTrailingSeparator(LexicallyNormal(dir)) != dir || !LiesWithin(top, dir))
        return {};
    return dir;
}

std::string CacheFileNameFor(std::string_view pictureName)
{
    constexpr std::string_view kSuffix = ".TMB";
    constexpr std::size_t kLongestName = 255; // the longest file name the file systems allow
    std::string name(pictureName);
    if (name.size() + kSuffix.size() > kLongestName) {
        // A 64-bit FNV-1a hash of the whole name keeps shortened names apart.
        std::uint64_t hash = 14695981039346656037ull;
        for (unsigned char c : pictureName)
            hash = (hash ^ c) * 1099511628211ull;
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
        std::size_t keep = kLongestName - kSuffix.size() - 1 - 16;
        // Never cut a UTF-8 sequence: step back over continuation bytes.
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
            --keep;
        name = name.substr(0, keep) + "~" + hex;
    }
    return name + std::string(kSuffix);
}

std::string CachePathFor(std::string_view root, std::string_view picturePath)
{
    const std::string dir = CacheDirectoryFor(root, picturePath);
    return dir.empty() ? std::string() : dir + CacheFileNameFor(FileNameOf(picturePath));
}

ThumbnailPicture::ThumbnailPicture(HWND owner, const char* path, const char* root, std::int16_t stored_cx,
                                   std::int16_t stored_cy, std::int16_t box_cx, std::int16_t box_cy, DWORD rop,
                                   std::int16_t write_cache, std::int16_t exact_size, std::int16_t* fromCacheOut,
                                   const char* shared_root, double pixel_ratio, std::int16_t photo_cd_resolution)
{
    ThumbnailPicture::InitMembers();
    pixelRatio = pixel_ratio > 0.0 ? pixel_ratio : 1.0;
    hwnd = owner;
    hInstance = owner ? reinterpret_cast<HINSTANCE>(GetWindowLongPtr(owner, GWL_HINSTANCE)) : nullptr;
    rasterOp = rop;
    storedCx = stored_cx;
    storedCy = stored_cy;
    boxCx = box_cx;
    boxCy = box_cy;
    writeCache = write_cache;
    exactSize = exact_size;
    photoCdResolution = photo_cd_resolution;
    // The picture is kept as its DIB and device bitmap; the reader's packed copy would only
    // double the memory of every thumbnail held.
    freeAfterLoad = 1;
    fileName.Assign(path ? path : "");
    if (root)
        cacheRoot = std::make_unique<MString>(root);
    if (shared_root)
        sharedRoot = shared_root;
    if (valid)
        valid = static_cast<std::int16_t>(Load());
    if (fromCacheOut)
        *fromCacheOut = fromCache;
}

ThumbnailPicture::~ThumbnailPicture() = default;

std::unique_ptr<ThumbnailPicture> ThumbnailPicture::MakeDetached(const char* path, const char* root,
                                                                 std::int16_t stored_cx, std::int16_t stored_cy,
                                                                 std::int16_t photo_cd_resolution,
                                                                 std::int16_t* fromCacheOut, const char* shared_root,
                                                                 double pixel_ratio, ThumbnailDecode way)
{
    std::unique_ptr<ThumbnailPicture> picture(new (std::nothrow) ThumbnailPicture());
    if (!picture)
        return nullptr;
    picture->InitMembers();
    picture->rasterOp = SRCCOPY;
    picture->storedCx = stored_cx;
    picture->storedCy = stored_cy;
    picture->pixelRatio = pixel_ratio > 0.0 ? pixel_ratio : 1.0;
    picture->boxCx = picture->boxCy = -1;
    picture->writeCache = 1;
    picture->freeAfterLoad = 1;
    picture->photoCdResolution = photo_cd_resolution;
    picture->detached = true;
    picture->decodeWay = way;
    picture->fileName.Assign(path ? path : "");
    if (root)
        picture->cacheRoot = std::make_unique<MString>(root);
    if (shared_root)
        picture->sharedRoot = shared_root;
    // The type decides before anything is read: the rendered types need a device context.
    if (!MakesWithoutWindow(PictureTypeOf(picture->fileName.View()))) {
        picture->valid = 0;
        picture->leftForWindow = true;
    }
    // Away from the window thread the decode waits for its memory in the process's budget.
    if (picture->valid) {
        const DecodeBudget::WorkerDecode decode(DecodeBudget::kPictureAndCopy);
        picture->valid = static_cast<std::int16_t>(picture->Load());
    }
    if (fromCacheOut)
        *fromCacheOut = picture->fromCache;
    return picture;
}

std::unique_ptr<ThumbnailPicture> ThumbnailPicture::MakeForView(HWND owner, const char* path,
                                                                std::function<double(int width, int height)> scaleRule,
                                                                std::int16_t photo_cd_resolution)
{
    std::unique_ptr<ThumbnailPicture> picture(new (std::nothrow) ThumbnailPicture());
    if (!picture)
        return nullptr;
    picture->InitMembers();
    picture->hwnd = owner;
    picture->hInstance = owner ? reinterpret_cast<HINSTANCE>(GetWindowLongPtr(owner, GWL_HINSTANCE)) : nullptr;
    picture->rasterOp = SRCCOPY;
    picture->storedCx = picture->storedCy = -1;
    picture->boxCx = picture->boxCy = -1;
    picture->freeAfterLoad = 1;
    picture->photoCdResolution = photo_cd_resolution;
    picture->detached = owner == nullptr;
    picture->viewScaleFor = std::move(scaleRule);
    picture->fileName.Assign(path ? path : "");
    if (picture->detached && !MakesWithoutWindow(PictureTypeOf(picture->fileName.View()))) {
        picture->valid = 0;
        picture->leftForWindow = true;
    }
    if (picture->valid)
        picture->valid = static_cast<std::int16_t>(picture->Load());
    return picture;
}

std::unique_ptr<MObject> ThumbnailPicture::Clone() const
{
    std::unique_ptr<ThumbnailPicture> copy(new (std::nothrow) ThumbnailPicture());
    if (!copy)
        return nullptr;
    copy->InitMembers();
    copy->hwnd = hwnd;
    copy->hInstance = hInstance;
    copy->rasterOp = rasterOp;
    copy->boxCx = boxCx;
    copy->boxCy = boxCy;
    copy->storedCx = storedCx;
    copy->storedCy = storedCy;
    copy->pixelRatio = pixelRatio;
    copy->writeCache = writeCache;
    copy->exactSize = exactSize;
    copy->pictureType = pictureType;
    copy->freeAfterLoad = freeAfterLoad;
    copy->photoCdResolution = photoCdResolution;
    copy->fileName = fileName;
    if (cacheRoot)
        copy->cacheRoot = std::make_unique<MString>(*cacheRoot);
    copy->sharedRoot = sharedRoot;
    copy->viewScaleFor = viewScaleFor;
    copy->decodeWay = decodeWay;
    if (copy->valid)
        copy->valid = static_cast<std::int16_t>(copy->Load());
    return copy;
}

void ThumbnailPicture::InitMembers()
{
    boxCx = boxCy = 0;
    storedCx = storedCy = 0;
    pixelRatio = 1.0;
    writeCache = exactSize = fromCache = 0;
    cacheDir.Assign("");
    cacheRoot.reset();
    cachePath.reset();
    pictureType = PictureType::kOther;
    shrunk = cacheWritten = false;
    sharedRoot.clear();
    fromSharedThumbnail = sharedWritten = false;
    viewScaleFor = nullptr;
    reducedFromCx = reducedFromCy = 0;
    CTambFmt2Bmp::InitMembers();
}

void ThumbnailPicture::ComputeCachePath()
{
    pictureType = PictureTypeOf(fileName.View());
    if (!cacheRoot) {
        cacheDir.Assign("");
        cachePath.reset();
        return;
    }
    cacheDir.Assign(CacheDirectoryFor(cacheRoot->View(), fileName.View()));
    const std::string path = CachePathFor(cacheRoot->View(), fileName.View());
    // A picture whose cache path would leave the cache root is shown without a cache copy.
    if (path.empty())
        cachePath.reset();
    else
        cachePath = std::make_unique<MString>(path);
}

int ThumbnailPicture::Load()
{
    shrunk = false;
    cacheWritten = false;
    fromSharedThumbnail = sharedWritten = false;
    // A thumbnail is reduced and stored here; its device bitmap is made when it is drawn. So
    // is the full-size view's, which is often drawn only in part (see Bitmap::Draw).
    deviceDeferred = detached || viewScaleFor || !(storedCx == -1 && storedCy == -1);
    reducedFromCx = reducedFromCy = 0;
    // 1. Where the cached copy of this picture lies.
    ComputeCachePath();
    // 2. The full picture, no cache.
    if (storedCx == -1 && storedCy == -1) {
        valid = static_cast<std::int16_t>(ReadByType());
        return valid;
    }
    // 3. Nothing more for a picture already marked invalid.
    if (!valid)
        return 0;
    // 4. No cached copy yet: read the picture and make one.
    if (!cachePath || !FileExists(cachePath->View())) {
        fromCache = 0;
        Create();
        return valid;
    }
    // 5. The cached copy, loaded as a BMP file under its own name. The picture keeps its own
    // path afterwards, so that a clone or a reload finds the picture and its cache again.
    fromCache = 1;
    const MString picturePath(fileName);
    fileName = *cachePath;
    valid = static_cast<std::int16_t>(BitmapFile::Load());
    fileName = picturePath;
    if (!valid || !CacheCopyIsFresh()) {
        ReleaseImage();
        valid = 1;
        fromCache = 0;
        Create();
    }
    // 6. Whether a thumbnail could be made.
    return valid;
}

bool ThumbnailPicture::CacheCopyIsFresh() const
{
    const auto header = LoadInfoHeader({info, infoBytes});
    if (!header)
        return false;
    // A copy made by an older version of the cache lacks what the current one holds. The
    // version lies in the file header, which the BMP reader does not keep.
    const std::vector<std::uint8_t> fileHeader = ReadFileHead(cachePath->View(), kBitmapFileHeaderSize);
    if (fileHeader.size() < kBitmapFileHeaderSize ||
        LoadU16LE(fileHeader.data() + kReserved1Offset) < kThumbnailCacheVersion)
        return false;
    // The stored size in pixels the copy was made for: at least the needed one and at most
    // twice it (a copy made for a screen of a higher ratio is drawn reduced); a smaller copy
    // is made again at this screen's resolution.
    const std::uint16_t madeHundredths = LoadU16LE(fileHeader.data() + kReserved2Offset);
    const double madeRatio = madeHundredths == 0 ? 1.0 : madeHundredths / 100.0;
    const int madeCx = StoredPixels(storedCx, madeRatio);
    const int madeCy = StoredPixels(storedCy, madeRatio);
    if (madeCx < NeededCx() || madeCy < NeededCy() || madeCx > 2 * NeededCx() || madeCy > 2 * NeededCy())
        return false;
    // A copy shorter than its header promises was cut off while it was written: the loader
    // made up its missing rows, so it is treated as missing.
    FileStatus status;
    const std::uint64_t needed = std::uint64_t{OffBits()} + ImageSizeFor(header->biWidth, header->biHeight, nullptr);
    if (!GetFileStatus(cachePath->View(), status) || status.size < needed)
        return false;
    // A picture changed since its copy was made (an editor saved it) gets a new copy. A
    // picture whose status cannot be read is served from its copy as long as that exists.
    FileStatus picture;
    if (GetFileStatus(fileName.View(), picture) && picture.modified != header->biClrImportant)
        return false;
    if (exactSize)
        return width == NeededCx() && height == NeededCy();
    const double origAspect =
        header->biYPelsPerMeter == 0 ? 0.0 : static_cast<double>(header->biXPelsPerMeter) / header->biYPelsPerMeter;
    const double cacheAspect = static_cast<double>(width) / height;
    if (width != madeCx && height != madeCy)
        return false;
    return origAspect <= cacheAspect + 0.05 && origAspect >= cacheAspect - 0.05;
}

int ThumbnailPicture::ReadByType()
{
    // The reader of what the file holds: a ".jpg" that is a PNG file is read as PNG, while its
    // type and cache file stay those of its name.
    const PictureFormat* reading = FormatToRead(fileName.View());
    if (!reading)
        return 0;
    if (detached && !reading->onWorkerThread) {
        leftForWindow = true;
        return 0;
    }
    fileWidth = fileHeight = 0;
    rowsReduced = decodedScaled = false;
    switch (reading->type) {
    case PictureType::kGif:
    case PictureType::kBmp: {
        // Neither records an orientation.
        const bool gif = reading->type == PictureType::kGif;
        if (ForView()) {
            ReducedRead reduce{.box = {0, 0, 1}, .shownScale = viewScaleFor};
            return LoadForView([&] {
                const int loaded = gif ? CGif2Bmp::LoadReduced(&reduce) : BitmapFile::LoadReduced(&reduce);
                TakeViewReduction(loaded, reduce.scaled, reduce.fileWidth, reduce.fileHeight);
                return loaded;
            });
        }
        if (!ReducesRows())
            return gif ? CGif2Bmp::Load() : BitmapFile::Load();
        ReducedRead reduce{.box = {NeededCx(), NeededCy(), 1, SecondSize()}};
        const int loaded = gif ? CGif2Bmp::LoadReduced(&reduce) : BitmapFile::LoadReduced(&reduce);
        TakeReduction(reduce);
        return loaded;
    }
    case PictureType::kQlb: {
        // Nor does a QLB file.
        if (ForView())
            return LoadForView([this] {
                const int loaded = CQuillonBitmap::Load();
                TakeViewReduction(loaded, false, 0, 0);
                return loaded;
            });
        if (!ReducesRows())
            return CQuillonBitmap::Load();
        ReducedRead reduce{.box = {NeededCx(), NeededCy(), 1, SecondSize()}};
        const int loaded = CQuillonBitmap::LoadReduced(&reduce);
        TakeReduction(reduce);
        return loaded;
    }
    case PictureType::kJpeg:
        // A thumbnail needs no more pixels than the smallest DCT scale above the stored size
        // (or above the shared thumbnail's size, 128 or 256 on the longer side of a
        // landscape picture, when that is written too).
        scaleBoxCx = storedCx == -1 && storedCy == -1 ? 0 : static_cast<std::int16_t>(NeededCx());
        scaleBoxCy = storedCx == -1 && storedCy == -1 ? 0 : static_cast<std::int16_t>(NeededCy());
        if (const int shared = SecondSize(); scaleBoxCx > 0 && shared > 0) {
            scaleBoxCx = static_cast<std::int16_t>(std::max<int>(scaleBoxCx, shared));
            scaleBoxCy = static_cast<std::int16_t>(std::max<int>(scaleBoxCy, shared * 3 / 4));
        }
        if (storedCx == -1 && storedCy == -1 && viewScaleFor) {
            // The view's rule takes the upright size; the decoder gives the stored one.
            const int orientation = OrientationOf(*reading);
            const bool swaps = OrientationSwapsSides(orientation);
            shownScaleFor = [this, swaps](std::int64_t w, std::int64_t h) {
                const auto cx = static_cast<int>(swaps ? h : w);
                const auto cy = static_cast<int>(swaps ? w : h);
                return viewScaleFor(cx, cy);
            };
            const int loaded = CJpegGroup2Bmp::Load() && TurnUpright(orientation);
            shownScaleFor = nullptr;
            if (loaded && (fileWidth > width || fileHeight > height)) {
                reducedFromCx = fileWidth;
                reducedFromCy = fileHeight;
            }
            return loaded;
        }
        return CJpegGroup2Bmp::Load() && TurnUpright(OrientationOf(*reading));
    case PictureType::kByDispatcher:
        // Likewise a reader with previews (HEIF thumbnails, RAW previews) may read a smaller one.
        thumbnailCx = storedCx == -1 && storedCy == -1 ? 0 : static_cast<std::int16_t>(NeededCx());
        thumbnailCy = storedCx == -1 && storedCy == -1 ? 0 : static_cast<std::int16_t>(NeededCy());
        // The other readers keep only the rows and columns of the stored size as they decode,
        // and those the shared thumbnail is made from when it is written too.
        reduceCx = ReducesRows() ? static_cast<std::int16_t>(NeededCx()) : std::int16_t{0};
        reduceCy = ReducesRows() ? static_cast<std::int16_t>(NeededCy()) : std::int16_t{0};
        reduceSecondSize = ReducesRows() ? static_cast<std::int16_t>(SecondSize()) : std::int16_t{0};
        // The view's picture is averaged to the size it is shown at, where the reader can.
        viewScale = ForView() ? viewScaleFor : nullptr;
        if (ForView())
            return LoadForView([this] {
                const int loaded = CTambFmt2Bmp::Load();
                viewScale = nullptr;
                TakeViewReduction(loaded, decodedScaled, fileWidth, fileHeight);
                return loaded;
            });
        return CTambFmt2Bmp::Load();
    case PictureType::kMetafile: {
        int cx = NeededCx();
        int cy = NeededCy();
        if (cx == -1 && cy == -1) {
            // The full-size view: the client area's screen pixels, so that the drawing fills
            // it at 100 % on a HiDPI screen too.
            RECT client{};
            if (hwnd)
                GetClientRect(hwnd, &client);
            const double ratio = hwnd ? WindowPixelRatio(hwnd) : 1.0;
            cx = StoredPixels(client.right - client.left, ratio);
            cy = StoredPixels(client.bottom - client.top, ratio);
        }
        SetRenderParams(cx, cy, 24, kMetafileBackground);
        return CMeta2Bmp::Render();
    }
    case PictureType::kIcon: {
        OwnedIcon icon(LoadIconFile(fileName.View(), hInstance));
        return RenderIcon(icon);
    }
    case PictureType::kOther: break;
    }
    return 0;
}

bool ThumbnailPicture::ReducesRows() const
{
    return decodeWay == ThumbnailDecode::kReduced && storedCx > 0 && storedCy > 0;
}

int ThumbnailPicture::SecondSize() const
{
    if (sharedRoot.empty() || storedCx <= 0 || storedCy <= 0 || !MakesWithoutWindow(pictureType) ||
        IsInsideSharedThumbnails(sharedRoot, fileName.View()))
        return 0;
    return SharedThumbnailSizeFor(NeededCx(), NeededCy());
}

int ThumbnailPicture::LoadForView(const std::function<int()>& load)
{
    // The device bitmap waits for the picture the view keeps.
    const bool deferred = deviceDeferred;
    deviceDeferred = true;
    int loaded = load();
    deviceDeferred = deferred;
    if (loaded && !deferred)
        loaded = CreateDdb(OffBits());
    return loaded;
}

void ThumbnailPicture::TakeViewReduction(int loaded, bool scaled, int inFileCx, int inFileCy)
{
    if (!loaded)
        return;
    if (scaled && (inFileCx > width || inFileCy > height)) {
        reducedFromCx = inFileCx;
        reducedFromCy = inFileCy;
        return;
    }
    // Decoded at full size by a reader that cannot average as it decodes: the picture is
    // averaged now, so that the view holds and draws no more than it shows.
    const ReducedRead request{.box = {0, 0, 1}, .shownScale = viewScaleFor};
    const int fullCx = width;
    const int fullCy = height;
    const int factor = ViewReductionFactorFor(fullCx, fullCy, &request);
    if (factor <= 1 || !info || !bits || !(bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24))
        return;
    std::vector<RGBQUAD> table;
    for (std::size_t i = 0; bitCount <= 8 && i < (std::size_t{1} << bitCount); ++i)
        table.push_back(LoadDibColor({info, infoBytes}, i));
    const int cx = AveragedSide(fullCx, factor);
    const int cy = AveragedSide(fullCy, factor);
    const std::size_t stride = DibStride(static_cast<std::size_t>(cx), 24);
    GlobalBlock dib = GlobalBlock::Allocate(kBitmapInfoHeaderSize + stride * static_cast<std::size_t>(cy));
    if (!dib)
        return; // the picture stays at full size
    StoreInfoHeader(dib.bytes(),
                    MakeInfoHeader(cx, cy, 24, static_cast<DWORD>(stride * static_cast<std::size_t>(cy)), 0));
    AveragedRows out(fullCx, fullCy, factor, bitCount, table, dib.data() + kBitmapInfoHeaderSize, stride);
    const std::size_t fullStride = DibStride(static_cast<std::size_t>(fullCx), static_cast<unsigned>(bitCount));
    for (int y = 0; y < fullCy; ++y)
        out.PutRow(y, bits + static_cast<std::size_t>(fullCy - 1 - y) * fullStride);
    if (AdoptPackedDib(std::move(dib))) {
        reducedFromCx = fullCx;
        reducedFromCy = fullCy;
    }
}

void ThumbnailPicture::TakeReduction(const ReducedRead& reduce)
{
    if (!reduce.reduced || !valid || !info)
        return;
    rowsReduced = true;
    fileWidth = reduce.fileWidth;
    fileHeight = reduce.fileHeight;
}

int ThumbnailPicture::RenderIcon(HICON icon)
{
    const int cx = boxCx > 0 ? boxCx : kDefaultIconBox;
    const int cy = boxCy > 0 ? boxCy : kDefaultIconBox;
    valid = 1;
    if (!CreateBlank(cx, cy, 24, true) || !ddb)
        return 0;
    WindowDc windowDc(hwnd);
    OwnedDc memory(CreateCompatibleDC(windowDc));
    if (!memory)
        return 0;
    {
        SelectedObject selected(memory, ddb);
        const RECT all{0, 0, cx, cy};
        FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        if (icon) {
            // A 32 x 32 icon lands at (cx / 2 - 16, cy / 2 - 16); icons of other sizes are
            // centred the same way.
            const SIZE size = GetIconSize(icon);
            DrawIcon(memory, cx / 2 - size.cx / 2, cy / 2 - size.cy / 2, icon);
        }
    }
    const std::size_t headerBytes = static_cast<std::size_t>(bits - info);
    GetDIBits(windowDc, ddb, 0, static_cast<UINT>(cy), PixelBytes(), {info, headerBytes}, DIB_RGB_COLORS);
    return 1;
}

void ThumbnailPicture::Create()
{
    // 0. A fresh thumbnail that the desktop made already saves the decode.
    if (CreateFromSharedThumbnail())
        return;
    // 1. A file of an unknown kind shows the document icon.
    if (pictureType == PictureType::kOther) {
        GlobalBlock image = ReadIconImageFromBytes(IconResource(kDocumentIconId));
        OwnedIcon icon(image ? MakeIcon(image, hInstance) : nullptr);
        valid = static_cast<std::int16_t>(RenderIcon(icon));
    } else {
        valid = static_cast<std::int16_t>(ReadByType());
    }
    // 2. Only pictures larger than the stored size in both dimensions are shrunk and cached.
    // A JPEG decoded at a smaller scale is still larger than the stored size then; a picture
    // reduced while it was decoded is already shrunk, and was larger in its file.
    if (!valid || !info || !(rowsReduced || (NeededCx() < width && NeededCy() < height)))
        return;
    // A JPEG decoded at a smaller scale, or a reduced picture, knows the size in its file.
    const bool inFile = fileWidth > 0 && fileHeight > 0;
    const int fullWidth = inFile ? fileWidth : width;
    const int fullHeight = inFile ? fileHeight : height;
    // A picture larger than the program holds whole cannot be exported or shown at full size,
    // so a reduced read does not make it a thumbnail either: every path gives one answer.
    if (inFile && !HeldWhole(fullWidth, fullHeight)) {
        ReleaseImage();
        valid = 0;
        return;
    }
    // A reduced read that served the shared thumbnail too holds the columns and rows of both:
    // the grid says which are whose.
    std::optional<ReducedGrid> grid;
    bool shareable = true;
    if (rowsReduced && SecondSize() > 0) {
        grid = PlanReducedGrid(fullWidth, fullHeight, {NeededCx(), NeededCy(), 1, SecondSize()});
        // The reader kept exactly this grid. One that kept the thumbnail's picks alone made the
        // thumbnail, too small for the shared copy; a picture of another size is shrunk as a
        // whole one.
        auto holds = [this](const std::vector<int>& columns, const std::vector<int>& rows) {
            return columns.size() == static_cast<std::size_t>(width) && rows.size() == static_cast<std::size_t>(height);
        };
        if (!grid || !holds(grid->columns, grid->rows)) {
            rowsReduced = grid && holds(grid->thumbnailColumns, grid->thumbnailRows);
            grid.reset();
            shareable = false;
        }
    }
    FileStatus status;
    const bool stamped = GetFileStatus(fileName.View(), status);
    if (stamped && shareable)
        WriteSharedCopy(fullWidth, fullHeight, status, grid ? &*grid : nullptr);
    if (grid) {
        PickTo(grid->thumbnailColumns, grid->thumbnailRows);
        if (static_cast<std::size_t>(width) != grid->thumbnailColumns.size() ||
            static_cast<std::size_t>(height) != grid->thumbnailRows.size())
            rowsReduced = false;
    }
    ShrinkAndCache(fullWidth, fullHeight, stamped ? &status : nullptr);
}

bool ThumbnailPicture::HeldWhole(int fullWidth, int fullHeight) const
{
    const auto header = LoadInfoHeader({info, infoBytes});
    if (!header)
        return false;
    // The picture's rows at its depth, behind the headers and the largest colour table.
    const std::uint64_t rows = DibStride(static_cast<std::uint64_t>(fullWidth), header->biBitCount) *
                               static_cast<std::uint64_t>(fullHeight);
    constexpr std::uint64_t kLargestTable = std::uint64_t{4} * 256;
    return rows + kBitmapFileHeaderSize + kBitmapInfoHeaderSize + kLargestTable <= GlobalBlock::kMaxSize;
}

void ThumbnailPicture::ShrinkAndCache(int fullWidth, int fullHeight, const FileStatus* status)
{
    StoreI32LE(info + kXPelsOffset, fullWidth);
    StoreI32LE(info + kYPelsOffset, fullHeight);
    if (status)
        StoreU32LE(info + kClrImportantOffset, status->modified);
    // A picture reduced while it was decoded has the size the reduction gives already; one
    // decoded scaled gets the size of the whole picture's reduction.
    if (decodedScaled) {
        const ReducedSize size = ReducedSizeFor(fullWidth, fullHeight, NeededCx(), NeededCy());
        ResampleTo(size.width, size.height);
    } else if (!rowsReduced) {
        Resize(NeededCx(), NeededCy(), exactSize);
    }
    shrunk = true;
    // A failed write is ignored: the shrunk picture is used all the same.
    if (writeCache && cachePath)
        cacheWritten = Save(cachePath->GetText()) == File::kReady;
}

bool ThumbnailPicture::CreateFromSharedThumbnail()
{
    // Only the decoded types: rendered icons and metafiles keep their own sizes.
    if (sharedRoot.empty() || !MakesWithoutWindow(pictureType))
        return false;
    FileStatus status;
    if (!GetFileStatus(fileName.View(), status) || !status.regular)
        return false;
    auto shared = ReadSharedThumbnail(sharedRoot, fileName.View(), status.modified, NeededCx(), NeededCy());
    // A picture not larger than the stored size is shown as it is, never from a thumbnail.
    if (!shared || !(NeededCx() < shared->fullWidth && NeededCy() < shared->fullHeight))
        return false;
    if (!AdoptPackedDib(std::move(shared->dib)) || !info) {
        ReleaseImage();
        valid = 1;
        return false;
    }
    valid = 1;
    fromSharedThumbnail = true;
    ShrinkAndCache(shared->fullWidth, shared->fullHeight, &status);
    return true;
}

void ThumbnailPicture::WriteSharedCopy(int fullWidth, int fullHeight, const FileStatus& status, const ReducedGrid* grid)
{
    const int size = SecondSize();
    if (size == 0 || image.size() <= kBitmapFileHeaderSize)
        return;
    const auto header = LoadInfoHeader({info, infoBytes});
    const std::span<const std::uint8_t> dib = image.bytes().subspan(kBitmapFileHeaderSize);
    const std::optional<std::size_t> pixelOffset = DibPixelOffset(dib);
    if (!header || header->biCompression != BI_RGB || width <= 0 || height <= 0 || !pixelOffset ||
        bits != image.data() + kBitmapFileHeaderSize + *pixelOffset)
        return;
    // Averaged from the second copy's columns and rows of a reduced read, or from twice its
    // size of the decoded picture (a JPEG at its DCT scale, one decoded scaled or whole).
    // Either way it is made apart from the picture, which is then shrunk as without it.
    GlobalBlock copy;
    if (grid) {
        copy = AveragedCopy(dib, grid->secondColumns, grid->secondRows, grid->second);
    } else {
        const ReducedSize copySize = SecondCopySize(width, height, size);
        copy = AveragedCopy(dib, SecondCopyPicks(width, copySize.width), SecondCopyPicks(height, copySize.height),
                            copySize);
    }
    if (!copy)
        return;
    sharedWritten = WriteSharedThumbnail(sharedRoot, fileName.View(), status.modified, status.size, fullWidth,
                                         fullHeight, size, copy);
}

void ThumbnailPicture::CreateCacheDirectories() const
{
    // Level by level along the absolute path; a level that exists already, made by another
    // program filling the same cache at the same time, is as good as one made here.
    const std::string_view all = cacheDir.View();
    for (std::size_t end = all.find(kPathSeparator, 1); end != std::string_view::npos;
         end = all.find(kPathSeparator, end + 1)) {
        if (!EnsureDirectory(all.substr(0, end)))
            return;
    }
    if (!all.empty() && all.back() != kPathSeparator)
        EnsureDirectory(all);
}

int ThumbnailPicture::Save(const char* path)
{
    if (!path)
        return 0;
    FileStatus status;
    if (!GetFileStatus(cacheDir.View(), status) || !status.directory)
        CreateCacheDirectories();
    // The copy replaces an older one only once it is whole (written under a temporary name
    // and renamed into place), so a crash, a full disk or a second program never leaves a
    // truncated cache file. A cache copy is checked on every read and made again when it is
    // missing, so it is neither flushed to the disk nor given other permissions.
    if (!valid || !image)
        return 0;
    ReplacementFile file(path, ReplacementFile::Durability::kQuick);
    if (!file.IsOpen())
        return File::kOpenFailed;
    if (image.size() >= kBitmapFileHeaderSize) {
        StoreU16LE(image.data() + kReserved1Offset, kThumbnailCacheVersion);
        StoreU16LE(
            image.data() + kReserved2Offset,
            pixelRatio == 1.0 ? 0 : static_cast<std::uint16_t>(std::clamp(std::lround(pixelRatio * 100), 1L, 65535L)));
    }
    const std::span<const std::uint8_t> bytes = FileImage();
    if (!file.WriteAll({reinterpret_cast<const char*>(bytes.data()), bytes.size()}) || !file.Commit())
        return File::kWriteFailed;
    return File::kReady;
}
