// The arithmetic of zoom and pan in the full-size view: the steps and their limits, fitting,
// 100 %, zooming around a point, panning held at the edges, the mode kept for the next
// picture, and the scale in the title.
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

#include "app/view_zoom.h"

namespace {

constexpr ZoomSizes kLargeInWindow{630, 310, 4000, 3000};
constexpr ZoomSizes kSmallInWindow{630, 310, 40, 30};

// The picture point shown at a client point.
double PictureX(const ZoomPlacement& p, int clientX) { return (clientX - p.x) / p.scale; }
double PictureY(const ZoomPlacement& p, int clientY) { return (clientY - p.y) / p.scale; }

TEST(ViewZoom, TheStepsRunFromOneSixteenthToThirtyTwoPassingExactlyThroughTheWholeFactors)
{
    const auto& steps = ViewZoom::Steps();
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front(), 1.0 / 16);
    EXPECT_EQ(steps.back(), 32.0);
    for (double exact : {0.125, 0.25, 0.5, 1.0, 2.0, 4.0, 8.0, 16.0})
        EXPECT_NE(std::find(steps.begin(), steps.end(), exact), steps.end()) << exact;
    for (std::size_t i = 1; i < steps.size(); ++i) {
        EXPECT_GT(steps[i] / steps[i - 1], 1.2) << i;
        EXPECT_LT(steps[i] / steps[i - 1], 1.3) << i;
    }
}

TEST(ViewZoom, SteppingStopsAtBothEndsAndPassesThroughOneHundredPercent)
{
    ViewZoom zoom;
    zoom.Reset(false);
    const ZoomSizes sizes = kSmallInWindow;
    int stepsIn = 0;
    while (zoom.StepIn(sizes, 315, 155))
        ++stepsIn;
    EXPECT_EQ(zoom.Scale(sizes), 32.0);
    EXPECT_FALSE(zoom.StepIn(sizes, 315, 155));
    EXPECT_EQ(zoom.Scale(sizes), 32.0);
    EXPECT_EQ(stepsIn, 15); // three steps for each doubling
    bool passedOne = false;
    while (zoom.StepOut(sizes, 315, 155))
        passedOne = passedOne || zoom.Scale(sizes) == 1.0;
    EXPECT_TRUE(passedOne);
    EXPECT_EQ(zoom.Scale(sizes), 1.0 / 16);
    EXPECT_FALSE(zoom.StepOut(sizes, 315, 155));
    EXPECT_EQ(zoom.Scale(sizes), 1.0 / 16);
    EXPECT_FALSE(zoom.IsFit());
}

TEST(ViewZoom, FitAndOneHundredPercentOnPicturesLargerAndSmallerThanTheWindow)
{
    struct Case {
        const char* what;
        ZoomSizes sizes;
        ZoomPlacement fit;
        ZoomPlacement actual;
    };
    const Case kCases[] = {
        // Fitting keeps the aspect ratio at the top-left corner, as the stretched painting;
        // 100 % of a larger picture is centred beyond the edges, of a smaller one inside.
        {"larger", kLargeInWindow, {0, 0, 413, 310}, {315 - 2000, 155 - 1500, 4000, 3000}},
        {"smaller", kSmallInWindow, {0, 0, 413, 310}, {315 - 20, 155 - 15, 40, 30}},
        {"wide", {630, 310, 1260, 100}, {0, 0, 630, 50}, {315 - 630, 155 - 50, 1260, 100}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        ViewZoom zoom;
        zoom.Reset(true);
        ZoomPlacement p = zoom.Place(c.sizes);
        EXPECT_TRUE(p.fit);
        EXPECT_EQ(p.x, c.fit.x);
        EXPECT_EQ(p.y, c.fit.y);
        EXPECT_EQ(p.cx, c.fit.cx);
        EXPECT_EQ(p.cy, c.fit.cy);
        EXPECT_NEAR(p.scale, std::min(630.0 / c.sizes.pictureCx, 310.0 / c.sizes.pictureCy), 1e-12);

        // 100 % from fit, around the middle of the window; and the view as it starts.
        zoom.ZoomToScale(c.sizes, 1.0, 315, 155);
        for (bool started : {false, true}) {
            if (started)
                zoom.Reset(false);
            p = zoom.Place(c.sizes);
            EXPECT_FALSE(p.fit);
            EXPECT_EQ(p.scale, 1.0);
            EXPECT_EQ(p.cx, c.actual.cx);
            EXPECT_EQ(p.cy, c.actual.cy);
            if (c.sizes.pictureCx <= 630) {
                EXPECT_EQ(p.x, c.actual.x);
            }
            if (c.sizes.pictureCy <= 310) {
                EXPECT_EQ(p.y, c.actual.y);
            }
            // Never an empty edge beside a larger picture.
            if (p.cx > 630) {
                EXPECT_TRUE(p.x <= 0 && p.x + p.cx >= 630) << p.x;
            }
            if (p.cy > 310) {
                EXPECT_TRUE(p.y <= 0 && p.y + p.cy >= 310) << p.y;
            }
        }
        // The view as it starts at 100 % is the centred one, beyond the edges too.
        EXPECT_EQ(p.x, c.actual.x);
        EXPECT_EQ(p.y, c.actual.y);
    }
}

TEST(ViewZoom, ZoomingAroundAPointKeepsThePicturePointUnderIt)
{
    ViewZoom zoom;
    zoom.Reset(false);
    const ZoomSizes sizes = kLargeInWindow;
    struct Step {
        bool in;
        int x, y;
    };
    const Step kSteps[] = {{true, 100, 50}, {true, 500, 300}, {false, 20, 280}, {false, 600, 10}, {true, 315, 155}};
    for (const Step& s : kSteps) {
        const ZoomPlacement before = zoom.Place(sizes);
        const double px = PictureX(before, s.x);
        const double py = PictureY(before, s.y);
        ASSERT_TRUE(s.in ? zoom.StepIn(sizes, s.x, s.y) : zoom.StepOut(sizes, s.x, s.y));
        const ZoomPlacement after = zoom.Place(sizes);
        EXPECT_NE(after.scale, before.scale);
        // Within a screen pixel of where it was.
        EXPECT_NEAR(PictureX(after, s.x) * after.scale, px * after.scale, 1.0) << s.x;
        EXPECT_NEAR(PictureY(after, s.y) * after.scale, py * after.scale, 1.0) << s.y;
    }

    // From fit, the point under the pointer stays too (the next step makes this picture
    // larger than the window both ways).
    const ZoomSizes sameAspect{640, 480, 4000, 3000};
    zoom.Reset(true);
    const ZoomPlacement fitted = zoom.Place(sameAspect);
    const double px = PictureX(fitted, 200);
    const double py = PictureY(fitted, 100);
    ASSERT_TRUE(zoom.StepIn(sameAspect, 200, 100));
    const ZoomPlacement after = zoom.Place(sameAspect);
    EXPECT_GT(after.scale, fitted.scale);
    EXPECT_LT(after.scale, fitted.scale * 1.3);
    EXPECT_NEAR(PictureX(after, 200) * after.scale, px * after.scale, 1.0);
    EXPECT_NEAR(PictureY(after, 100) * after.scale, py * after.scale, 1.0);
}

TEST(ViewZoom, PanningIsHeldAtThePicturesEdgesAndASmallerPictureStaysCentred)
{
    ViewZoom zoom;
    zoom.Reset(false);
    const ZoomSizes sizes = kLargeInWindow;
    EXPECT_TRUE(zoom.PanBy(sizes, 100000, 100000));
    ZoomPlacement p = zoom.Place(sizes);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    // Beyond the edge nothing moves, and the way back starts at once.
    EXPECT_FALSE(zoom.PanBy(sizes, 10, 10));
    EXPECT_TRUE(zoom.PanBy(sizes, -10, -5));
    p = zoom.Place(sizes);
    EXPECT_EQ(p.x, -10);
    EXPECT_EQ(p.y, -5);
    EXPECT_TRUE(zoom.PanBy(sizes, -100000, -100000));
    p = zoom.Place(sizes);
    EXPECT_EQ(p.x, 630 - 4000);
    EXPECT_EQ(p.y, 310 - 3000);

    // A picture wider than the window but not as high moves across only.
    const ZoomSizes wide{630, 310, 1260, 100};
    zoom.Reset(false);
    EXPECT_TRUE(zoom.PanBy(wide, 50, 50));
    p = zoom.Place(wide);
    EXPECT_EQ(p.x, 315 - 630 + 50);
    EXPECT_EQ(p.y, 155 - 50);

    // Smaller and fitted pictures do not move.
    zoom.Reset(false);
    EXPECT_FALSE(zoom.PanBy(kSmallInWindow, 30, 30));
    EXPECT_EQ(zoom.Place(kSmallInWindow).x, 315 - 20);
    zoom.Reset(true);
    EXPECT_FALSE(zoom.PanBy(sizes, 30, 30));
    EXPECT_EQ(zoom.Place(sizes).x, 0);
}

TEST(ViewZoom, TheNextPictureKeepsFitOrTheFixedScaleAndStartsCentred)
{
    ViewZoom zoom;
    zoom.Reset(true);
    zoom.NewPicture();
    EXPECT_TRUE(zoom.IsFit());
    EXPECT_NEAR(zoom.Scale(kSmallInWindow), 310.0 / 30, 1e-12);

    zoom.Reset(false);
    ASSERT_TRUE(zoom.StepOut(kLargeInWindow, 0, 0));
    zoom.PanBy(kLargeInWindow, 100000, 100000);
    const double scale = zoom.Scale(kLargeInWindow);
    zoom.NewPicture();
    EXPECT_FALSE(zoom.IsFit());
    EXPECT_EQ(zoom.Scale(kLargeInWindow), scale);
    const ZoomPlacement p = zoom.Place(kLargeInWindow);
    EXPECT_EQ(p.x, 315 - p.cx / 2);
    EXPECT_EQ(p.y, 155 - p.cy / 2);
}

TEST(ViewZoom, TheTitleShowsTheScaleUnlessItIsOneHundredPercent)
{
    struct Case {
        double scale;
        const char* suffix;
    };
    const Case kCases[] = {
        {1.0, ""},
        {0.25, " - 25 %"},
        {std::exp2(-1.0 / 3), " - 79 %"},
        {std::exp2(1.0 / 3), " - 126 %"},
        {32.0, " - 3200 %"},
        {1.0 / 16, " - 6 %"},
        {0.001, " - 1 %"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(ZoomTitleSuffix(c.scale), c.suffix) << c.scale;
}

} // namespace
