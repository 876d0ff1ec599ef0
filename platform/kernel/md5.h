// MD5 (RFC 1321), for names that other programs derive from it: the shared thumbnail cache
// names each thumbnail by the MD5 of its picture's URI. Not for anything that needs security.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

std::array<std::uint8_t, 16> Md5(std::span<const std::uint8_t> bytes);
// The digest as 32 lower-case hexadecimal digits.
std::string Md5Hex(std::string_view text);
