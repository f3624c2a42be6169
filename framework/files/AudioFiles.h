// Reads music and sounds for the sound device.
#pragma once

#include "framework/Mixer.h"

#include <string>

namespace skyvale {

// The asset, ready to play. Null without a sound device, and when the log says why. A piece of music keeps the bytes of
// its file in memory for as long as it lives.
Track LoadTrack(const std::string& fileName);
Chunk LoadChunk(const std::string& fileName);

} // namespace skyvale
