// One reader over a span of bytes for every parser of the program. Every read either
// succeeds or fails cleanly at the end of the data; a failed read consumes nothing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/kernel/endian.h"

class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

    std::optional<std::uint8_t> u8()
    {
        if (remaining() < 1)
            return std::nullopt;
        return data_[pos_++];
    }
    std::optional<std::uint16_t> u16le() { return take<std::uint16_t, 2>(LoadU16LE); }
    std::optional<std::uint32_t> u32le() { return take<std::uint32_t, 4>(LoadU32LE); }
    std::optional<std::int32_t> i32le() { return take<std::int32_t, 4>(LoadI32LE); }
    std::optional<std::uint16_t> u16be() { return take<std::uint16_t, 2>(LoadU16BE); }
    std::optional<std::uint32_t> u32be() { return take<std::uint32_t, 4>(LoadU32BE); }

    // Copies out.size() bytes; false, and nothing consumed, when too few remain.
    bool bytes(std::span<std::uint8_t> out);
    // A view of the next n bytes, consumed; nullopt when too few remain.
    std::optional<std::span<const std::uint8_t>> view(std::size_t n);
    bool skip(std::size_t n);
    bool seek(std::size_t offset); // absolute; offset == size() is allowed (at the end)

    std::size_t position() const { return pos_; }
    std::size_t size() const { return data_.size(); }
    std::size_t remaining() const { return data_.size() - pos_; }
    bool atEnd() const { return pos_ == data_.size(); }
    std::span<const std::uint8_t> data() const { return data_; }

private:
    template <typename T, std::size_t N, typename Load>
    std::optional<T> take(Load load)
    {
        if (remaining() < N)
            return std::nullopt;
        T value = load(data_.data() + pos_);
        pos_ += N;
        return value;
    }

    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
};
