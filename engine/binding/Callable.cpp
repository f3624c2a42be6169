#include "engine/binding/Callable.h"

#include "engine/values/Bytes.h"

namespace velkarn {

TVelkarnDigest TVelkarnHostCallableBase::CalculateHash() const {
    TVelkarnWriter signature;
    const auto writeType = [&](const TVelkarnHostParameterType& type) {
        signature.Write<uint8_t>(type.VarType);
        if (type.BaseType() == htExt)
            signature.Write<TVelkarnDigest>(HostParameterTypeToTypeSpec(type).HostType().GetHash());
    };
    signature.Write<uint32_t>(Name.size());
    signature.Write<uint32_t>(Parameters.size());
    for (const TVelkarnHostParameterType& parameter : Parameters)
        writeType(parameter);
    writeType(ReturnType);
    signature.WriteBytes(Name);
    return MD5Digest(signature.Bytes());
}

} // namespace velkarn
