// A short tone in each sound format that games read, in each of its encodings, and files that are hostile to their
// decoders.
#include "tests/fuzz/AssetSeeds.h"

#include <algorithm>
#include <cmath>

namespace skyvale {

namespace {

// Builds audio files as byte strings in memory and returns them in maps from a seed's name to its
// contents. The sampled formats start from one formula for a tone, which is turned into samples,
// coded if the format asks for it and wrapped in chunks or blocks; the modules and MIDI carry
// notes instead. Vorbis, FLAC and MP3 come from passing such bytes to outside encoders. The
// hostile files come from the same builders, some with bytes overwritten or cut at fixed offsets,
// so a change to a good file's layout has to be carried over to those offsets.
constexpr int Rate = 11025, Length = Rate / 5;

// A falling tone, at most half as loud as it could be.
int Sample(int i, int channel) {
    // The phase grows by 0.2 a sample at the start and by about 0.156 at the end, so the first
    // channel falls from about 351 Hz to 273 Hz. The second starts higher, which keeps the two
    // apart. The result stays within 16000 either way and needs no clamping.
    return static_cast<int>(16000 * std::sin(i * (0.2 + channel * 0.05) - i * i * 1e-5));
}

// Interleaves the channels frame by frame. Only 8 bits gives bytes; any other depth is written as
// 16 bits, and only there does the byte order matter. One channel of 8 bits makes 2205 bytes, an
// odd size that exercises the chunks' padding.
std::string PCM(int channels, int bits, bool big = false) {
    std::string samples;
    for (int i = 0; i < Length; i++)
        for (int channel = 0; channel < channels; channel++) {
            const int sample = Sample(i, channel);
            // Eight-bit samples are unsigned around 128: 16000 / 256 is 62, so the bytes run from
            // 66 to 190.
            samples += bits == 8 ? std::string(1, static_cast<char>(128 + sample / 256))
                       : big     ? Big(sample, 2)
                                 : Little(sample, 2);
        }
    return samples;
}

// The size field leaves out the padding byte, but an enclosing chunk counts it, as it measures the
// finished body. A body of 2205 bytes says 2205 and takes 8 + 2205 + 1 = 2214 bytes.
std::string RIFFChunk(const std::string& type, const std::string& body) {
    return type + Little(body.size(), 4) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}

// Chunks in `before` come ahead of the format chunk. `extra` ends the format chunk and, for the
// coded formats, must begin with the size of what follows it. The rate is fixed, so files with
// other rates need a header of their own.
std::string WAV(int tag, int channels, int bits, int blockAlign, int bytesPerSecond, const std::string& extra,
                const std::string& samples, const std::string& before = "") {
    const std::string format = Little(tag, 2) + Little(channels, 2) + Little(Rate, 4) + Little(bytesPerSecond, 4) +
                               Little(blockAlign, 2) + Little(bits, 2) + extra;
    return RIFFChunk("RIFF", "WAVE" + before + RIFFChunk("fmt ", format) + RIFFChunk("data", samples));
}

std::string PCMWAV(int channels, int bits, const std::string& before = "") {
    // Bytes per frame: two channels of 16 bits give 4, and so 44100 bytes a second.
    const int align = channels * bits / 8;
    return WAV(1, channels, bits, align, Rate * align, "", PCM(channels, bits), before);
}

// IMA ADPCM: blocks that each begin with a sample and a step index, then four bits for each further sample.
std::string IMAWAV() {
    constexpr int StepSizes[89] = {
        7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
        31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
        130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
        544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
        2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
        9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
    constexpr int IndexSteps[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
    // The header takes 4 of the 256 bytes and holds one sample; the other 252 bytes hold two each,
    // which makes 505.
    constexpr int Align = 256, PerBlock = (Align - 4) * 2 + 1;
    std::string samples;
    for (int start = 0; start < Length; start += PerBlock) {
        // Each block starts afresh from an exact sample and the smallest step, so it can be
        // decoded without the one before.
        int predicted = Sample(start, 0), index = 0;
        samples += Little(predicted, 2) + Little(index, 1) + '\0';
        std::string nibbles;
        for (int i = start + 1; i < start + PerBlock; i++) {
            // The difference is taken from what a decoder will have rebuilt, not from the true
            // previous sample, so rounding errors do not add up. Past the tone's end the last
            // block is filled with coded silence.
            int difference = (i < Length ? Sample(i, 0) : 0) - predicted;
            const int sign = difference < 0 ? 8 : 0;
            difference = std::abs(difference);
            // The three bits stand for the step, its half and its quarter, and an eighth is always
            // added. At the start the step is 7 and the second sample 3178: all bits are set, the
            // change is 0 + 7 + 3 + 1 = 11, and the index rises by 8 to a step of 16.
            int step = StepSizes[index], code = 0, change = step >> 3;
            for (int bit = 4; bit >= 1; bit >>= 1, step >>= 1)
                if (difference >= step) {
                    code |= bit;
                    difference -= step;
                    change += step;
                }
            // Must match the decoder's own arithmetic, clamping included, or the two drift apart
            // within the block.
            predicted = std::clamp(predicted + (sign ? -change : change), -32768, 32767);
            index = std::clamp(index + IndexSteps[code], 0, 88);
            nibbles += static_cast<char>(code | sign);
        }
        // The earlier sample goes into the low four bits, the reverse of MS ADPCM. A block has 504
        // codes, an even number, so `i + 1` stays in range.
        for (std::size_t i = 0; i < nibbles.size(); i += 2)
            samples += static_cast<char>(nibbles[i] | nibbles[i + 1] << 4);
    }
    // Five blocks hold 2525 samples, so the fact chunk gives the tone's real length of 2205.
    return WAV(0x11, 1, 4, Align, Rate * Align / PerBlock, Little(2, 2) + Little(PerBlock, 2), samples,
               RIFFChunk("fact", Little(Length, 4)));
}

// MS ADPCM: blocks that each begin with a predictor, a step and two samples; a predictor mixes the last two.
std::string MSWAV() {
    constexpr int Coefficients[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
    constexpr int Adaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};
    // Seven header bytes carry two samples and the remaining 121 bytes two each: 244 in a block.
    constexpr int Align = 128, PerBlock = (Align - 7) * 2 + 2;
    std::string samples;
    for (int start = 0; start < Length; start += PerBlock) {
        constexpr int Predictor = 1;
        // The newer of the two samples is written first, although it is played second.
        int delta = 16, older = Sample(start, 0), old = Sample(start + 1, 0);
        samples += static_cast<char>(Predictor) + Little(delta, 2) + Little(old, 2) + Little(older, 2);
        std::string nibbles;
        for (int i = start + 2; i < start + PerBlock; i++) {
            // With this predictor the guess is 2 * old - older, a straight line through the last
            // two samples.
            const int predicted = (old * Coefficients[Predictor][0] + older * Coefficients[Predictor][1]) / 256;
            const int error = (i < Length ? Sample(i, 0) : 0) - predicted;
            // In the first block the samples 0 and 3178 predict 6356, while the third is 6230. The
            // error of -126 over a delta of 16 rounds to -8, which rebuilds 6228, and the delta
            // triples to 48.
            const int code = std::clamp(static_cast<int>(std::lround(static_cast<double>(error) / delta)), -8, 7);
            older = old;
            old = std::clamp(predicted + code * delta, -32768, 32767);
            // Large codes widen the delta and small ones shrink it to 230/256. The floor of 16
            // keeps it from reaching zero, by which the next error would be divided.
            delta = std::max(16, delta * Adaptation[code & 15] / 256);
            nibbles += static_cast<char>(code & 15);
        }
        // Here the earlier sample takes the high four bits.
        for (std::size_t i = 0; i < nibbles.size(); i += 2)
            samples += static_cast<char>(nibbles[i] << 4 | nibbles[i + 1]);
    }
    // The 32 counts the bytes after itself: two for the samples in a block, two for the number of
    // coefficient pairs and 28 for the seven pairs.
    std::string extra = Little(32, 2) + Little(PerBlock, 2) + Little(7, 2);
    for (const auto& [first, second] : Coefficients)
        extra += Little(first, 2) + Little(second, 2);
    return WAV(2, 1, 4, Align, Rate * Align / PerBlock, extra, samples);
}

// The rate as an 80-bit float, high byte first.
std::string Extended(std::uint32_t rate) {
    // Shifts the rate until its top bit is set, lowering the exponent each time; the rate must not
    // be zero, or the loop would not end. For 11025 it takes 18 shifts, which gives an exponent of
    // 13, written as 16396, and a mantissa of 0xAC440000.
    int exponent = 31;
    while (!(rate & 0x80000000u)) {
        rate <<= 1;
        exponent--;
    }
    return Big(16383 + exponent, 2) + Big(rate, 4) + Big(0, 4);
}

// As `RIFFChunk`, but with the size's high byte first.
std::string IFFChunk(const std::string& type, const std::string& body) {
    return type + Big(body.size(), 4) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}

std::string AIFF(int channels, int bits) {
    const std::string common = Big(channels, 2) + Big(Length, 4) + Big(bits, 2) + Extended(Rate);
    // AIFF wants signed samples with the high byte first. PCM's 8-bit samples are unsigned, so
    // flipping their top bit moves 128 to 0 and 190 to 62.
    std::string samples = PCM(channels, bits, true);
    if (bits == 8)
        for (char& sample : samples)
            sample = static_cast<char>(sample ^ 0x80); // signed
    // The two zero numbers are the offset to the samples and the block size, which count as part
    // of the chunk.
    return IFFChunk("FORM", "AIFF" + IFFChunk("COMM", common) + IFFChunk("SSND", Big(0, 4) + Big(0, 4) + samples));
}

// A Creative Voice file: a header, then blocks that each begin with a type and a length of three bytes.
std::string VOC(const std::string& blocks) {
    // The 26 is the header's own size, where the blocks begin. 0x1129 checks the version: the
    // complement of 0x010A plus 0x1234, cut to 16 bits. The last zero is the block type that ends
    // the file.
    return "Creative Voice File\x1A" + Little(26, 2) + Little(0x010A, 2) + Little(0x1129, 2) + blocks + '\0';
}

std::string VOCBlock(int type, const std::string& body) {
    return static_cast<char>(type) + Little(body.size(), 3) + body;
}

void VOCs(SeedFiles& seeds) {
    const std::string bytes = PCM(1, 8);
    // The old blocks hold the rate as one byte: 1000000 / 11025 is 90, stored as 166. A decoder
    // gets back 1000000 / 90, about 11111 Hz, so the tone plays slightly fast.
    const char timeConstant = static_cast<char>(256 - 1000000 / Rate);
    seeds["voc-8-bits"] = VOC(VOCBlock(1, std::string{timeConstant, 0} + bytes));
    // The newer block holds the exact rate, then bits, channels and a codec number for 16-bit
    // samples.
    seeds["voc-new-format-16-bits-stereo"] =
        VOC(VOCBlock(9, Little(Rate, 4) + "\x10\x02" + Little(4, 2) + Little(0, 4) + PCM(2, 16)));
    // An extended block says the mode of the next plain one.
    seeds["voc-extended-stereo"] = VOC(VOCBlock(8, Little(65536 - 256000000 / (2 * Rate), 2) + '\0' + '\1') +
                                       VOCBlock(1, std::string{timeConstant, 0} + PCM(2, 8)));
    // Silence, which follows only plain mono samples, and a part repeated twice.
    seeds["voc-silence-repeat"] =
        VOC(VOCBlock(1, std::string{timeConstant, 0} + bytes) + VOCBlock(3, Little(500, 2) + timeConstant) +
            VOCBlock(6, Little(1, 2)) + VOCBlock(1, std::string{timeConstant, 0} + bytes.substr(0, 500)) +
            VOCBlock(7, "") + VOCBlock(5, std::string("made for a test\0", 16)));
}

// The track's length includes the four bytes of the end mark that is added here, so callers pass
// only their own events.
std::string MIDIEvents(const std::string& events) {
    return "MTrk" + Big(events.size() + 4, 4) + events + std::string("\x00\xFF\x2F\x00", 4);
}

// Notes on a piano and a string, with a tempo, a controller, a bend and running status.
std::string MIDI(int format) {
    // These strings contain zero bytes, so each is built with an explicit length that must be
    // changed along with its bytes.
    const std::string tempo = std::string("\x00\xFF\x51\x03\x07\xA1\x20", 7);
    const std::string piano = std::string("\x00\xC0\x00\x00\x90\x3C\x64\x30\x3C\x00\x00\x40\x64\x30\x80\x40\x40", 17);
    const std::string strings =
        std::string("\x00\xC1\x30\x00\xB1\x07\x50\x00\xE1\x00\x48\x00\x91\x30\x50\x81\x00\x30\x00", 19);
    // Format 0 joins the parts into one track, so the strings start after the piano; in format 1
    // they are separate tracks that start together. Each part opens with its own status byte,
    // which is what lets them be joined.
    if (format == 0)
        return "MThd" + Big(6, 4) + Big(0, 2) + Big(1, 2) + Big(96, 2) + MIDIEvents(tempo + piano + strings);
    return "MThd" + Big(6, 4) + Big(1, 2) + Big(3, 2) + Big(96, 2) + MIDIEvents(tempo) + MIDIEvents(piano) +
           MIDIEvents(strings);
}

// A Protracker module: 31 samples, of which the first is a short loop, and one pattern of four channels.
std::string MOD() {
    std::string sample;
    for (int i = 0; i < 64; i++)
        sample += static_cast<char>(i < 32 ? 60 : -60);
    // The title fills 20 bytes and each sample header 30, so the order list starts at 950 and the
    // pattern at 1084, an offset that `HostileAudioSeeds` relies on.
    std::string file = "quarters" + std::string(12, '\0');
    // Lengths and loops are counted in words of two bytes: the sample of 64 bytes says 32. Unused
    // samples have no length and a loop of one word.
    for (int i = 0; i < 31; i++)
        file += (i == 0 ? "square" + std::string(16, '\0') : std::string(22, '\0')) +
                (i == 0 ? Big(sample.size() / 2, 2) + '\0' + '\x40' + Big(0, 2) + Big(sample.size() / 2, 2)
                        : Big(0, 2) + std::string("\0\0", 2) + Big(0, 2) + Big(1, 2));
    file += std::string("\x01\x7F", 2) + std::string(128, '\0') + "M.K.";
    constexpr int Periods[] = {428, 381, 339, 320};
    for (int row = 0; row < 64; row++)
        for (int channel = 0; channel < 4; channel++) {
            // One channel starts a note on every second row: the first on rows 0, 8 and so on, the
            // second on rows 2, 10 and so on. All other cells are four zero bytes.
            if (row % 8 != channel * 2) {
                file += std::string(4, '\0');
                continue;
            }
            // A period of 428 is 0x1AC and is split into the bytes 0x01 and 0xAC.
            const int period = Periods[(row / 8 + channel) % 4];
            // The sample number's high half, the period, its low half and an effect: here a volume.
            file += static_cast<char>(period >> 8) + std::string(1, static_cast<char>(period & 0xFF)) + "\x1C\x30";
        }
    return file + sample;
}

// A Scream Tracker 3 module: a header, orders, pointers in paragraphs of 16 bytes, one instrument and one pattern.
std::string S3M() {
    // Pointers count paragraphs, so whatever precedes something pointed to has to be padded to a
    // multiple of 16.
    const auto paragraph = [](std::string bytes) {
        bytes.resize((bytes.size() + 15) / 16 * 16, '\0');
        return bytes;
    };
    std::string channels = std::string("\x00\x08\x01\x09", 4) + std::string(28, '\xFF');
    std::string header = "quarters" + std::string(20, '\0') + "\x1A\x10" + std::string(2, '\0') + Little(2, 2) +
                         Little(1, 2) + Little(1, 2) + Little(0, 2) + Little(0x1320, 2) + Little(2, 2) + "SCRM" +
                         "\x40\x06\x7D\xB0\x10" + std::string(11, '\0') + channels;
    // The six zeros stand in for the two orders and two pointers, which can be added only once the
    // offsets are known. 96 + 6 bytes pad to 112, and the instrument's 80 bytes put the pattern at
    // 192.
    const std::size_t instrumentAt = paragraph(header + std::string(6, '\0')).size();
    const std::size_t patternAt = instrumentAt + 80;
    std::string events;
    for (int row = 0; row < 64; row++) {
        // Row 12, for example, writes 0x21 for the second channel, note 0x41 and instrument 1.
        if (row % 4 == 0) // channel 0 or 1: a note of octave 4 and the instrument
            events += static_cast<char>(0x20 | (row / 4 % 2)) + std::string(1, static_cast<char>(0x40 + row / 8 % 12)) +
                      "\x01";
        // Each row ends with a zero, even one without notes.
        events += '\0';
    }
    // The pattern's length counts its own two bytes but not the padding.
    const std::string pattern = paragraph(Little(events.size() + 2, 2) + events);
    const std::size_t sampleAt = patternAt + pattern.size();
    // These samples are unsigned, 192 and 64 around 128, unlike the signed 60 and -60 of the other
    // modules.
    std::string sample;
    for (int i = 0; i < 64; i++)
        sample += static_cast<char>(i < 32 ? 0xC0 : 0x40);
    // The sample's paragraph number takes three bytes, its highest byte first and then the low 16
    // bits in little-endian order.
    const std::string instrument = std::string(1, '\1') + "square.smp" + std::string(2, '\0') +
                                   static_cast<char>(sampleAt >> 20) + Little(sampleAt >> 4 & 0xFFFF, 2) +
                                   Little(sample.size(), 4) + Little(0, 4) + Little(sample.size(), 4) + "\x40" +
                                   std::string(2, '\0') + '\1' + Little(8363, 4) + std::string(12, '\0') + "square" +
                                   std::string(22, '\0') + "SCRS";
    header += std::string("\x00\xFF", 2) + Little(instrumentAt >> 4, 2) + Little(patternAt >> 4, 2);
    return paragraph(header) + instrument + pattern + sample;
}

// A Fast Tracker 2 module: one packed pattern of four channels and one instrument with a looped sample.
std::string XM() {
    // The 276 counts its own four bytes, 16 bytes of settings and the 256 orders.
    std::string file = "Extended Module: quarters" + std::string(12, '\0') + "\x1A" + "made for a test" +
                       std::string(5, '\0') + Little(0x0104, 2) + Little(276, 4) + Little(1, 2) + Little(0, 2) +
                       Little(4, 2) + Little(1, 2) + Little(1, 2) + Little(1, 2) + Little(6, 2) + Little(125, 2) +
                       std::string(256, '\0');
    std::string rows;
    // A byte with the top bit set says which fields follow: 0x83 a note and an instrument, 0x80
    // none. Each row has one note, moving one channel to the right every row.
    for (int row = 0; row < 16; row++)
        for (int channel = 0; channel < 4; channel++)
            rows += row % 4 == channel ? std::string("\x83", 1) + static_cast<char>(49 + row % 12) + '\1'
                                       : std::string("\x80", 1);
    // The 9 is the length of this pattern header, itself included.
    file += Little(9, 4) + '\0' + Little(16, 2) + Little(rows.size(), 2) + rows;
    std::string sample;
    // Only two bytes are not zero: 60 at the start and -120 at the middle, where the wave drops.
    for (int i = 0, last = 0; i < 64; i++) { // each byte the difference to the one before
        const int value = i < 32 ? 60 : -60;
        sample += static_cast<char>(value - last);
        last = value;
    }
    // The 263 is the size of this whole instrument header and the 40 that of the sample header
    // after it; both must follow any change to their fields.
    file += Little(263, 4) + "square" + std::string(16, '\0') + '\0' + Little(1, 2) + Little(40, 4) +
            std::string(96, '\0') + std::string(96, '\0') + std::string(14, '\0') + Little(0, 2) +
            std::string(22, '\0');
    file += Little(sample.size(), 4) + Little(0, 4) + Little(sample.size(), 4) +
            std::string("\x40\x00\x01\x80\x00\x00", 6) + "square" + std::string(16, '\0') + sample;
    return file;
}

// An Impulse Tracker module in sample mode: a header, two orders, one sample and one packed pattern of 16 rows.
std::string IT() {
    // Two offsets of four bytes, for the sample and the pattern, follow the orders. That puts the
    // sample header at 202 and the pattern at 282.
    constexpr std::size_t HeaderSize = 192, Orders = 2, SampleHeaderSize = 80;
    const std::size_t sampleAt = HeaderSize + Orders + 4 + 4, patternAt = sampleAt + SampleHeaderSize;
    std::string rows;
    for (int row = 0; row < 16; row++) // channel 1, with a mask for a note and a sample
        rows += row % 4 == 0 ? std::string("\x81\x03", 2) + static_cast<char>(48 + row / 4) + "\x01" + '\0'
                             : std::string(1, '\0');
    const std::string pattern = Little(rows.size(), 2) + Little(16, 2) + Little(0, 4) + rows;
    std::string sample;
    for (int i = 0; i < 64; i++)
        sample += static_cast<char>(i < 32 ? 60 : -60);
    // The sample header comes earlier in the file but needs this offset, so the pattern is built
    // first.
    const std::size_t dataAt = patternAt + pattern.size();
    std::string file = "IMPM" + std::string("quarters") + std::string(18, '\0') + Little(0x1004, 2) +
                       Little(Orders, 2) + Little(0, 2) + Little(1, 2) + Little(1, 2) + Little(0x0214, 2) +
                       Little(0x0214, 2) + Little(1, 2) + Little(0, 2) + "\x80\x30\x06\x7D\x80\x00" + Little(0, 2) +
                       Little(0, 4) + Little(0, 4) + std::string(64, '\x20') + std::string(64, '\x40');
    file += std::string("\x00\xFF", 2) + Little(sampleAt, 4) + Little(patternAt, 4);
    // The sample's length lies 48 bytes into this header, where `HostileAudioSeeds` overwrites it.
    file += "IMPS" + std::string("square.smp") + std::string(3, '\0') + "\x40\x11\x40" + "square" +
            std::string(20, '\0') + "\x01\x20" + Little(sample.size(), 4) + Little(0, 4) + Little(sample.size(), 4) +
            Little(8363, 4) + Little(0, 4) + Little(0, 4) + Little(dataAt, 4) + Little(0, 4);
    return file + pattern + sample;
}

// Raw 16-bit samples of silence.
std::string Silence(std::size_t frames, int channels) {
    return std::string(2 * frames * channels, '\0');
}

// Each header field that a decoder's sizes come from, at odds with the samples that follow it.
void HostileSampled(SeedFiles& seeds) {
    // Writes any rate, which `WAV` cannot, and keeps the header's other fields consistent with it.
    // The product is unsigned: at the highest rate used, two bytes a frame give 4294967294, which
    // still fits.
    const auto wav = [](int channels, int bits, std::uint32_t rate, const std::string& samples) {
        const int align = channels * bits / 8;
        const std::string format = Little(1, 2) + Little(channels, 2) + Little(rate, 4) + Little(rate * align, 4) +
                                   Little(align, 2) + Little(bits, 2);
        return RIFFChunk("RIFF", "WAVE" + RIFFChunk("fmt ", format) + RIFFChunk("data", samples));
    };
    const std::string mono = PCM(1, 16);
    seeds["hostile-wav-rate-1"] = wav(1, 16, 1, mono);
    seeds["hostile-wav-rate-100"] = wav(1, 16, 100, mono);
    seeds["hostile-wav-rate-768000"] = wav(1, 16, 768000, mono);
    seeds["hostile-wav-rate-2147483647"] = wav(1, 16, 2147483647, mono);
    seeds["hostile-wav-8-bits-rate-1000"] = wav(1, 8, 1000, PCM(1, 8));
    seeds["hostile-wav-64-channels"] = wav(64, 16, Rate, Silence(Length / 8, 64));
    seeds["hostile-wav-65-channels"] = wav(65, 16, Rate, Silence(Length / 8, 65));
    seeds["hostile-wav-3-channels"] = wav(3, 16, Rate, PCM(3, 16));
    std::string longer = PCMWAV(1, 16);
    // This finds the field from the end, which works because the data chunk is last and its even
    // size leaves no padding.
    longer.replace(longer.size() - mono.size() - 4, 4, Little(0x7FFFFFF0, 4)); // the data chunk's size
    seeds["hostile-wav-data-longer-than-file"] = longer;
    const std::string common = Big(6, 2) + Big(Length, 4) + Big(16, 2) + Extended(44100);
    seeds["hostile-aiff-6-channels-44100"] = IFFChunk(
        "FORM", "AIFF" + IFFChunk("COMM", common) + IFFChunk("SSND", std::string(8, '\0') + Silence(Length, 6)));
    // Claims 0x7FFFFFFF frames but holds 2205.
    const std::string more = Big(1, 2) + Big(0x7FFFFFFF, 4) + Big(16, 2) + Extended(Rate);
    seeds["hostile-aiff-more-frames-than-held"] =
        IFFChunk("FORM", "AIFF" + IFFChunk("COMM", more) + IFFChunk("SSND", std::string(8, '\0') + PCM(1, 16, true)));
    // FLAC's STREAMINFO after its mark and the block's header: sizes, then 20 bits of rate, 3 of channels less one,
    // 5 of bits less one and 36 of frames.
    const std::string flac = Encoded("flac --silent -o out in.wav", PCMWAV(2, 16), "wav");
    // Edits a copy, so each seed differs from the encoder's file only in these eight bytes. The
    // frames remain stereo at the tone's rate, whatever the header says.
    const auto streamInfo = [&](std::uint32_t rate, int channels, std::uint64_t frames) {
        std::string edited = flac;
        const std::uint64_t fields = std::uint64_t{rate} << 44 | std::uint64_t(channels - 1) << 41 |
                                     std::uint64_t{15} << 36 | (frames & 0xFFFFFFFFFull);
        // The fields start at byte 18: four for the mark, four for the block header and ten for
        // the block and frame sizes. They are stored high byte first.
        for (int i = 0; i < 8; i++)
            edited[18 + i] = static_cast<char>(fields >> (56 - 8 * i));
        return edited;
    };
    seeds["hostile-flac-rate-1"] = streamInfo(1, 2, Length);
    seeds["hostile-flac-fewer-frames"] = streamInfo(Rate, 2, 10);
    // Fills all 36 bits of the frame count.
    seeds["hostile-flac-more-frames"] = streamInfo(Rate, 2, 0xFFFFFFFFFull);
    seeds["hostile-flac-8-channels"] = streamInfo(Rate, 8, Length);
    seeds["hostile-flac-1-channel"] = streamInfo(Rate, 1, Length);
    // Two minutes of silence at a high rate, which compress to a few kilobytes.
    seeds["hostile-flac-long-silence"] =
        Encoded("flac --silent --force-raw-format --endian=little --sign=signed --channels=1 --bps=16 "
                "--sample-rate=192000 -o out in.raw",
                Silence(120 * 192000, 1), "raw");
    // Ten minutes of sound at 100 Hz, from only 60000 samples.
    seeds["hostile-ogg-rate-100"] =
        Encoded("oggenc --quiet --raw --raw-chan=1 --raw-rate=100 -o out in.raw", Silence(100 * 600, 1), "raw");
    // The frames change from 8 kHz mono to 48 kHz stereo.
    seeds["hostile-mp3-format-change"] =
        Encoded("lame --quiet -r -s 8 -m m --bitwidth 16 in.raw out", PCM(1, 16), "raw") +
        Encoded("lame --quiet -r -s 48 -m s --bitwidth 16 in.raw out", PCM(2, 16), "raw");
}

} // namespace

// Vorbis is mono and FLAC stereo here, and the other way round in `MusicSeeds`, so both layouts of
// each are covered.
SeedFiles SoundSeeds() {
    SeedFiles seeds;
    seeds["wav-pcm-8-bits"] = PCMWAV(1, 8);
    // The list comes before the format chunk, so a reader has to skip it. The title's five bytes
    // also make its inner chunk a padded one.
    seeds["wav-pcm-16-bits-stereo-list"] =
        PCMWAV(2, 16, RIFFChunk("LIST", "INFO" + RIFFChunk("INAM", std::string("tone\0", 5))));
    seeds["wav-ima-adpcm"] = IMAWAV();
    seeds["wav-ms-adpcm"] = MSWAV();
    seeds["aiff-16-bits"] = AIFF(1, 16);
    seeds["aiff-8-bits-stereo"] = AIFF(2, 8);
    VOCs(seeds);
    seeds["ogg-vorbis"] = Encoded("oggenc --quiet -q 0 -o out in.wav", PCMWAV(1, 16), "wav");
    seeds["flac"] = Encoded("flac --silent -o out in.wav", PCMWAV(2, 16), "wav");
    seeds["mp3"] = Encoded("lame --quiet --resample 22.05 -b 32 in.wav out", PCMWAV(1, 16), "wav");
    return seeds;
}

// The fuzzer of calls opens several seeds of music by these very names, so a renamed one has to be
// renamed there too.
SeedFiles MusicSeeds() {
    SeedFiles seeds;
    seeds["wav-pcm-16-bits"] = PCMWAV(1, 16);
    seeds["aiff-16-bits"] = AIFF(2, 16);
    seeds["ogg-vorbis"] = Encoded("oggenc --quiet -q 0 -o out in.wav", PCMWAV(2, 16), "wav");
    seeds["flac"] = Encoded("flac --silent -o out in.wav", PCMWAV(1, 16), "wav");
    // MPEG 2, as the mixer does not know the frames of MPEG 2.5 that the tone's own rate would give.
    seeds["mp3"] = Encoded("lame --quiet --resample 22.05 -b 32 in.wav out", PCMWAV(1, 16), "wav");
    seeds["midi-format-0"] = MIDI(0);
    seeds["midi-format-1"] = MIDI(1);
    seeds["mod-protracker"] = MOD();
    seeds["s3m-scream-tracker"] = S3M();
    seeds["xm-fast-tracker"] = XM();
    seeds["it-impulse-tracker"] = IT();
    return seeds;
}

SeedFiles HostileAudioSeeds() {
    SeedFiles seeds;
    HostileSampled(seeds);
    const std::string mod = MOD(), it = IT();
    std::string loops = mod; // a pattern break to a row past the end, on every row
    // The pattern takes 1024 bytes from 1084, four for each cell. Replacing a cell's last two
    // bytes sets the effect and also clears the low half of the sample number; the periods stay.
    for (std::size_t at = 1084; at + 4 <= 1084 + 1024; at += 4)
        loops.replace(at + 2, 2, "\x0D\xFF");
    seeds["hostile-mod-pattern-breaks"] = loops;
    // Leaves 16 bytes of pattern, one row of 64, and no sample.
    seeds["hostile-mod-cut"] = mod.substr(0, 1100);
    std::string longSample = it; // the sample says it is far longer than the file
    // The sample header's offset of 202, plus 48 for its length field.
    longSample.replace(192 + 2 + 8 + 48, 4, Little(0x0FFFFFFF, 4));
    seeds["hostile-it-long-sample"] = longSample;
    // Ends inside the packed rows, which run from 345 to 441, so the instrument is missing.
    seeds["hostile-xm-cut"] = XM().substr(0, 400);
    // The header and the tempo track take 33 bytes, so the cut leaves the second track's length
    // one byte short.
    seeds["hostile-midi-cut"] = MIDI(1).substr(0, 40);
    // Announces 65535 tracks and holds one, which is empty.
    seeds["hostile-midi-many-tracks"] = "MThd" + Big(6, 4) + Big(1, 2) + Big(0xFFFF, 2) + Big(96, 2) + MIDIEvents("");
    return seeds;
}

} // namespace skyvale
