#include "engine/binding/LibraryProperty.h"

#include "engine/binding/HostObjectType.h"
#include "engine/values/Bytes.h"

namespace velkarn {

TVelkarnDigest TVelkarnLibraryProperty::CalculateHash() const {
    const TVelkarnTypeSpec type = GetType();
    TVelkarnWriter shape;
    shape.Write<uint8_t>(GetStatic());
    shape.Write<uint16_t>(type.Kind);
    if (type.Kind == tkExtended)
        shape.Write<TVelkarnDigest>(type.HostType().GetHash());
    else
        shape.Write<uint16_t>(type.BuiltInType);
    return MD5Digest(shape.Bytes());
}

} // namespace velkarn
