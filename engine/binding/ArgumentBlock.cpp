#include "engine/binding/ArgumentBlock.h"

namespace velkarn {

TVelkarnInstance TVelkarnArgumentBlockType::CreateInstance() const {
    if (spare_.empty())
        return new TVelkarnArgumentBlock;
    TVelkarnArgumentBlock* block = spare_.back().release();
    spare_.pop_back();
    return block;
}

void TVelkarnArgumentBlockType::DisposeInstance(TVelkarnInstance instance) const noexcept {
    auto& block = spare_.emplace_back(static_cast<TVelkarnArgumentBlock*>(instance));
    block->DataBuffer.clear();
    block->ValueBuffer.clear();
}

} // namespace velkarn
