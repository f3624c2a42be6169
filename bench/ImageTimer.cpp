// Loads each picture that it is given, as a sprite does and as SDL_image does, in turns, and prints for each the
// median processor time of a load of each, in seconds.
#include "bench/ProcessorTime.h"
#include "framework/files/ImageFiles.h"

#include <SDL_image.h>
#include <algorithm>
#include <iostream>
#include <vector>

namespace {

constexpr int Rounds = 15;

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int count, char** paths) {
    for (int i = 1; i < count; i++) {
        std::vector<double> ours, theirs;
        bool loaded = true;
        for (int round = 0; round < Rounds; round++) {
            ours.push_back(SecondsOf([&] { loaded = loaded && skyvale::LoadSurface(paths[i]); }));
            theirs.push_back(SecondsOf([&] { loaded = loaded && skyvale::Surface(IMG_Load(paths[i])); }));
        }
        if (!loaded) {
            std::cerr << paths[i] << " did not load\n";
            return 1;
        }
        std::cout << Median(ours) << ' ' << Median(theirs) << '\n';
    }
}
