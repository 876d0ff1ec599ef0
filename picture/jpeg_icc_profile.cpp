/*
 * Recovers an embedded colour profile in two steps around jpeg_read_header: the request to save
 * markers comes before it, the collection after it. JpegIccProfile gathers views of the saved
 * markers, and JoinIccMarkers checks and concatenates them. An inconsistent set gives an empty
 * result, not a partial profile.
 */
#include "picture/jpeg_icc_profile.h"

#include <array>
#include <cstring>

#include "codecs/colour_profile.h"
#include "picture/jpeg_library.h"

namespace {

// "ICC_PROFILE\0", then the sequence number and the count, one byte each.
constexpr char kIdentifier[] = "ICC_PROFILE";
constexpr std::size_t kIdentifierBytes = sizeof kIdentifier; // with its zero byte
// Eleven letters and the zero byte make 12, so the sequence number is at offset 12, the count at
// 13 and the piece at 14.
constexpr std::size_t kPieceOffset = kIdentifierBytes + 2;
constexpr int kIccMarker = JPEG_APP0 + 2;

bool IsIccMarker(std::span<const std::uint8_t> marker)
{
    // The size test comes first to keep memcmp within the marker; being strict, it also passes
    // over a marker with no profile bytes.
    return marker.size() > kPieceOffset && std::memcmp(marker.data(), kIdentifier, kIdentifierBytes) == 0;
}

} // namespace

void KeepJpegIccMarkers(jpeg_decompress_struct& cinfo) { jpeg_save_markers(&cinfo, kIccMarker, 0xFFFF); }

std::vector<std::uint8_t> JoinIccMarkers(std::span<const std::span<const std::uint8_t>> markers)
{
    // The piece of each sequence number; a count is at most 255.
    std::array<std::span<const std::uint8_t>, 256> pieces{};
    std::array<bool, 256> seen{};
    unsigned count = 0;
    std::size_t total = 0;
    for (const auto marker : markers) {
        if (!IsIccMarker(marker))
            continue;
        const unsigned sequence = marker[kIdentifierBytes];
        const unsigned markerCount = marker[kIdentifierBytes + 1];
        // The first ICC marker fixes the count for the rest. Keeping sequence within 1 to
        // markerCount, itself one byte, also keeps the array indexes below 256.
        if (markerCount == 0 || (count != 0 && markerCount != count) || sequence == 0 || sequence > markerCount ||
            seen[sequence])
            return {};
        count = markerCount;
        seen[sequence] = true;
        pieces[sequence] = marker.subspan(kPieceOffset);
        total += pieces[sequence].size();
        if (total > kMaxColourProfileBytes)
            return {};
    }
    if (count == 0)
        return {};
    // With count 3 and only pieces 1 and 3 present, this finds 2 unseen and gives up.
    for (unsigned i = 1; i <= count; ++i)
        if (!seen[i])
            return {};
    std::vector<std::uint8_t> profile;
    profile.reserve(total);
    for (unsigned i = 1; i <= count; ++i)
        profile.insert(profile.end(), pieces[i].begin(), pieces[i].end());
    return profile;
}

std::vector<std::uint8_t> JpegIccProfile(const jpeg_decompress_struct& cinfo)
{
    std::vector<std::span<const std::uint8_t>> markers;
    // The spans point into the library's own memory, so they must be joined before cinfo is
    // destroyed; the returned vector is a copy.
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next)
        if (m->marker == kIccMarker && m->data)
            markers.emplace_back(m->data, m->data_length);
    return JoinIccMarkers(markers);
}
