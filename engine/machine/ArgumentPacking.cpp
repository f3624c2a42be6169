/*
 * Converts a script value to the type that the code names and packs it into the block; strings and
 * instances are first stored in the block's ValueBuffer.
 */
#include "engine/machine/ArgumentPacking.h"

#include <algorithm>
#include <limits>

namespace velkarn {
namespace {

template <class T>
T Clamped(const TVelkarnValue& value) {
    // The limits come before the cast, which alone would wrap: as uint8_t, 300 becomes 255 and -5
    // becomes 0.
    return T(std::clamp<int64_t>(value.IntValue(), std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

} // namespace

void PackArgument(TVelkarnArgumentBlock& block, TVelkarnInstructionCode code, const TVelkarnValue& value) {
    switch (code) {
    case tiVA_I8: return block.Pack(Clamped<uint8_t>(value));
    case tiVA_I16: return block.Pack(Clamped<uint16_t>(value));
    case tiVA_I32: return block.Pack(Clamped<uint32_t>(value));
    case tiVA_I64: return block.Pack(value.IntValue() & INT64_MAX);
    case tiVA_I8S: return block.Pack(Clamped<int8_t>(value));
    case tiVA_I16S: return block.Pack(Clamped<int16_t>(value));
    case tiVA_I32S: return block.Pack(Clamped<int32_t>(value));
    case tiVA_I64S: return block.Pack(value.IntValue());
    case tiVA_F32: return block.Pack(static_cast<float>(value.FloatValue()));
    case tiVA_F64: return block.Pack(value.FloatValue());
    case tiVA_F80: return block.Pack(static_cast<long double>(value.FloatValue()));
    // What is packed is the address of the string in the stored entry, not in the caller's value.
    case tiVA_S: return block.Pack(&block.ValueBuffer.emplace_back(value).StringValue());
    default: return block.Pack(block.ValueBuffer.emplace_back(value).Instance());
    }
}

} // namespace velkarn
