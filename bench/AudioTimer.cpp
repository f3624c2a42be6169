// Measures the sound device's work. "load KIND FILE..." prints, for each file, the median milliseconds of loading it
// as a "sound" or as "music", and for music of starting it too. "mix FILE..." plays the first file as music, looped,
// and the others as sounds one after the other, and prints the milliseconds that the mixer takes for each buffer of
// samples: SDL's disk driver, writing to nowhere without a pause, mixes as fast as it can.
#include "framework/AppContainer.h"
#include "framework/Logger.h"
#include "framework/Music.h"
#include "framework/Sound.h"
#include "platform/Files.h"

#include <SDL_mixer.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

template <typename Work>
double MedianMilliseconds(int rounds, Work work) {
    std::vector<double> times;
    for (int i = 0; i < rounds; i++) {
        const auto start = Clock::now();
        work();
        times.push_back(Milliseconds(Clock::now() - start));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

std::atomic<unsigned> mixes = 0;

} // namespace

int main(int count, char** arguments) {
    using namespace skyvale;
    const std::string mode = count > 2 ? arguments[1] : "";
    if (mode != "load" && mode != "mix")
        return 2;
    const std::filesystem::path log = std::filesystem::temp_directory_path() / "audio_timer.log";
    TsvLogger::GetInstance().SetFileName(log);
    setenv("SDL_VIDEODRIVER", "dummy", true);
    if (mode == "mix") {
        setenv("SDL_AUDIODRIVER", "disk", true);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", true);
        setenv("SDL_DISKAUDIODELAY", "0", true);
    } else {
        setenv("SDL_AUDIODRIVER", "dummy", true);
    }
    TAppContainer app;
    if (!app.Initialize())
        return 1;
    // Names are taken relative to the program.
    const auto named = [](const char* path) {
        return std::filesystem::relative(std::filesystem::absolute(path), platform::ExecutablePath().parent_path())
            .string();
    };
    if (mode == "load") {
        const bool music = std::string(arguments[2]) == "music";
        for (int i = 3; i < count; i++) {
            const std::string name = named(arguments[i]);
            bool loaded = true;
            const double load = MedianMilliseconds(9, [&] {
                if (music)
                    loaded = TsvMusic().LoadFromFile(name) && loaded;
                else
                    loaded = TsvSound().LoadFromFile(name) && loaded;
            });
            double start = 0;
            if (music && loaded) {
                TsvMusic piece;
                piece.LoadFromFile(name);
                start = MedianMilliseconds(9, [&] {
                    piece.Play(1);
                    piece.Stop();
                });
            }
            std::cout << (loaded ? load : -1) << ' ' << (loaded ? start : -1) << '\n';
        }
        return 0;
    }
    Mix_SetPostMix([](void*, Uint8*, int) { mixes++; }, nullptr);
    TsvMusic music;
    std::vector<std::unique_ptr<TsvSound>> sounds;
    if (!music.LoadFromFile(named(arguments[2])))
        return 1;
    for (int i = 3; i < count; i++)
        if (sounds.emplace_back(std::make_unique<TsvSound>()); !sounds.back()->LoadFromFile(named(arguments[i])))
            return 1;
    music.Play(-1);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const unsigned before = mixes;
    const auto start = Clock::now();
    for (int frame = 0; frame < 60; frame++) {
        if (!sounds.empty())
            sounds[frame % sounds.size()]->Play();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    const unsigned mixed = mixes - before;
    std::cout << (mixed ? Milliseconds(Clock::now() - start) / mixed : -1) << '\n';
    music.Stop();
}
