#include "engine/binding/Hashable.h"

#include <md5.h>

namespace velkarn {

TVelkarnDigest MD5Digest(std::string_view bytes) {
    MD5_CTX context;
    MD5Init(&context);
    MD5Update(&context, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    TVelkarnDigest digest;
    MD5Final(digest.data(), &context);
    return digest;
}

TVelkarnDigest TVelkarnHashableObject::GetHash() const {
    if (!hash_) {
        hash_.emplace();
        try {
            hash_ = CalculateHash();
        } catch (...) {
            hash_.reset();
            throw;
        }
    }
    return *hash_;
}

} // namespace velkarn
