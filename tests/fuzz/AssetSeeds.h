// Good files of every format that the image, font and sound libraries read, from which the assets' fuzzers start.
// Most are written here; the formats that take an encoder are made by Debian's command-line encoders.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace skyvale {

// By a name that says what each file shows.
using SeedFiles = std::map<std::string, std::string>;

// Every image shows `SeedPicture`.
SeedFiles ImageSeeds();
SeedFiles FontSeeds(const std::string& installedFont);
SeedFiles SoundSeeds(); // What loads as a sound: the sampled formats.
SeedFiles MusicSeeds(); // What loads as music: the sampled formats, MIDI and the modules.
// Files whose headers disagree with their samples, of absurd rates and channels, that change their format or that
// unpack to far more than they hold, for both: each is refused or played.
SeedFiles HostileAudioSeeds();

// The picture: red, green, blue and white quarters, of an odd size so that rows need padding. The alpha falls from
// the left to the right.
struct SeedPixel {
    std::uint8_t R, G, B, A;
};
constexpr int SeedWidth = 13, SeedHeight = 7;
int SeedIndex(int x, int y); // Of the quarter: 0 red, 1 green, 2 blue, 3 white.
SeedPixel SeedColor(int index);
std::uint8_t SeedAlpha(int x);

// The file that a command makes of the input. The command names its input "in.EXTENSION" and its output "out".
std::string Encoded(const std::string& command, const std::string& input, const std::string& extension);

// Numbers as files hold them.
std::string Little(std::uint32_t number, int size);
std::string Big(std::uint32_t number, int size);

} // namespace skyvale
