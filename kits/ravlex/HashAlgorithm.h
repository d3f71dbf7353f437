// HashAlgorithm: MD5 and SHA-1 digests of byte arrays, computed by libcrypto.
#pragma once

#include "kits/ravlex/Array.h"

namespace ravlex {

struct HashAlgorithm : Object {
    int32_t m_digestKind = 0; // which digest: kMd5 or kSha1
    ArrayOf<uint8_t>* m_lastHash = nullptr; // the Hash property: the last digest computed

    static constexpr int32_t kMd5 = 1;
    static constexpr int32_t kSha1 = 2;

    // A null buffer raises ArgumentNullException; a range outside it ArgumentException.
    ArrayOf<uint8_t>* ComputeHash(ArrayOf<uint8_t>* buffer);
    ArrayOf<uint8_t>* ComputeHash(ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count);
    ArrayOf<uint8_t>* get_Hash() { return m_lastHash; }
    int32_t get_HashSize() const; // bits
    void Clear() { m_lastHash = nullptr; }
};

struct MD5 : HashAlgorithm {
    static MD5* Create();
};

struct SHA1 : HashAlgorithm {
    static SHA1* Create();
};

} // namespace ravlex

RAVLEX_DECLARE_CLASS(ravlex::HashAlgorithm)
RAVLEX_DECLARE_CLASS(ravlex::MD5)
RAVLEX_DECLARE_CLASS(ravlex::SHA1)
