// A piece of music, streamed from its file. One plays at a time, and pausing, stopping, the volume and the position
// act on whichever that is.
#pragma once

#include "framework/Mixer.h"

#include <cstdint>
#include <string>

namespace skyvale {

class TsvMusic {
public:
    TsvMusic() = default;
    TsvMusic(const TsvMusic&) = delete;
    TsvMusic& operator=(const TsvMusic&) = delete;
    ~TsvMusic(); // Stops the music if this object started it.

    bool LoadFromFile(const std::string& fileName); // A failure keeps the piece loaded before.
    void Play(int loops);                           // Resumes after `Pause`, else starts; -1 loops for ever.
    void Pause();
    void Stop();
    void Detach() { started_.reset(); } // Lets the music play on after this object's end.
    void SetVolume(std::int8_t volume); // 0 to 127; a negative one is stored but not applied.
    void SetPosition(double position);  // In seconds, for the formats that can seek.

    bool IsPlaying() const;
    bool Paused() const { return paused_; }
    std::int8_t Volume() const { return volume_; } // As last set on this object.

private:
    bool OwnsStream() const;

    Track track_;
    Track::weak_type started_; // Differs from `track_` when another piece was loaded while it played.
    bool paused_ = false;
    std::int8_t volume_ = 0;
};

} // namespace skyvale
