#include "engine/binding/Callable.h"

#include "engine/binding/NativeCall.h"
#include "engine/code/StackEffect.h"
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

TVelkarnStackEffect HostCallStackEffect(const TVelkarnHostCallableBase& callable) {
    const bool hasResult = callable.ReturnType.BaseType() != htNone;
    return {TVelkarnStackEffect::Plain, ArgumentEntryCount(callable.Parameters) + int64_t{hasResult}, hasResult};
}

} // namespace velkarn
