/*
 * Picks the decoder for audio held in memory by the marks at its start, never by a file name, and
 * hands it the shared bytes. MIDI and unmarked data are turned away when a sound is wanted, with
 * the reason left in `refusal`.
 */
#include "framework/files/AudioFiles.h"

#include <string_view>

namespace skyvale {

namespace {

enum class Kind { Sampled, Ogg, Voc, Mp3, Midi, Module };

// What the first bytes say. Whatever says nothing may still be a tracker module, many kinds of which have no mark at
// their beginning.
Kind KindOf(std::string_view file) {
    const auto at = [&](std::size_t offset, std::string_view mark) { return file.substr(offset).starts_with(mark); };
    // RIFF and FORM are containers for many kinds of data, so the type after the four-byte size
    // decides: RIFF with "RMID" is MIDI, not samples.
    if ((at(0, "RIFF") && at(8, "WAVE")) || (at(0, "FORM") && (at(8, "AIFF") || at(8, "AIFC") || at(8, "8SVX"))) ||
        at(0, "fLaC"))
        return Kind::Sampled;
    if (at(0, "OggS"))
        return Kind::Ogg;
    if (at(0, "Creative Voice File\x1a"))
        return Kind::Voc;
    if (at(0, "MThd") || (at(0, "RIFF") && at(8, "RMID")))
        return Kind::Midi;
    // Without an ID3 tag, an MP3 starts at a frame, whose first eleven bits are set: 0xFF 0xFB
    // passes, as 0xFB & 0xE0 is 0xE0. The casts matter where `char` is signed, since 0xFF would
    // compare as -1.
    if (at(0, "ID3") || (file.size() >= 2 && static_cast<unsigned char>(file[0]) == 0xFF &&
                         (static_cast<unsigned char>(file[1]) & 0xE0) == 0xE0))
        return Kind::Mp3;
    return Kind::Module;
}

} // namespace

std::unique_ptr<AudioDecoder> OpenAudio(const std::shared_ptr<const std::string>& bytes, bool asSound,
                                        std::string& refusal) {
    switch (KindOf(*bytes)) {
    case Kind::Sampled: return OpenSampled(bytes, refusal);
    case Kind::Ogg: return OpenOgg(bytes, refusal);
    case Kind::Voc: return OpenVoc(bytes, refusal);
    case Kind::Mp3: return OpenMp3(bytes, refusal);
    case Kind::Midi:
        if (asSound) {
            refusal = "A MIDI file plays only as music";
            return nullptr;
        }
        return OpenMidi(bytes, refusal);
    case Kind::Module: break;
    }
    // `Module` also stands for unrecognised bytes, so the message covers both cases.
    if (asSound) {
        refusal = "The file is of no sound format that is read; tracker modules play only as music";
        return nullptr;
    }
    return OpenModule(bytes, refusal);
}

} // namespace skyvale
