// The numeric type code of a class name: the identity by which objects of two classes are
// told apart wherever they are compared.
#pragma once
#include <cstdint>

// 0 for a null or empty name; otherwise 100000 × length plus the sum of (c − 64) × i over
// the characters c (signed bytes) at positions i = 1 … length, each product cut to a
// signed 16-bit value before it is added.
std::int32_t ComputeTypeCode(const char* name);
