// Placeable Windows metafiles built record by record for the tests.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/kernel/endian.h"
#include "platform/kernel/win_types.h"
#include "tests/support/byte_append.h"

namespace testing_wmf {

class WmfBuilder {
public:
    // One record: its function and its parameter words as they lie in the file.
    WmfBuilder& Record(WORD function, std::initializer_list<int> words)
    {
        return Raw(function, std::vector<int>(words));
    }
    WmfBuilder& Raw(WORD function, const std::vector<int>& words)
    {
        Put32(static_cast<std::uint32_t>(3 + words.size()));
        Put16(function);
        for (int w : words)
            Put16(static_cast<WORD>(w));
        return *this;
    }
    // Parameter bytes instead of words (padded to a whole word).
    WmfBuilder& Bytes(WORD function, std::vector<std::uint8_t> bytes)
    {
        if (bytes.size() % 2)
            bytes.push_back(0);
        Put32(static_cast<std::uint32_t>(3 + bytes.size() / 2));
        Put16(function);
        records_.insert(records_.end(), bytes.begin(), bytes.end());
        return *this;
    }
    WmfBuilder& Objects(WORD n)
    {
        objects_ = n;
        return *this;
    }

    // The metafile bits alone: the 18-byte header, the records and the end record.
    std::vector<std::uint8_t> Bits() const
    {
        std::vector<std::uint8_t> f(18);
        StoreU16LE(&f[0], 1);
        StoreU16LE(&f[2], 9);
        StoreU16LE(&f[4], 0x300);
        StoreU16LE(&f[10], objects_);
        testing_bytes::AppendBytes(f, records_);
        testing_bytes::AppendBytes(f, {3, 0, 0, 0, 0, 0});
        StoreU32LE(&f[6], static_cast<std::uint32_t>(f.size() / 2));
        return f;
    }

    // With the placeable header in front.
    std::vector<std::uint8_t> File(int left, int top, int right, int bottom, int inch, DWORD key = 0x9AC6CDD7) const
    {
        std::vector<std::uint8_t> f(22);
        StoreU32LE(&f[0], key);
        StoreU16LE(&f[6], static_cast<WORD>(left));
        StoreU16LE(&f[8], static_cast<WORD>(top));
        StoreU16LE(&f[10], static_cast<WORD>(right));
        StoreU16LE(&f[12], static_cast<WORD>(bottom));
        StoreU16LE(&f[14], static_cast<WORD>(inch));
        const auto bits = Bits();
        testing_bytes::AppendBytes(f, bits);
        return f;
    }

private:
    void Put16(WORD v)
    {
        records_.push_back(static_cast<std::uint8_t>(v));
        records_.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void Put32(std::uint32_t v)
    {
        Put16(static_cast<WORD>(v));
        Put16(static_cast<WORD>(v >> 16));
    }

    std::vector<std::uint8_t> records_;
    WORD objects_ = 4;
};

} // namespace testing_wmf
