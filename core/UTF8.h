// UTF8: conversion between the engine's UTF-8 strings and the script runtime's UTF-16 strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using UTF8 = uint8_t;
using UTF16 = uint16_t;

enum ConversionResult
{
    conversionOK = 0,     // conversion complete
    sourceExhausted = 1,  // an incomplete sequence at the end of the source
    targetExhausted = 2,  // no room in the target for the next character
    sourceIllegal = 3,    // a malformed sequence in the source
};

enum ConversionFlags
{
    strictConversion = 0,
    lenientConversion,  // unpaired surrogates in UTF-16 are encoded as their own values
};

// Both advance the cursors past what they converted; on a failure the source cursor rests on the
// sequence that could not be converted.
ConversionResult ConvertUTF8toUTF16(const UTF8** sourceStart, const UTF8* sourceEnd, UTF16** targetStart,
                                    UTF16* targetEnd, ConversionFlags flags);
ConversionResult ConvertUTF16toUTF8(const UTF16** sourceStart, const UTF16* sourceEnd, UTF8** targetStart,
                                    UTF8* targetEnd, ConversionFlags flags);

// target has room for length units. False (count 0) only for illegal input; an incomplete trailing
// sequence is dropped.
bool UTF8ToUTF16(const char* source, size_t length, UTF16* target, size_t& outUnitCount);
bool UTF8ToUTF16Array(const std::string& source, std::vector<UTF16>& outUnits);
// target has room for 3 bytes per unit. False (count 0) only for illegal input; an unpaired surrogate,
// also one that ends the text, is encoded as its own value.
bool UTF16ToUTF8(const UTF16* source, size_t unitCount, char* target, size_t& outByteCount);
