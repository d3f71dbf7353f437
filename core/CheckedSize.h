// CheckedSize: arithmetic on the sizes, counts and offsets that stored data gives, done so it cannot wrap. Every
// reader of a stored form checks its ranges and products through these.
#pragma once

#include <cstdint>

// count x elementBytes; false, with out left as the largest value, when the product leaves 64 bits.
inline bool CheckedProduct(uint64_t count, uint64_t elementBytes, uint64_t& out)
{
    if (__builtin_mul_overflow(count, elementBytes, &out))
    {
        out = UINT64_MAX;
        return false;
    }
    return true;
}

// The product, or the largest value when it leaves 64 bits: a size that no range can hold.
inline uint64_t SaturatedProduct(uint64_t a, uint64_t b)
{
    uint64_t product = 0;
    CheckedProduct(a, b, product);
    return product;
}

inline uint64_t SaturatedProduct(uint64_t a, uint64_t b, uint64_t c)
{
    return SaturatedProduct(SaturatedProduct(a, b), c);
}

// The sum, or the largest value when it leaves 64 bits.
inline uint64_t SaturatedSum(uint64_t a, uint64_t b)
{
    uint64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? UINT64_MAX : sum;
}

// [offset, offset + size) lies inside [0, limit), whatever the three values.
inline bool RangeInside(uint64_t offset, uint64_t size, uint64_t limit)
{
    return offset <= limit && size <= limit - offset;
}
