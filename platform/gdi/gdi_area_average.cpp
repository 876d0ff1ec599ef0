#include "platform/gdi/qt/gdi_area_average.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

// One source pixel's share of one destination pixel.
struct Share {
    int source = 0;
    std::uint32_t weight = 0;
};

// The shares along one axis of n source pixels drawn as m: in units of 1/m source pixel,
// destination pixel i covers [i·n, (i + 1)·n) and source pixel j covers [j·m, (j + 1)·m);
// the overlaps are whole units, so the weights of every destination pixel add up to n.
struct AxisShares {
    std::vector<Share> shares;
    std::vector<std::size_t> begin; // shares of destination pixel i: begin[i] … begin[i + 1]
};

AxisShares SharesFor(int first, int n, int m)
{
    AxisShares axis;
    axis.begin.reserve(static_cast<std::size_t>(m) + 1);
    for (int i = 0; i < m; ++i) {
        axis.begin.push_back(axis.shares.size());
        const std::int64_t from = std::int64_t{i} * n;
        const std::int64_t to = from + n;
        for (auto j = static_cast<int>(from / m); std::int64_t{j} * m < to && j < n; ++j) {
            const std::int64_t overlap = std::min<std::int64_t>(to, std::int64_t{j + 1} * m) -
                                         std::max<std::int64_t>(from, std::int64_t{j} * m);
            if (overlap > 0)
                axis.shares.push_back({first + j, static_cast<std::uint32_t>(overlap)});
        }
    }
    axis.begin.push_back(axis.shares.size());
    return axis;
}

using Channels = std::array<std::uint64_t, 4>;

} // namespace

QImage AreaAverage(const QImage& source, const QRect& from, QSize size)
{
    const QRect area = from.intersected(source.rect());
    if (area.isEmpty() || size.isEmpty() || area != from)
        return {};
    const QImage image = source.format() == QImage::Format_RGB32 ? source
                                                                 : source.convertToFormat(QImage::Format_RGB32);
    const int n = from.width();
    const int rows = from.height();
    const int m = size.width();
    const int mRows = size.height();
    const AxisShares across = SharesFor(from.left(), n, m);
    const AxisShares down = SharesFor(from.top(), rows, mRows);
    // The weights of one destination pixel add up to n across and rows down.
    const std::uint64_t unitsPerPixel = std::uint64_t(n) * std::uint64_t(rows);

    QImage result(size, image.format());
    std::vector<Channels> accumulated(static_cast<std::size_t>(m));
    std::vector<std::array<std::uint32_t, 4>> line(static_cast<std::size_t>(m));
    int lineRow = -1;
    for (int y = 0; y < mRows; ++y) {
        std::fill(accumulated.begin(), accumulated.end(), Channels{});
        for (std::size_t r = down.begin[static_cast<std::size_t>(y)]; r < down.begin[static_cast<std::size_t>(y) + 1];
             ++r) {
            const Share& row = down.shares[r];
            // The source row filtered across, once per source row.
            if (row.source != lineRow) {
                const auto* pixels = reinterpret_cast<const std::uint32_t*>(image.constScanLine(row.source));
                for (int x = 0; x < m; ++x) {
                    std::array<std::uint32_t, 4> sum{};
                    for (std::size_t c = across.begin[static_cast<std::size_t>(x)];
                         c < across.begin[static_cast<std::size_t>(x) + 1]; ++c) {
                        const Share& column = across.shares[c];
                        const std::uint32_t p = pixels[column.source];
                        for (int k = 0; k < 4; ++k)
                            sum[static_cast<std::size_t>(k)] += ((p >> (8 * k)) & 0xFF) * column.weight;
                    }
                    line[static_cast<std::size_t>(x)] = sum;
                }
                lineRow = row.source;
            }
            for (int x = 0; x < m; ++x)
                for (std::size_t k = 0; k < 4; ++k)
                    accumulated[static_cast<std::size_t>(x)][k] += std::uint64_t{line[static_cast<std::size_t>(x)][k]} *
                                                                   row.weight;
        }
        auto* out = reinterpret_cast<std::uint32_t*>(result.scanLine(y));
        for (int x = 0; x < m; ++x) {
            std::uint32_t p = 0;
            for (std::size_t k = 0; k < 4; ++k) {
                const std::uint64_t value = (accumulated[static_cast<std::size_t>(x)][k] + unitsPerPixel / 2) /
                                            unitsPerPixel;
                p |= static_cast<std::uint32_t>(std::min<std::uint64_t>(value, 255)) << (8 * k);
            }
            out[x] = p;
        }
    }
    return result;
}
