// Reads music and sounds for the sound device.
#pragma once

#include "framework/Mixer.h"

#include <string>

namespace skyvale {

// The asset, ready to play. Null without a sound device, and when the log says why.
Track LoadTrack(const std::string& fileName);
Chunk LoadChunk(const std::string& fileName);

} // namespace skyvale
