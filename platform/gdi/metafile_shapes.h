// The drawing that the public GDI calls do not cover, for metafile playback: arcs, chords
// and pies, and moving the clip region.
#pragma once
#include "platform/gdi/gdi_types.h"

enum class ArcKind { Arc, Chord, Pie };

// The elliptic arc inside left..right × top..bottom, counter-clockwise from the ray towards
// (xStart, yStart) to the ray towards (xEnd, yEnd), with the selected pen; a chord or pie is
// filled with the selected brush.
BOOL DrawArcShape(HDC dc, ArcKind kind, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
                  int yEnd);
// Moves the clip region by dx, dy logical units.
int OffsetClipRgn(HDC dc, int dx, int dy);
