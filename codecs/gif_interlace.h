// The row order of interlaced GIF images: four passes over the image's full height.
#pragma once
#include <cstdint>
#include <vector>

// For each image row, the index of its place in the pass order (the row that holds it in
// the stream): rows 0, 8, 16, …; then 4, 12, …; then 2, 6, …; then 1, 3, 5, ….
std::vector<std::uint32_t> GifInterlaceMap(std::uint32_t height);
