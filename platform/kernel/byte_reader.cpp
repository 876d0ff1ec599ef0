/*
 * Moves a read position through a span, testing the bounds before pos_ changes. As pos_ never
 * passes the end, remaining() cannot wrap, and comparing against it avoids a pos_ + n that could
 * overflow.
 */
#include "platform/kernel/byte_reader.h"

#include <algorithm>

bool ByteReader::bytes(std::span<std::uint8_t> out)
{
    if (remaining() < out.size())
        return false;
    std::copy_n(data_.data() + pos_, out.size(), out.data());
    pos_ += out.size();
    return true;
}

std::optional<std::span<const std::uint8_t>> ByteReader::view(std::size_t n)
{
    if (remaining() < n)
        return std::nullopt;
    auto part = data_.subspan(pos_, n);
    pos_ += n;
    return part;
}

bool ByteReader::skip(std::size_t n)
{
    if (remaining() < n)
        return false;
    pos_ += n;
    return true;
}

bool ByteReader::seek(std::size_t offset)
{
    if (offset > data_.size())
        return false;
    pos_ = offset;
    return true;
}
