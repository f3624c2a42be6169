#include "framework/Music.h"
#include "framework/Sound.h"
#include "framework/TrueTypeFont.h"
#include "tests/framework/Fixtures.h"
#include "tests/support/AudioRecording.h"
#include "tests/support/Eventually.h"

#include <cmath>

namespace skyvale {
namespace {

constexpr int Soft = 1000, Loud = 4000;
constexpr int Short = 60, Long = 60 * PulsesPerSecond;

class AudioTest : public WindowedTest {
protected:
    static std::string Tone(int level, int pulses) {
        return Asset(std::to_string(level) + "-" + std::to_string(pulses) + ".wav", ToneFile(level, pulses));
    }

    int PulsesAt(int level) const { return recording_.PulsesAt(level); }
    bool Hears(int level) const { return recording_.Hears(level); }

    AudioRecording recording_;
    TsvSound sound_;
    TsvMusic music_;
};

TEST_F(AudioTest, ASoundPlaysOnceAndCutsOffTheOneBefore) {
    TsvSound beep;
    ASSERT_TRUE(sound_.LoadFromFile(Tone(Soft, Long)));
    ASSERT_TRUE(beep.LoadFromFile(Tone(Loud, Short)));
    sound_.Play();
    ASSERT_TRUE(Hears(Soft));
    beep.Play();
    ASSERT_TRUE(Hears(0));
    EXPECT_NEAR(PulsesAt(Loud), Short, 2);

    sound_.Play();
    sound_.Stop();
    ASSERT_TRUE(Hears(0));
    EXPECT_LT(PulsesAt(Soft), Long / 2);
}

TEST_F(AudioTest, MusicPlaysOnceOrForEver) {
    ASSERT_TRUE(music_.LoadFromFile(Tone(Loud, Short)));
    music_.Play(1);
    ASSERT_TRUE(Eventually([&] { return !music_.IsPlaying(); }));
    ASSERT_TRUE(Hears(0));
    EXPECT_NEAR(PulsesAt(Loud), Short, 2);

    music_.SetVolume(64);
    music_.Play(-1);
    music_.SetPosition(NAN);
    EXPECT_TRUE(Hears(Loud / 2));
    EXPECT_TRUE(music_.IsPlaying());
}

TEST_F(AudioTest, PausedMusicResumesWhereItWas) {
    constexpr int Length = PulsesPerSecond;
    ASSERT_TRUE(music_.LoadFromFile(Tone(Loud, Length)));
    music_.Play(1);
    ASSERT_TRUE(Eventually([&] { return PulsesAt(Loud) > 0; }));
    music_.Pause();
    EXPECT_TRUE(music_.Paused());
    EXPECT_FALSE(music_.IsPlaying());
    ASSERT_TRUE(Hears(0));
    if (PulsesAt(Loud) > Length - 3)
        GTEST_SKIP() << "The machine is so busy that the music was over before the pause.";

    music_.Play(1);
    EXPECT_FALSE(music_.Paused());
    ASSERT_TRUE(Eventually([&] { return !music_.IsPlaying(); }));
    ASSERT_TRUE(Hears(0));
    EXPECT_NEAR(PulsesAt(Loud), Length, 2);
}

TEST_F(AudioTest, MusicWithNothingToResumeStarts) {
    TsvMusic other;
    ASSERT_TRUE(music_.LoadFromFile(Tone(Loud, Short)));
    ASSERT_TRUE(other.LoadFromFile(Tone(Soft, Short)));
    music_.Play(-1);
    music_.Pause();
    music_.Stop();
    EXPECT_FALSE(music_.Paused());
    music_.Play(-1);
    EXPECT_TRUE(Hears(Loud));

    music_.Pause();
    other.Play(-1);
    EXPECT_TRUE(Hears(Soft));
    music_.Play(-1);
    EXPECT_TRUE(Hears(Loud));
    EXPECT_FALSE(other.IsPlaying());

    ASSERT_TRUE(music_.LoadFromFile(Tone(Soft, Short)));
    EXPECT_TRUE(music_.IsPlaying());
    music_.Pause();
    music_.Play(-1);
    EXPECT_TRUE(Hears(Soft));
    music_.Stop();
    EXPECT_FALSE(music_.IsPlaying());
    EXPECT_TRUE(Hears(0));
}

TEST_F(AudioTest, AnObjectsEndStopsOnlyWhatItPlaysUnlessItIsDetached) {
    const std::string soft = Tone(Soft, Long), loud = Tone(Loud, Short);
    const auto playAndDrop = [&](bool detach) {
        TsvSound sound, idleSound;
        TsvMusic music, idleMusic;
        ASSERT_TRUE(sound.LoadFromFile(soft) && idleSound.LoadFromFile(soft) && idleMusic.LoadFromFile(loud));
        ASSERT_TRUE(music.LoadFromFile(loud));
        idleSound.Play();
        idleMusic.Play(-1);
        sound.Play();
        music.Play(-1);
        if (detach) {
            sound.Detach();
            music.Detach();
        }
    };
    playAndDrop(false);
    ASSERT_TRUE(Hears(0));
    EXPECT_LT(PulsesAt(Soft), Long / 2);

    playAndDrop(true);
    EXPECT_TRUE(Eventually([&] { return PulsesAt(Loud + Soft) + PulsesAt(Loud - Soft) > PulsesPerSecond / 2; }));
    sound_.Stop();
    EXPECT_TRUE(Hears(Loud));
}

TEST_F(AudioTest, SurvivesMissingAndDamagedFiles) {
    const std::string tone = ToneFile(Loud, Short);
    const std::string names[] = {"missing.wav",
                                 Asset("empty.ogg", ""),
                                 Asset("text.mp3", "no audio at all"),
                                 Asset("cut.wav", tone.substr(0, 38)),
                                 Asset("junk.wav", std::string(tone).insert(12, "JUNK" + BytesOf(4, 4) + "junk")),
                                 Asset("channels.wav", std::string(tone).replace(22, 2, BytesOf(0, 2))),
                                 Asset("rate.wav", std::string(tone).replace(24, 4, BytesOf(0, 4)))};
    for (const std::string& name : names) {
        EXPECT_FALSE(sound_.LoadFromFile(name)) << name;
        EXPECT_FALSE(music_.LoadFromFile(name)) << name;
    }
    sound_.Play();
    music_.Pause();
    music_.Play(1);
    music_.SetPosition(1);
    EXPECT_FALSE(music_.IsPlaying());
    const std::string log = FinalLog();
    for (const std::string& name : names)
        EXPECT_THAT(log, HasSubstr(name));
}

TEST_F(ApplicationTest, RunsSilentlyWithoutASoundDevice) {
    setenv("SDL_AUDIODRIVER", "none", true);
    display_.emplace();
    ASSERT_TRUE(app_->CreateWindow(100, 100, 16, false));
    EXPECT_TRUE(TsvTrueTypeFont().LoadFromFile(Asset(SKYVALE_TEST_FONT), 12));

    TsvSound sound;
    TsvMusic music;
    sound.LoadFromFile(Asset("tone.wav", ToneFile(Loud, Short)));
    music.LoadFromFile(Asset("tone.wav"));
    sound.Play();
    music.Play(-1);
    EXPECT_FALSE(music.IsPlaying());
    music.SetVolume(5);
    music.SetPosition(1);
    music.Pause();
    music.Stop();
    sound.Stop();
    EXPECT_THAT(FinalLog(), testing::AllOf(HasSubstr("Running without sound"), Not(HasSubstr("- Error"))));
}

} // namespace
} // namespace skyvale
