// The ICC profile a JPEG carries in its APP2 "ICC_PROFILE" markers. A profile larger than
// one marker is cut into pieces, each marker holding its sequence number (from 1) and the
// count of pieces; the pieces are joined in sequence order whatever order the markers have.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

struct jpeg_decompress_struct;

// Asks the library to keep the APP2 markers; before jpeg_read_header.
void KeepJpegIccMarkers(jpeg_decompress_struct& cinfo);

// The profile of the markers the library kept, or empty when there is none or its pieces do
// not add up (a missing, repeated or inconsistent piece), or it exceeds
// kMaxColourProfileBytes.
std::vector<std::uint8_t> JpegIccProfile(const jpeg_decompress_struct& cinfo);

// The same from the markers' contents (what follows each APP2 marker's length field).
std::vector<std::uint8_t> JoinIccMarkers(std::span<const std::span<const std::uint8_t>> markers);
