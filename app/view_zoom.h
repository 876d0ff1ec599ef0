// Zoom and pan of the full-size view. The view either fits the picture into the client area
// (as the stretched painting does) or shows it at a fixed scale; at a fixed scale it keeps
// the picture point that lies at the middle of the client area, held so that a picture
// larger than the client area never leaves an empty edge and a smaller one stays centred.
// Everything here is arithmetic on sizes, so the window code and the tests share it.
#pragma once
#include <optional>
#include <string>
#include <vector>

struct ZoomSizes {
    int clientCx = 0;
    int clientCy = 0;
    int pictureCx = 0;
    int pictureCy = 0;
};

// Where the picture lies in the client area, in client pixels: its top-left corner (which
// can lie outside the client area when the picture is larger) and its shown size.
struct ZoomPlacement {
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    double scale = 1.0;
    bool fit = false;
};

class ViewZoom {
public:
    // The smallest and largest fixed scales, and the factor between neighbouring steps
    // (the cube root of 2, so the steps pass exactly through 100 %, 200 %, 50 % ...).
    static constexpr double kMinScale = 1.0 / 16.0;
    static constexpr double kMaxScale = 32.0;

    // The view a freshly opened full-size view starts with: fit, or 100 % centred.
    void Reset(bool fit);
    // The next picture: fit stays fit, a fixed scale stays and the picture starts centred.
    void NewPicture();

    void Fit();
    // A fixed scale keeping the picture point under the client point (atX, atY) where it is
    // (the 100 % key gives 1, around the middle of the client area).
    void ZoomToScale(const ZoomSizes& sizes, double scale, int atX, int atY);
    // One step larger or smaller, keeping the picture point under the client point at where
    // it is. False (and nothing changed) at the end of the steps.
    bool StepIn(const ZoomSizes& sizes, int atX, int atY);
    bool StepOut(const ZoomSizes& sizes, int atX, int atY);
    // Moves the picture by dx, dy client pixels, held at its edges. Nothing moves in fit
    // mode or along an axis on which the picture is not larger than the client area.
    // True when the picture moved.
    bool PanBy(const ZoomSizes& sizes, int dx, int dy);

    bool IsFit() const { return fit_; }
    // The shown scale: the fixed one, or what fitting gives for these sizes.
    double Scale(const ZoomSizes& sizes) const;
    ZoomPlacement Place(const ZoomSizes& sizes) const;

    // The fixed scales, smallest first.
    static const std::vector<double>& Steps();

private:
    // Sets a fixed scale with the picture point (px, py) at the client point (atX, atY).
    void ZoomTo(const ZoomSizes& sizes, double scale, double px, double py, int atX, int atY);
    // Takes the middle point back from a held placement, so that the state is never beyond
    // an edge.
    void TakeMiddleFrom(const ZoomSizes& sizes, const ZoomPlacement& placed);

    bool fit_ = false;
    double scale_ = 1.0;
    // The picture point at the middle of the client area; none while the picture is centred.
    std::optional<double> middleX_;
    std::optional<double> middleY_;
};

// The zoom as the title shows it after the path: "" at exactly 100 %, else " - 25 %".
std::string ZoomTitleSuffix(double scale);
