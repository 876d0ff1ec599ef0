#include "codecs/tiff_strip_encoders.h"

#include "codecs/lzw_tables.h"
#include "codecs/tiff_format.h"

namespace {

constexpr std::uint16_t kTableLimit = 4094; // the table is cleared before code 4094 is used
constexpr int kMaxGroup = 128;

// Packs codes most significant bit first.
class MsbCodeSink {
public:
    explicit MsbCodeSink(std::vector<std::uint8_t>& out) : out_(out) {}
    void Emit(std::uint16_t code, unsigned width)
    {
        accumulator_ = (accumulator_ << width) | code;
        held_ += width;
        while (held_ >= 8) {
            out_.push_back(static_cast<std::uint8_t>(accumulator_ >> (held_ - 8)));
            held_ -= 8;
        }
        accumulator_ &= (1u << held_) - 1;
    }
    void Finish()
    {
        if (held_ > 0)
            out_.push_back(static_cast<std::uint8_t>(accumulator_ << (8 - held_)));
        held_ = 0;
        accumulator_ = 0;
    }

private:
    std::vector<std::uint8_t>& out_;
    std::uint32_t accumulator_ = 0;
    unsigned held_ = 0;
};

unsigned WidthFor(std::uint16_t next)
{
    if (next & 0x800)
        return 12;
    if (next & 0x400)
        return 11;
    if (next & 0x200)
        return 10;
    return 9;
}

} // namespace

std::size_t EncodeTiffLzw(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out)
{
    const std::size_t start = out.size();
    LzwStringTable table;
    LzwChildTable children;
    for (std::uint16_t c = 0; c < tiff::kLzwClear; ++c) {
        table.prefix[c] = kNoCode;
        table.suffix[c] = static_cast<std::uint8_t>(c);
    }
    MsbCodeSink sink(out);
    unsigned width = 9;
    std::uint16_t next = tiff::kLzwFirstFree;
    std::uint16_t current = kNoCode;
    sink.Emit(tiff::kLzwClear, width);
    for (std::uint8_t a : in) {
        if (current == kNoCode) {
            current = a;
            continue;
        }
        const std::uint16_t match = LzwFindString(table, children, current, a);
        if (match != kNoCode) {
            current = match;
            continue;
        }
        if (next == kTableLimit) {
            sink.Emit(current, width);
            next = tiff::kLzwFirstFree;
            children.Clear();
            sink.Emit(tiff::kLzwClear, width);
            width = 9;
            current = a;
            continue;
        }
        table.prefix[next] = current;
        table.suffix[next] = a;
        LzwAddChild(children, current, a, next);
        sink.Emit(current, width);
        ++next;
        width = WidthFor(next);
        current = a;
    }
    if (current != kNoCode)
        sink.Emit(current, width);
    sink.Emit(tiff::kLzwEnd, width);
    sink.Finish();
    return out.size() - start;
}

void EncodePackBitsRow(std::span<const std::uint8_t> row, std::vector<std::uint8_t>& out)
{
    enum class Group { None, Literal, Run };
    Group group = Group::None;
    std::size_t start = 0; // first byte of the pending group
    int length = 0;
    auto writeLiteral = [&](std::size_t from, int n) {
        if (n <= 0)
            return;
        out.push_back(static_cast<std::uint8_t>(n - 1));
        out.insert(out.end(), row.begin() + static_cast<std::ptrdiff_t>(from),
                   row.begin() + static_cast<std::ptrdiff_t>(from + n));
    };
    auto writeRun = [&](std::uint8_t value, int n) {
        out.push_back(static_cast<std::uint8_t>(1 - n));
        out.push_back(value);
    };
    for (std::size_t i = 0; i < row.size(); ++i) {
        const std::uint8_t b = row[i];
        if (group == Group::None) {
            group = Group::Literal;
            start = i;
            length = 1;
        } else if (group == Group::Literal) {
            if (b == row[i - 1]) {
                writeLiteral(start, length - 1);
                group = Group::Run;
                start = i - 1;
                length = 2;
            } else if (length == kMaxGroup) {
                writeLiteral(start, length);
                start = i;
                length = 1;
            } else {
                ++length;
            }
        } else if (b == row[start]) {
            if (length == kMaxGroup) {
                writeRun(row[start], length);
                start = i;
                length = 1;
            } else {
                ++length;
            }
        } else {
            writeRun(row[start], length);
            group = Group::Literal;
            start = i;
            length = 1;
        }
    }
    if (group == Group::Literal)
        writeLiteral(start, length);
    else if (group == Group::Run)
        writeRun(row[start], length);
}
