/*
 * Converts between the kept view state (fit or a fixed scale, plus a held middle on each axis) and
 * the placement of the picture in client pixels. Place reads the state; zooming and panning work
 * out a new position, hold it at the edges and store it back through TakeMiddleFrom. No sizes are
 * kept, so callers pass the current ones to each call that needs them. The middle is in picture
 * pixels, which lets it stay valid when the client area changes size.
 */
#include "app/view_zoom.h"

#include <algorithm>
#include <cmath>

namespace {

// Steps are compared with a little room, so that a scale reached by arithmetic counts as
// the step it stands for.
constexpr double kSameScale = 1e-9;

// The middle of a client extent, on a whole pixel as the centred placement puts it.
int MiddlePixel(int extent) { return extent / 2; }

// Guards the divisions: Scale divides by the picture size, Place by the client height and
// ZoomToScale by the resulting scale.
bool Usable(const ZoomSizes& s) { return s.pictureCx > 0 && s.pictureCy > 0 && s.clientCx > 0 && s.clientCy > 0; }

// One axis of a fixed-scale placement: centred when the picture is not larger than the
// client area (or no middle is held), else the held middle, kept within the edges.
int PlaceAxis(int client, int shown, std::optional<double> middle, double scale)
{
    // Halving each extent separately puts middle pixel on middle pixel: client 100 and shown 51
    // give 25, where (100 - 51) / 2 would give 24.
    const int centred = client / 2 - shown / 2;
    if (shown <= client || !middle)
        return centred;
    // Client 800, shown 2000, scale 2: a middle of 900 asks for 400 - 1800 = -1400 and is held at
    // -1200, the right or bottom edge. The bounds are in order because shown > client here.
    const auto at = static_cast<int>(std::lround(MiddlePixel(client) - *middle * scale));
    return std::clamp(at, client - shown, 0);
}

// A picture 4 pixels wide at 1/16 would round to 0; it keeps one pixel.
int ShownSize(int picture, double scale) { return std::max(1, static_cast<int>(std::lround(picture * scale))); }

} // namespace

const std::vector<double>& ViewZoom::Steps()
{
    // 2^(k/3) from 1/16 to 32; whole powers of two are exact.
    static const std::vector<double> steps = [] {
        std::vector<double> s;
        for (int k = -12; k <= 15; ++k)
            s.push_back(k % 3 == 0 ? std::ldexp(1.0, k / 3) : std::exp2(k / 3.0));
        return s;
    }();
    return steps;
}

void ViewZoom::Reset(bool fit)
{
    fit_ = fit;
    scale_ = 1.0;
    middleX_.reset();
    middleY_.reset();
}

void ViewZoom::NewPicture()
{
    middleX_.reset();
    middleY_.reset();
}

void ViewZoom::Fit()
{
    // scale_ keeps its old value, but Scale ignores it while fitting, and the ways out of fit
    // (Reset and ZoomToScale) set it anew.
    fit_ = true;
    middleX_.reset();
    middleY_.reset();
}

double ViewZoom::Scale(const ZoomSizes& sizes) const
{
    if (!fit_)
        return scale_;
    if (!Usable(sizes))
        return 1.0;
    // The smaller ratio lets both sides fit: 1600 x 1200 in 800 x 800 gives 0.5. Small pictures
    // are enlarged.
    return std::min(static_cast<double>(sizes.clientCx) / sizes.pictureCx,
                    static_cast<double>(sizes.clientCy) / sizes.pictureCy);
}

ZoomPlacement ViewZoom::Place(const ZoomSizes& sizes) const
{
    ZoomPlacement p;
    p.fit = fit_;
    p.scale = Scale(sizes);
    if (!Usable(sizes))
        return p;
    if (fit_) {
        // As the stretched painting fits: at the top-left corner, the aspect ratio kept.
        const double w = sizes.pictureCx;
        const double h = sizes.pictureCy;
        p.cx = sizes.clientCx;
        p.cy = sizes.clientCy;
        // A client area narrower in shape than the picture limits the width: 1600 x 1200 in 800 x
        // 800 keeps cx 800 and gets cy 600.
        if (static_cast<double>(p.cx) / p.cy < w / h)
            p.cy = static_cast<int>(p.cx * h / w);
        else
            p.cx = static_cast<int>(p.cy * w / h);
        return p;
    }
    p.cx = ShownSize(sizes.pictureCx, scale_);
    p.cy = ShownSize(sizes.pictureCy, scale_);
    p.x = PlaceAxis(sizes.clientCx, p.cx, middleX_, scale_);
    p.y = PlaceAxis(sizes.clientCy, p.cy, middleY_, scale_);
    return p;
}

void ViewZoom::TakeMiddleFrom(const ZoomSizes& sizes, const ZoomPlacement& placed)
{
    // The inverse of PlaceAxis: client 800, x = -1200 and scale 2 give a middle of 800. An axis
    // that fits holds none, so it stays centred.
    if (placed.cx > sizes.clientCx)
        middleX_ = (MiddlePixel(sizes.clientCx) - placed.x) / scale_;
    else
        middleX_.reset();
    if (placed.cy > sizes.clientCy)
        middleY_ = (MiddlePixel(sizes.clientCy) - placed.y) / scale_;
    else
        middleY_.reset();
}

void ViewZoom::ZoomTo(const ZoomSizes& sizes, double scale, double px, double py, int atX, int atY)
{
    fit_ = false;
    scale_ = scale;
    // Client 800, px 100 at atX 200, scale 2: the middle is 100 + (400 - 200) / 2 = 200. This may
    // lie too near an edge, so the last line replaces it with what Place allows.
    middleX_ = px + (MiddlePixel(sizes.clientCx) - atX) / scale;
    middleY_ = py + (MiddlePixel(sizes.clientCy) - atY) / scale;
    TakeMiddleFrom(sizes, Place(sizes));
}

void ViewZoom::ZoomToScale(const ZoomSizes& sizes, double scale, int atX, int atY)
{
    if (!Usable(sizes)) {
        fit_ = false;
        scale_ = scale;
        NewPicture();
        return;
    }
    // The point under the cursor has to be worked out from the old placement, before ZoomTo
    // overwrites the scale.
    const ZoomPlacement now = Place(sizes);
    ZoomTo(sizes, scale, (atX - now.x) / now.scale, (atY - now.y) / now.scale, atX, atY);
}

bool ViewZoom::StepIn(const ZoomSizes& sizes, int atX, int atY)
{
    const double now = Scale(sizes);
    const auto& steps = Steps();
    // Works from a fitted scale between steps as well: 0.9 goes to 1.0. The margin keeps a scale a
    // rounding error below a step from stopping at that same step.
    const auto next = std::find_if(steps.begin(), steps.end(), [&](double s) { return s > now * (1 + kSameScale); });
    if (next == steps.end())
        return false;
    ZoomToScale(sizes, *next, atX, atY);
    return true;
}

bool ViewZoom::StepOut(const ZoomSizes& sizes, int atX, int atY)
{
    const double now = Scale(sizes);
    const auto& steps = Steps();
    // Searching backwards finds the largest step below: 0.9 goes to about 0.794.
    const auto next = std::find_if(steps.rbegin(), steps.rend(), [&](double s) { return s < now * (1 - kSameScale); });
    if (next == steps.rend())
        return false;
    ZoomToScale(sizes, *next, atX, atY);
    return true;
}

bool ViewZoom::PanBy(const ZoomSizes& sizes, int dx, int dy)
{
    if (fit_ || !Usable(sizes))
        return false;
    const ZoomPlacement before = Place(sizes);
    ZoomPlacement p = before;
    if (p.cx > sizes.clientCx)
        p.x = std::clamp(p.x + dx, sizes.clientCx - p.cx, 0);
    if (p.cy > sizes.clientCy)
        p.y = std::clamp(p.y + dy, sizes.clientCy - p.cy, 0);
    TakeMiddleFrom(sizes, p);
    // Compares the held positions, so a push against an edge reports false.
    return p.x != before.x || p.y != before.y;
}

std::string ZoomTitleSuffix(double scale)
{
    if (std::abs(scale - 1.0) < kSameScale)
        return {};
    // A fitted scale can be far below the fixed steps; 0.003 shows as 1 %, not 0 %.
    const long percent = std::max(1L, std::lround(scale * 100));
    return " - " + std::to_string(percent) + " %";
}
