// Conversions between IEEE single and double bit patterns done on the integers alone.
// Formats that carry 32-bit values (integer ids among them) through doubles need them exact,
// whatever flush-to-zero or denormals-are-zero mode the host has put the FPU in.
#ifndef SPRINX_FLOATBITS_H
#define SPRINX_FLOATBITS_H

#include <cstdint>

namespace Sprinx {

// The double equal to the float with these bits; NaN payloads are kept, signalling or not.
inline uint64_t widenFloatBits(uint32_t f)
{
    const uint64_t sign = static_cast<uint64_t>(f >> 31) << 63;
    const uint32_t exponent = (f >> 23) & 0xFF;
    const uint32_t mantissa = f & 0x7FFFFF;
    if (exponent == 0xFF) return sign | (uint64_t(0x7FF) << 52) | (uint64_t(mantissa) << 29);
    if (exponent == 0) {
        if (mantissa == 0) return sign;
        // A denormal float is a normal double: move its leading bit into the implicit place.
        const int top = 31 - __builtin_clz(mantissa);
        const uint64_t rest = mantissa & ~(uint32_t(1) << top);
        return sign | (uint64_t(top - 149 + 1023) << 52) | (rest << (52 - top));
    }
    return sign | (uint64_t(exponent - 127 + 1023) << 52) | (uint64_t(mantissa) << 29);
}

// The float nearest to the double with these bits, ties to even; NaNs stay NaNs.
inline uint32_t narrowDoubleBits(uint64_t d)
{
    const uint32_t sign = static_cast<uint32_t>(d >> 63) << 31;
    const int exponent = static_cast<int>((d >> 52) & 0x7FF);
    const uint64_t mantissa = d & ((uint64_t(1) << 52) - 1);
    if (exponent == 0x7FF) {
        if (mantissa == 0) return sign | 0x7F800000u;
        uint32_t payload = static_cast<uint32_t>(mantissa >> 29);
        if (payload == 0) payload = 0x400000; // payload only in the dropped bits: a quiet NaN
        return sign | 0x7F800000u | payload;
    }
    const int biased = exponent - 1023 + 127;
    if (biased >= 0xFF) return sign | 0x7F800000u;
    if (biased >= 1) {
        uint32_t kept = static_cast<uint32_t>(mantissa >> 29);
        const uint64_t rest = mantissa & ((uint64_t(1) << 29) - 1);
        const uint64_t half = uint64_t(1) << 28;
        if (rest > half || (rest == half && (kept & 1))) ++kept; // a carry may reach the exponent, or infinity
        return sign | ((static_cast<uint32_t>(biased) << 23) + kept);
    }
    if (exponent == 0) return sign; // double denormals lie far below the smallest float
    // Denormal float (or zero): count the significand in units of 2^-149.
    const uint64_t significand = mantissa | (uint64_t(1) << 52);
    const int shift = 926 - exponent;
    if (shift > 53) return sign;
    uint32_t kept = static_cast<uint32_t>(significand >> shift);
    const uint64_t rest = significand & ((uint64_t(1) << shift) - 1);
    const uint64_t half = uint64_t(1) << (shift - 1);
    if (rest > half || (rest == half && (kept & 1))) ++kept;
    return sign | kept;
}

} // namespace Sprinx

#endif
