// Sound files as the mixer may see them. The mixer decodes WAV, AIFF, 8SVX and VOC files with readers of its own,
// which crash, corrupt the heap or play noise on fields that do not fit together. Files in these formats are checked
// whole first, and those that the mixer walks differently for sounds and for music are rewritten with only the
// chunks that it needs, in the order that both of its readers expect. Files in other formats go to the libraries made
// for them as they are.
#pragma once

#include <string>

namespace skyvale {

struct MixerInput {
    std::string Bytes;  // What the mixer is to decode: the file, or a rewriting of it that sounds the same.
    std::string Damage; // Why no decoder may see the file; then there are no bytes.
};

MixerInput PrepareSoundFile(std::string file);

} // namespace skyvale
