/*
 * Holds the state common to mosaic entries: an owned, optional caption, the display size, the show
 * flag and the mark, all carried over by copying.
 */
#include "mosaic/slide_item.h"

#include "foundation/file.h"

SlideItem::SlideItem(const char* caption, std::int16_t show)
{
    // Must come before the assignments below, which it would reset.
    SlideItem::InitMembers();
    if (caption)
        caption_ = std::make_unique<MString>(caption);
    showPicture = show;
}

SlideItem::SlideItem(const SlideItem& other)
    : MSortable(other), displayCx(other.displayCx), displayCy(other.displayCy), showPicture(other.showPicture),
      marked(other.marked)
{
    if (other.caption_)
        caption_ = std::make_unique<MString>(*other.caption_);
}

void SlideItem::InitMembers()
{
    caption_.reset();
    displayCx = 0;
    displayCy = 0;
    showPicture = 0;
    marked = 0;
}

int SlideItem::Store(File& file) const { return file.GetStatus(); }
