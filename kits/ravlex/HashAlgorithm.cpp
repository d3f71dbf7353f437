// HashAlgorithm: one EVP digest call per hash; the bytes are copied out of the collected heap first, as libcrypto
// may keep nothing of ours.
#include "kits/ravlex/HashAlgorithm.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Exception.h"

#include <openssl/evp.h>

#include <cstring>

namespace ravlex {

namespace {

// Hashes a byte range with MD5 or SHA-1 in one libcrypto call and returns the result as a new
// array. Create stores the digest kind in the object; ComputeHash and get_HashSize turn that kind
// into an EVP_MD through HashDigestOf, where a kind other than kMd5 selects SHA-1. The latest
// result also stays in m_lastHash until the next successful hash or Clear.
const EVP_MD* HashDigestOf(int32_t kind)
{
    return kind == HashAlgorithm::kMd5 ? EVP_md5() : EVP_sha1();
}

} // namespace

ArrayOf<uint8_t>* HashAlgorithm::ComputeHash(ArrayOf<uint8_t>* buffer)
{
    if (!buffer)
        Raise<ArgumentNullException>("Value cannot be null.\nParameter name: buffer");
    return ComputeHash(buffer, 0, buffer->Length());
}

ArrayOf<uint8_t>* HashAlgorithm::ComputeHash(ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count)
{
    if (!buffer)
        Raise<ArgumentNullException>("Value cannot be null.\nParameter name: buffer");
    // Subtracting count instead of adding it to offset keeps the test free of int32 overflow. With
    // 10 bytes, offset 8 and count 3 raise because 8 > 7, while offset 10 and count 0 pass and
    // hash no bytes.
    if (offset < 0 || count < 0 || offset > buffer->Length() - count)
        Raise<ArgumentException>("Offset and length were out of bounds for the array or count is greater than the number of elements from index to the end of the source collection.");
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestBytes = 0;
    if (EVP_Digest(buffer->Elements() + offset, static_cast<size_t>(count), digest, &digestBytes,
                   HashDigestOf(m_digestKind), nullptr) != 1)
        Raise<InvalidOperationException>("The hash could not be computed.");
    ArrayOf<uint8_t>* hash = NewArray<uint8_t>(static_cast<int32_t>(digestBytes));
    std::memcpy(hash->Elements(), digest, digestBytes);
    // The property and the caller share this one array, so a write to the returned bytes also
    // shows in get_Hash.
    m_lastHash = hash;
    return hash;
}

int32_t HashAlgorithm::get_HashSize() const
{
    // libcrypto answers bytes: 16 * 8 = 128 for MD5, 20 * 8 = 160 for SHA-1.
    return EVP_MD_get_size(HashDigestOf(m_digestKind)) * 8;
}

MD5* MD5::Create()
{
    MD5* md5 = New<MD5>();
    // A new object has kind 0, so the kind must be set before the object is handed out.
    md5->m_digestKind = kMd5;
    return md5;
}

SHA1* SHA1::Create()
{
    SHA1* sha1 = New<SHA1>();
    sha1->m_digestKind = kSha1;
    return sha1;
}

} // namespace ravlex

using ravlex::HashAlgorithm;

RAVLEX_DEFINE_CLASS(ravlex::HashAlgorithm, ravlex::kCorlibAssembly, "System.Security.Cryptography", "HashAlgorithm")
{
    b.Field("m_digestKind", &HashAlgorithm::m_digestKind, ravlex::FieldAttributes::Private);
    b.Field("HashValue", &HashAlgorithm::m_lastHash, ravlex::FieldAttributes::Family);
    // The casts pick one overload each, as the bare member name is ambiguous.
    b.Method("ComputeHash", static_cast<ravlex::ArrayOf<uint8_t>* (HashAlgorithm::*)(ravlex::ArrayOf<uint8_t>*)>(
                                &HashAlgorithm::ComputeHash));
    b.Method("ComputeHash",
             static_cast<ravlex::ArrayOf<uint8_t>* (HashAlgorithm::*)(ravlex::ArrayOf<uint8_t>*, int32_t, int32_t)>(
                 &HashAlgorithm::ComputeHash));
    b.Method("get_Hash", &HashAlgorithm::get_Hash);
    b.Method("get_HashSize", &HashAlgorithm::get_HashSize);
    b.Method("Clear", &HashAlgorithm::Clear);
}
RAVLEX_DEFINE_CLASS(ravlex::MD5, ravlex::kCorlibAssembly, "System.Security.Cryptography", "MD5")
{
    b.Parent<HashAlgorithm>();
    b.Method("Create", &ravlex::MD5::Create);
}
RAVLEX_DEFINE_CLASS(ravlex::SHA1, ravlex::kCorlibAssembly, "System.Security.Cryptography", "SHA1")
{
    b.Parent<HashAlgorithm>();
    b.Method("Create", &ravlex::SHA1::Create);
}
