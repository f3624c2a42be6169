/*
 * Plays generated tones and stored files through the sound and music classes, and judges them by
 * what a recording of the output holds. A tone is a square wave of a known level, so the level
 * tells which one is heard and the number of pulses tells for how long. Most tests write a file,
 * load it, play it, wait for a level or for silence, and only then count. Reading the log ends the
 * application, so that comes after the last playback. The converter is also fed directly, and one
 * test runs without a sound device.
 */
#include "framework/AudioConverter.h"
#include "framework/Music.h"
#include "framework/Sound.h"
#include "framework/TrueTypeFont.h"
#include "tests/framework/Fixtures.h"
#include "tests/support/AudioRecording.h"
#include "tests/support/Eventually.h"
#include "tests/support/SoundFiles.h"
#include "tests/support/TestFiles.h"

#include <cmath>
#include <numeric>
#include <span>

namespace skyvale {
namespace {

// Levels that stay apart in every mix used here: both together give 5000 or 3000, and Loud at half
// volume gives 2000.
constexpr int Soft = 1000, Loud = 4000;
// Lengths in pulses. Long lasts a minute, so a test that hears silence soon after starting it
// knows that it was cut off.
constexpr int Short = 60, Long = 60 * PulsesPerSecond;

class AudioTest : public WindowedTest {
protected:
    // A file, whether it loads as a sound and as music, and the level of the square wave that it plays, if any.
    struct AudioFile {
        std::string Name, Bytes;
        bool Sound, Music;
        // 0 where there is no level to listen for; such a file passes the listening check as soon
        // as it has been started.
        int Level;
    };

    // Each file that does not load as a sound or as music has a line in the log.
    static void ExpectRefusalsLogged(const std::string& log, std::span<const AudioFile> files) {
        for (const AudioFile& file : files)
            if (!file.Sound || !file.Music) {
                // The name has to appear once, even for a file that is refused both ways.
                EXPECT_THAT(log, HasSubstr(file.Name)) << "a refusal is logged";
            }
    }

    static std::string Tone(int level, int pulses) {
        // The name follows from the tone, as in 4000-60.wav, so different tones do not overwrite
        // each other and the same tone is simply written again.
        return Asset(std::to_string(level) + "-" + std::to_string(pulses) + ".wav", ToneFile(level, pulses));
    }

    int PulsesAt(int level) const { return recording_.PulsesAt(level); }
    bool Hears(int level) const { return recording_.Hears(level); }

    AudioRecording recording_;
    // A test that calls FinalLog ends the application while these two still exist, so their
    // destructors then run without it.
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
    // Silence can only follow the short beep if the minute-long tone under it has ended too.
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
    // The end is awaited twice, first as the object reports it and then as silence in the
    // recording, so that the last pulses are in before they are counted.
    ASSERT_TRUE(Eventually([&] { return !music_.IsPlaying(); }));
    ASSERT_TRUE(Hears(0));
    EXPECT_NEAR(PulsesAt(Loud), Short, 2);

    // Volume 64 is expected to halve the level, from 4000 to 2000. A position that is not a number
    // must not end the music.
    music_.SetVolume(64);
    music_.Play(-1);
    music_.SetPosition(NAN);
    EXPECT_TRUE(Hears(Loud / 2));
    EXPECT_TRUE(music_.IsPlaying());
}

// As the mixer has always counted: a number of loops beyond one plays the piece once more than that.
TEST_F(AudioTest, MusicLoopsAsOftenAsItIsTold) {
    ASSERT_TRUE(music_.LoadFromFile(Tone(Loud, Short)));
    for (const int loops : {0, 2}) {
        // The recording keeps counting over both rounds, so each is measured from its own start:
        // 60 pulses for 0 loops, and 3 * 60 = 180 for 2.
        const int before = PulsesAt(Loud);
        music_.Play(loops);
        ASSERT_TRUE(Eventually([&] { return !music_.IsPlaying(); }));
        ASSERT_TRUE(Hears(0));
        EXPECT_NEAR(PulsesAt(Loud) - before, loops ? (loops + 1) * Short : Short, 3) << loops;
    }
}

TEST_F(AudioTest, PausedMusicResumesWhereItWas) {
    constexpr int Length = PulsesPerSecond;
    ASSERT_TRUE(music_.LoadFromFile(Tone(Loud, Length)));
    music_.Play(1);
    // Pausing before the first pulse would leave nothing to resume from, and the test would not
    // tell a resume from a fresh start.
    ASSERT_TRUE(Eventually([&] { return PulsesAt(Loud) > 0; }));
    music_.Pause();
    EXPECT_TRUE(music_.Paused());
    EXPECT_FALSE(music_.IsPlaying());
    ASSERT_TRUE(Hears(0));
    // With fewer than three pulses left there may be no rest to resume. Play would then start the
    // piece again and the total below would not hold.
    if (PulsesAt(Loud) > Length - 3)
        GTEST_SKIP() << "The machine is so busy that the music was over before the pause.";

    // Play on paused music carries on from the pause. The total is therefore one Length; a start
    // from the beginning would add the pulses heard before the pause.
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
    // Stop also drops the pause, so the next Play has to start the piece from the beginning.
    music_.Stop();
    EXPECT_FALSE(music_.Paused());
    music_.Play(-1);
    EXPECT_TRUE(Hears(Loud));

    music_.Pause();
    // Another piece takes over while this one is paused. Playing the first again must bring it
    // back and leave the other reported as not playing.
    other.Play(-1);
    EXPECT_TRUE(Hears(Soft));
    music_.Play(-1);
    EXPECT_TRUE(Hears(Loud));
    EXPECT_FALSE(other.IsPlaying());

    // Loading over music that plays leaves it reported as playing. The pause and Play that follow
    // must bring the new file's Soft tone, not resume the old Loud one.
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
        // The idle pair starts first and is replaced by the pair below. Locals are destroyed in
        // reverse order, so each idle object goes before its counterpart, and its end must not
        // silence what has replaced it.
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
    // Two square waves add up to 5000 where their signs agree and to 3000 where they differ, so
    // the pulses at both levels are summed. More than half a second of them shows that sound and
    // music both outlived their objects.
    EXPECT_TRUE(Eventually([&] { return PulsesAt(Loud + Soft) + PulsesAt(Loud - Soft) > PulsesPerSecond / 2; }));
    // This object has loaded nothing, yet its Stop ends the detached sound, and the music is then
    // heard alone at Loud.
    sound_.Stop();
    EXPECT_TRUE(Hears(Loud));
}

TEST_F(AudioTest, SurvivesMissingAndDamagedFiles) {
    const std::string tone = ToneFile(Loud, Short);
    // The format chunk of a plain WAV file ends at byte 36, so 38 bytes break off in the header of
    // the next chunk. The last two files have zero channels, at offset 22, and a rate of zero, at
    // offset 24.
    const std::string names[] = {"missing.wav",
                                 Asset("empty.ogg", ""),
                                 Asset("text.mp3", "no audio at all"),
                                 Asset("cut.wav", tone.substr(0, 38)),
                                 Asset("channels.wav", std::string(tone).replace(22, 2, BytesOf(0, 2))),
                                 Asset("rate.wav", std::string(tone).replace(24, 4, BytesOf(0, 4)))};
    for (const std::string& name : names) {
        EXPECT_FALSE(sound_.LoadFromFile(name)) << name;
        EXPECT_FALSE(music_.LoadFromFile(name)) << name;
    }
    // With nothing loaded, every call must simply return, and the application must still be there
    // to write its log.
    sound_.Play();
    music_.Pause();
    music_.Play(1);
    music_.SetPosition(1);
    EXPECT_FALSE(music_.IsPlaying());
    const std::string log = FinalLog();
    for (const std::string& name : names)
        EXPECT_THAT(log, HasSubstr(name));
}

// Each plays as a sound and as music, but for MIDI files and tracker modules, which play only as music. Those with a
// level play a square wave of it.
TEST_F(AudioTest, PlaysAGoodFileOfEachFormatAndEncoding) {
    using namespace sounds;
    const auto sample = [](const std::string& name) {
        return ReadTestFile(SKYVALE_SOURCE_DIR "/tests/framework/sounds/" + name).value_or("");
    };
    constexpr bool Yes = true, No = false;
    // Each level is a different multiple of 256, so 8-bit samples hold it exactly (1280 is 5
    // steps) and no file can pass on the pulses of another. "INFOx" has five bytes, and RIFF pads
    // odd chunks to an even length: with the zero byte the file loads, without it the next chunk
    // is not where it should be and the file is refused.
    const AudioFile files[] = {
        {"8-bit.wav", PCM(5 << 8, 1, 8), Yes, Yes, 5 << 8},
        {"16-bit.wav", PCM(6 << 8), Yes, Yes, 6 << 8},
        {"8-bit-stereo.wav", PCM(7 << 8, 2, 8), Yes, Yes, 7 << 8},
        {"16-bit-stereo.wav", PCM(8 << 8, 2), Yes, Yes, 8 << 8},
        {"16-bit-surround.wav", PCM(9 << 8, 6), Yes, Yes, 9 << 8},
        {"junk.wav", Wave({}, Square(10 << 8), RiffChunk("JUNK", "junk")), Yes, Yes, 10 << 8},
        {"padded.wav", Wave({}, Square(11 << 8), RiffChunk("LIST", "INFOx") + '\0'), Yes, Yes, 11 << 8},
        {"unpadded.wav", Wave({}, Square(12 << 8), RiffChunk("LIST", "INFOx")), No, No, 12 << 8},
        {"no-block-align.wav", Wave({.Align = 0}, Square(27 << 8)), Yes, Yes, 27 << 8},
        {"samples-first.wav", RiffChunk("RIFF", "WAVE" + RiffChunk("data", Square(13 << 8)) + WaveFormatChunk({})), No,
         No, 13 << 8},
        {"ms-adpcm.wav", ADPCM{14 << 8}.MS(), Yes, Yes, 14 << 8},
        {"ms-adpcm-stereo.wav", ADPCM{15 << 8, 2}.MS(), Yes, Yes, 15 << 8},
        {"ima-adpcm.wav", ADPCM{16 << 8}.IMA(), Yes, Yes, 16 << 8},
        {"ima-adpcm-stereo.wav", ADPCM{17 << 8, 2}.IMA(), Yes, Yes, 17 << 8},
        {"16-bit.aiff", AIFF{18 << 8}.File(), Yes, Yes, 18 << 8},
        {"8-bit-stereo.aiff", AIFF{19 << 8, 2, 8}.File(), Yes, Yes, 19 << 8},
        {"padded.aiff", AIFF{.Level = 20 << 8, .Before = IffChunk("ANNO", "odd")}.File(), Yes, Yes, 20 << 8},
        {"voice.8svx", EightSVX(21 << 8), Yes, Yes, 21 << 8},
        {"oldest.voc", Voc({VocSamples(22 << 8), {2, Square(22 << 8, 1, 8)}, {5, "text"}}), Yes, Yes, 22 << 8},
        {"new-8-bit.voc", Voc({VocNewSamples(23 << 8, Rate, 8, 1, 0)}), Yes, Yes, 23 << 8},
        {"new-16-bit-stereo.voc", Voc({{6, BytesOf(1, 2)}, VocNewSamples(24 << 8, Rate, 16, 2), {7, ""}}), Yes, Yes,
         24 << 8},
        {"extended.voc", Voc({VocExtension(), {1, std::string(2, '\0') + Square(25 << 8, 2, 8)}}), Yes, Yes, 25 << 8},
        {"silence.voc", Voc({VocSamples(26 << 8), {3, BytesOf(Frames - 1, 2) + RateCode(Rate)}}), Yes, Yes, 26 << 8},
        {"tone.ogg", sample("tone.ogg"), Yes, Yes, 0},
        {"tone.flac", sample("tone.flac"), Yes, Yes, 0},
        {"tone.mp3", sample("tone.mp3"), Yes, Yes, 0},
        {"tone.mid", MIDI(), No, Yes, 0},
        {"cut.mid", MIDI().substr(0, 30), No, Yes, 0}, // The mixer plays what it can of the note.
        {"tone.mod", Module(), No, Yes, 0},
    };
    // Every file holds eight half waves at least.
    const auto playsAt = [&](int level, auto play) {
        // A file is played at the same level as a sound and then as music, so only pulses beyond
        // those already recorded count.
        const int before = PulsesAt(level);
        play();
        return !level || Eventually([&] { return PulsesAt(level) >= before + 8; });
    };
    for (const auto& [name, bytes, isSound, isMusic, level] : files) {
        SCOPED_TRACE(name);
        // A stored file that cannot be read arrives here as empty bytes, and the test stops with
        // its name instead of reporting a failed load.
        ASSERT_FALSE(bytes.empty());
        const std::string asset = Asset(name, bytes);
        EXPECT_EQ(sound_.LoadFromFile(asset), isSound);
        EXPECT_EQ(music_.LoadFromFile(asset), isMusic);
        if (isSound) {
            EXPECT_TRUE(playsAt(level, [&] { sound_.Play(); }));
        }
        if (isMusic) {
            EXPECT_TRUE(playsAt(level, [&] { music_.Play(1); }));
            // For files without a level, this end is the only sign that they were played through.
            EXPECT_TRUE(Eventually([&] { return !music_.IsPlaying(); }));
        }
        sound_.Stop();
        music_.Stop();
    }
    const std::string log = FinalLog();
    ExpectRefusalsLogged(log, files);
}

// Files shaped to meet the conditions of decoders and converters: each is refused with its reason in the log, or
// plays, as a sound and as music.
TEST_F(AudioTest, HostileFilesAreLoggedOrPlayAndTheGameGoesOn) {
    using namespace sounds;
    const std::string flac = ReadTestFile(SKYVALE_SOURCE_DIR "/tests/framework/sounds/tone.flac").value_or("");
    // The edit below overwrites bytes 18 to 25, so the file must be longer than 26 bytes.
    ASSERT_GT(flac.size(), 26u);
    // STREAMINFO after the mark and the block's header: 20 bits of rate, 3 of channels less one, 5 of bits less one
    // and 36 of frames.
    const auto streamInfo = [&](std::uint64_t rate, std::uint64_t channels, std::uint64_t frames) {
        std::string edited = flac;
        // From the top: rate in bits 44 to 63, channels less one in 41 to 43, bits less one in 36
        // to 40, and frames in 0 to 35. The 15 stands for 16-bit samples.
        const std::uint64_t fields = rate << 44 | (channels - 1) << 41 | std::uint64_t{15} << 36 | frames;
        // FLAC stores numbers with the highest byte first, so byte 18 gets bits 56 to 63 and byte
        // 25 the lowest eight.
        for (int i = 0; i < 8; i++)
            edited[18 + i] = static_cast<char>(fields >> (56 - 8 * i));
        return edited;
    };
    constexpr int Level = 20 << 8;
    // 2^26 bytes and more of 8-bit samples at 1,000 Hz become 64 times as many bytes at the device's rate.
    std::string slow = Square(Level, 1, 8);
    while (slow.size() < (1u << 26) + 16)
        slow += slow;
    // 64 times 2^26 + 16 is 2^32 + 1024, a size that would shrink to 1024 if it were kept in 32
    // bits.
    slow.resize((1u << 26) + 16);
    constexpr bool Yes = true, No = false;
    // The pairs sit on both sides of a bound: 64 channels play and 65 are refused. A file too
    // large to be held as a sound can still play as music, as with slow.wav and the FLAC file that
    // claims 2^36 - 1 frames.
    const AudioFile files[] = {
        {"six-channels.aiff", AIFF{.Level = Level, .Channels = 6, .Rate = Extended(44100)}.File(), Yes, Yes, Level},
        {"slow.wav", Wave({.Rate = 1000, .Align = 1, .Bits = 8}, slow), No, Yes, Level},
        {"rate-1.wav", Wave({.Rate = 1}, Square(Level).substr(0, 200)), Yes, Yes, 0},
        {"rate-100.wav", Wave({.Rate = 100}, Square(Level).substr(0, 2000)), Yes, Yes, 0},
        {"rate-768001.wav", Wave({.Rate = 768001}, Square(Level)), No, No, 0},
        {"64-channels.wav", Wave({.Channels = 64, .Align = 128}, Square(Level, 64)), Yes, Yes, Level},
        {"65-channels.wav", Wave({.Channels = 65, .Align = 130}, Square(Level, 65)), No, No, 0},
        {"rate-1.flac", streamInfo(1, 1, 4410), Yes, Yes, 0},
        {"fewer-frames.flac", streamInfo(Rate, 1, 10), Yes, Yes, 0},
        {"more-frames.flac", streamInfo(Rate, 1, 0xFFFFFFFFF), No, Yes, 0},
        {"more-channels.flac", streamInfo(Rate, 8, 4410), Yes, Yes, 0},
    };
    for (const auto& [name, bytes, isSound, isMusic, level] : files) {
        SCOPED_TRACE(name);
        const std::string asset = Asset(name, bytes);
        EXPECT_EQ(sound_.LoadFromFile(asset), isSound);
        EXPECT_EQ(music_.LoadFromFile(asset), isMusic);
        // Every file holds eight half waves at least.
        for (const bool asSound : {true, false}) {
            if (!(asSound ? isSound : isMusic))
                continue;
            const int before = PulsesAt(level);
            asSound ? sound_.Play() : music_.Play(1);
            EXPECT_TRUE(!level || Eventually([&] { return PulsesAt(level) >= before + 8; })) << asSound;
            // Stopped rather than awaited: 200 bytes of 16-bit mono are 100 frames, which last 100
            // seconds at 1 Hz.
            sound_.Stop();
            music_.Stop();
        }
    }
    const std::string log = FinalLog();
    ExpectRefusalsLogged(log, files);
    EXPECT_THAT(log, HasSubstr("slow.wav: The sound would take more than the memory that is left"));
}

TEST_F(AudioTest, WhatSoundsAndMusicKeepCountsAgainstTheBoundForAsLongAsTheyLive) {
    // Taken with the window open and nothing loaded, so that the exact comparisons after each
    // block show that everything counted for the object was given back.
    const std::size_t before = platform::Memory::Used();
    const std::string tone = Tone(Soft, Long);
    {
        TsvSound sound;
        ASSERT_TRUE(sound.LoadFromFile(tone));
        EXPECT_GE(platform::Memory::Used(), before + sound.Bytes());
        EXPECT_GE(sound.Bytes(), std::size_t{Long} * 100 * 2) << "every frame of the tone, in 16-bit stereo";
        sound.Play();
        sound.Detach(); // Still playing, so still kept.
        EXPECT_GE(platform::Memory::Used(), before + std::size_t{Long} * 100 * 2);
        // Must come before the final comparison: the detached sound keeps its memory until it
        // stops playing, whatever happens to its object.
        sound_.Stop();
    }
    EXPECT_EQ(platform::Memory::Used(), before);
    {
        TsvMusic music;
        ASSERT_TRUE(music.LoadFromFile(tone));
        // For music the lower bound is the size of the file, not that of the decoded samples.
        EXPECT_GE(platform::Memory::Used(), before + tone.size());
    }
    EXPECT_EQ(platform::Memory::Used(), before);
}

TEST_F(AudioTest, MidiMusicIsJudgedBeforeItsSoundFontLoads) {
    const std::string notes = Asset("notes.mid", sounds::MIDI());
    // Leaves 1 MiB of room, too little for the sound font. The same amount is given back below, or
    // the second load would fail as well.
    const std::size_t filled = platform::Memory::Room() - (1 << 20);
    platform::Memory::Add(filled);
    {
        TsvMusic music;
        EXPECT_FALSE(music.LoadFromFile(notes));
    }
    platform::Memory::Give(filled);
    EXPECT_TRUE(TsvMusic().LoadFromFile(notes)) << "once there is room";
    EXPECT_THAT(FinalLog(), HasSubstr("notes.mid: The sound font would take more than the memory that is left"));
}

// A block at a time, in any format, to 16-bit stereo at the device's rate: levels kept, even channels to the left
// and odd ones to the right, and as many frames as the time that the blocks last.
TEST(AudioConverterTest, KeepsLevelsAndLengthsAtEveryRateAndLayout) {
    constexpr int DeviceRate = 22050;
    const struct {
        std::vector<AudioFormat> Formats; // one block after the other
        std::size_t Frames;               // in each block
    } cases[] = {
        {{{22050, 1}}, 1000},
        {{{22050, 2}}, 1000},
        {{{11025, 2}, {11025, 2}}, 777},
        {{{44100, 6}}, 4096},
        {{{1, 1}, {1, 1}}, 2},
        {{{100, 3}}, 10},
        {{{768000, 64}}, 256},
        {{{8000, 1}, {48000, 2}}, 1152},
        {{{22050, 2}, {22050, 1}}, 1},
    };
    for (const auto& [formats, frames] : cases) {
        SCOPED_TRACE(std::to_string(formats.front().Rate) + " Hz, " + std::to_string(formats.front().Channels));
        AudioConverter converter(DeviceRate);
        std::vector<std::int16_t> out;
        // Room for 512 stereo frames. Pull and Finish count in frames, hence two samples for each
        // one made.
        std::int16_t piece[2 * 512];
        double seconds = 0;
        for (const AudioFormat& format : formats) {
            std::vector<std::int16_t> block(frames * format.Channels);
            // With three channels, 0 and 2 get 16384 and 1 gets -8192. All channels that go to one
            // side hold the same level, so mixing them must return exactly that level.
            for (std::size_t i = 0; i < block.size(); i++)
                block[i] = format.Channels == 1 ? 16384 : i % format.Channels % 2 ? -8192 : 16384;
            converter.Feed(format, block);
            // Each block is drained until nothing more comes before the next is fed, which may
            // have another rate or layout.
            while (const std::size_t made = converter.Pull(piece, 512))
                out.insert(out.end(), piece, piece + 2 * made);
            seconds += static_cast<double>(frames) / format.Rate;
        }
        // Finish hands out what the converter still holds after the last block; without it the
        // output could fall short of the expected length.
        while (const std::size_t made = converter.Finish(piece, 512))
            out.insert(out.end(), piece, piece + 2 * made);
        // Two blocks of 2 frames at 1 Hz last 4 seconds and make 4 * 22050 = 88200 frames.
        // Rounding may cost or add one frame for each block.
        EXPECT_NEAR(static_cast<double>(out.size() / 2), seconds * DeviceRate, 1.0 * formats.size());
        // Where mono turns to stereo, the right side moves from 16384 to -8192 at some frame, so
        // only the left, which is 16384 in both, is checked there.
        const bool mono = formats.back().Channels == 1, changes = formats.front().Channels != formats.back().Channels;
        for (std::size_t i = 0; i < out.size(); i += 2) {
            ASSERT_EQ(out[i], 16384) << i;
            if (!changes) {
                ASSERT_EQ(out[i + 1], mono ? 16384 : -8192) << i;
            }
        }
    }
}

TEST_F(ApplicationTest, RunsSilentlyWithoutASoundDevice) {
    // Replaces the dummy driver that the fixture has chosen, and has to do so before the window is
    // created. That is why this test builds on ApplicationTest: WindowedTest would already have
    // opened its window by now.
    setenv("SDL_AUDIODRIVER", "none", true);
    display_.emplace();
    ASSERT_TRUE(app_->CreateWindow(100, 100, 16, false));
    EXPECT_TRUE(TsvTrueTypeFont().LoadFromFile(Asset(SKYVALE_TEST_FONT), 12));

    TsvSound sound;
    TsvMusic music;
    sound.LoadFromFile(Asset("tone.wav", ToneFile(Loud, Short)));
    // Gives only the name, so it relies on the line above having written the file.
    music.LoadFromFile(Asset("tone.wav"));
    sound.Play();
    music.Play(-1);
    EXPECT_FALSE(music.IsPlaying());
    music.SetVolume(5);
    music.SetPosition(1);
    music.Pause();
    music.Stop();
    sound.Stop();
    // Being without a device is worth a notice in the log, but none of the calls above may add an
    // error.
    EXPECT_THAT(FinalLog(), testing::AllOf(HasSubstr("Running without sound"), Not(HasSubstr("- Error"))));
}

} // namespace
} // namespace skyvale
