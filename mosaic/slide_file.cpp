/*
 * Represents one picture file in a mosaic, with its names, its time stamp and a thumbnail that it
 * owns and paints. The sort key given at construction selects how IsEqual and IsLess order two
 * entries. The thumbnail arrives through SetThumbnail and leaves through TakeThumbnail; without
 * one, drawing and erasing do nothing and return 0. SetShownPixels records a size that Draw uses
 * only on a context of the matching pixel ratio.
 */
#include "mosaic/slide_file.h"

#include <cmath>
#include <cstring>
#include <string>

#include "mosaic/thumbnail_picture.h"
#include "platform/kernel/file_status.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/kernel/paths.h"

namespace {

// Names compare as byte strings, so upper-case letters come before lower-case ones. (The
// comparisons run for every step of every search in a mosaic's sorted list.)
bool NameBefore(const MString& a, const MString& b) { return std::strcmp(a.GetText(), b.GetText()) < 0; }
bool SameName(const MString& a, const MString& b) { return std::strcmp(a.GetText(), b.GetText()) == 0; }

} // namespace

SlideFile::SlideFile(const char* fullPath, const char* caption, std::int16_t show, std::int16_t sortKey,
                     std::uint32_t timeStamp)
    : SlideItem(caption, show)
{
    // Clears only this class's members, so the caption and show flag set by SlideItem survive; it
    // must run before the assignments below.
    SlideFile::InitMembers();
    SlideFile::SetClassInfo();
    std::string name;
    _splitpath(fullPath, nullptr, nullptr, &name, nullptr);
    baseName_ = std::make_unique<MString>(name);
    fullPath_ = std::make_unique<MString>(fullPath);
    sortKey_ = sortKey;
    timeStamp_ = timeStamp;
}

namespace {

std::uint32_t TimeStampOfFile(const char* path)
{
    FileStatus status;
    // An unreadable file gets stamp 0, which puts it behind later stamps where newer come first.
    return GetFileStatus(path, status) ? status.modified : 0;
}

} // namespace

SlideFile::SlideFile(const char* fullPath, const char* caption, std::int16_t show, std::int16_t sortKey)
    : SlideFile(fullPath, caption, show, sortKey, TimeStampOfFile(fullPath))
{
}

// The shown pixel size is not taken over, so the copy draws at displayCx × displayCy until
// SetShownPixels is called on it.
SlideFile::SlideFile(const SlideFile& other)
    : SlideItem(other), baseName_(std::make_unique<MString>(*other.baseName_)),
      fullPath_(std::make_unique<MString>(*other.fullPath_)), sortKey_(0), timeStamp_(other.timeStamp_)
{
    if (other.thumbnail_) {
        auto copy = other.thumbnail_->Clone();
        // A null clone leaves the copy without a thumbnail.
        thumbnail_.reset(static_cast<ThumbnailPicture*>(copy.release()));
    }
}

SlideFile::~SlideFile() = default;

std::int32_t SlideFile::SetClassInfo() { return AssignClassInfo("SlideFile"); }

std::unique_ptr<MObject> SlideFile::Clone() const { return CloneOf(*this); }

void SlideFile::InitMembers()
{
    baseName_.reset();
    fullPath_.reset();
    thumbnail_.reset();
    sortKey_ = 0;
    timeStamp_ = 0;
}

const SlideFile* SlideFile::AsSlideFile(const MSortable& other) const
{
    // The type code is that of the class name: equal codes are SlideFile objects.
    return other.GetTypeCode() == GetTypeCode() ? static_cast<const SlideFile*>(&other) : nullptr;
}

int SlideFile::IsEqual(const MSortable& other) const
{
    const SlideFile* file = AsSlideFile(other);
    if (!file)
        return 0;
    // This item's own key decides, not the other's, so entries sorted together need the same key.
    switch (sortKey_) {
    case kSortNone:
    case kSortByName:
    // Both orders use name and stamp, so equality needs both to match; otherwise one of the two
    // entries is less.
    case kSortByDate: return timeStamp_ == file->timeStamp_ && SameName(*baseName_, *file->baseName_) ? 1 : 0;
    default: return 0;
    }
}

int SlideFile::IsLess(const MSortable& other) const
{
    const SlideFile* file = AsSlideFile(other);
    if (!file)
        return 0;
    switch (sortKey_) {
    case kSortNone:
    case kSortByName:
        if (const int order = std::strcmp(baseName_->GetText(), file->baseName_->GetText()); order != 0)
            return order < 0 ? 1 : 0;
        // Of two entries with the same name stamped 100 and 200, the one stamped 200 is less and
        // comes first.
        return timeStamp_ > file->timeStamp_ ? 1 : 0; // newer first
    case kSortByDate:
        if (timeStamp_ != file->timeStamp_)
            return timeStamp_ > file->timeStamp_ ? 1 : 0;
        return NameBefore(*baseName_, *file->baseName_) ? 1 : 0;
    default: return 0;
    }
}

void SlideFile::SetThumbnail(std::unique_ptr<ThumbnailPicture> thumbnail) { thumbnail_ = std::move(thumbnail); }

// Leaves the pointer null, so the item draws nothing until it is given another thumbnail.
std::unique_ptr<ThumbnailPicture> SlideFile::TakeThumbnail() { return std::move(thumbnail_); }

void SlideFile::SetShownPixels(int cx, int cy, double pixelRatio)
{
    shownPixelsCx_ = cx;
    shownPixelsCy_ = cy;
    shownPixelRatio_ = pixelRatio;
}

int SlideFile::Draw(HDC dc, int x, int y)
{
    if (!thumbnail_)
        return 0;
    const double ratio = GetPixelRatio(dc);
    // The pixel size holds only for the ratio it was set with: a size set for 1.5 is ignored in a
    // context of ratio 1.0 or 2.0.
    const bool inPixels = ratio != 1.0 && ratio == shownPixelRatio_ && shownPixelsCx_ > 0 && shownPixelsCy_ > 0;
    const int cx = inPixels ? shownPixelsCx_ : displayCx;
    const int cy = inPixels ? shownPixelsCy_ : displayCy;
    // A copy larger than it is shown (made for a screen of a higher ratio) is reduced
    // smoothly; one shown larger is enlarged by whole pixels.
    const int mode = thumbnail_->width > cx || thumbnail_->height > cy ? HALFTONE : COLORONCOLOR;
    // The place is scaled to pixels as well: at ratio 1.5, (11, 20) becomes (17, 30), as 16.5
    // rounds up.
    if (inPixels)
        thumbnail_->DrawPixels(dc, static_cast<int>(std::lround(x * ratio)), static_cast<int>(std::lround(y * ratio)),
                               cx, cy, mode);
    else
        thumbnail_->DrawStretched(dc, x, y, cx, cy, mode, 2, 0, 0, 0, 0);
    return 1;
}

int SlideFile::EraseDrawn(HDC dc)
{
    if (!thumbnail_)
        return 0;
    thumbnail_->Erase(dc);
    return 1;
}

int SlideFile::PaletteChanged(HWND ownWindow, HWND changingWindow)
{
    // Unlike Draw, this returns 1 when there is no thumbnail.
    if (!thumbnail_)
        return 1;
    return thumbnail_->PaletteChanged(ownWindow, changingWindow);
}
