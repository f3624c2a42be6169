// A font file is a directory of tables, each found by its tag. The ones checked here are those that FreeType reads
// the metrics from which SDL_ttf sizes and places what it draws. Each table has a rule of its own below.
#include "framework/files/FontFiles.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

namespace skyvale {

namespace {

constexpr std::uint32_t TrueType = 0x00010000, AppleTrueType = 0x74727565, OpenType = 0x4F54544F;
constexpr std::uint32_t HeadMagic = 0x5F0F3CF5;
constexpr int SmallestEm = 16, LargestEm = 16384;
// Lines and glyphs of good fonts stay well within these many ems of the baseline and the pen.
constexpr int LineEms = 4, GlyphEms = 16;
// What FreeType keeps of a face beyond the tables and what their numbers ask for.
constexpr std::size_t FaceOverhead = std::size_t{64} << 10;

// Big-endian numbers at offsets that the caller has checked.
class Bytes {
public:
    explicit Bytes(std::string_view bytes) : bytes_(bytes) {}

    std::size_t Size() const { return bytes_.size(); }
    bool Has(std::uint64_t at, std::uint64_t size) const { return at + size <= bytes_.size(); }
    std::string_view Part(std::size_t at, std::size_t size) const { return bytes_.substr(at, size); }

    std::uint32_t Unsigned(std::size_t at, int size) const {
        std::uint32_t number = 0;
        for (int i = 0; i < size; i++)
            number = number << 8 | static_cast<std::uint8_t>(bytes_[at + i]);
        return number;
    }
    std::uint32_t U16(std::size_t at) const { return Unsigned(at, 2); }
    std::uint32_t U32(std::size_t at) const { return Unsigned(at, 4); }
    int S16(std::size_t at) const { return static_cast<std::int16_t>(U16(at)); }

private:
    std::string_view bytes_;
};

// Fails with the reason, which becomes SDL's error.
struct Refusal {
    std::string Reason;
};

void Require(bool condition, const std::string& reason) {
    if (!condition)
        throw Refusal{reason};
}

struct Box {
    int XMin, YMin, XMax, YMax;
};

// Whether the box is upright and lies within that many ems of the origin.
bool InShape(Box box, int ems, int em) {
    const auto within = [&](int units) { return std::abs(units) <= ems * em; };
    return box.XMin <= box.XMax && box.YMin <= box.YMax && within(box.XMin) && within(box.XMax) && within(box.YMin) &&
           within(box.YMax);
}

Box BoxAt(const Bytes& bytes, std::size_t at) {
    return {bytes.S16(at), bytes.S16(at + 2), bytes.S16(at + 4), bytes.S16(at + 6)};
}

class Tables {
public:
    // Each table lies inside the file, and no tag comes twice. A collection stands for its first font, which SDL_ttf
    // opens.
    explicit Tables(const Bytes& file) {
        std::size_t at = 0;
        Require(file.Has(0, 12), "The file is too short for a font");
        if (file.Part(0, 4) == "ttcf") {
            Require(file.Has(0, 16) && file.U32(8) >= 1, "The font collection is damaged");
            at = file.U32(12);
            Require(file.Has(at, 12), "The font collection is damaged");
        }
        version_ = file.U32(at);
        Require(version_ == TrueType || version_ == AppleTrueType || version_ == OpenType,
                "The file is no TrueType or OpenType font");
        const std::uint32_t count = file.U16(at + 4);
        Require(count >= 1 && file.Has(at + 12, 16 * count), "The font's directory of tables is damaged");
        for (std::uint32_t i = 0; i < count; i++) {
            const std::size_t record = at + 12 + 16 * i;
            const std::string tag(file.Part(record, 4));
            const std::uint32_t offset = file.U32(record + 8), length = file.U32(record + 12);
            Require(file.Has(offset, length), "The font's table '" + tag + "' lies outside the file");
            Require(tables_.emplace(tag, Bytes(file.Part(offset, length))).second,
                    "The font has two tables '" + tag + "'");
        }
    }

    bool OutlinesAreCFF() const { return version_ == OpenType; }
    bool Has(const char* tag) const { return tables_.contains(tag); }
    const Bytes& operator[](const char* tag) const { return tables_.at(tag); } // of a table that it has
    const Bytes* Find(const char* tag) const {
        const auto found = tables_.find(tag);
        return found == tables_.end() ? nullptr : &found->second;
    }

private:
    std::uint32_t version_ = 0;
    std::map<std::string, Bytes> tables_;
};

struct Head {
    int Em;
    bool LongOffsets;
    Box Bounds;
};

// The em, the box of all glyphs and the format of 'loca'.
Head CheckHead(const Bytes& head) {
    Require(head.Size() >= 54 && head.U32(12) == HeadMagic, "The font's table 'head' is damaged");
    const int em = head.U16(18);
    Require(em >= SmallestEm && em <= LargestEm, "The font's em of " + std::to_string(em) + " units is not " +
                                                     std::to_string(SmallestEm) + " to " + std::to_string(LargestEm));
    const Box bounds = BoxAt(head, 36);
    Require(InShape(bounds, GlyphEms, em), "The font's bounding box is out of shape");
    const int format = head.S16(50);
    Require(format == 0 || format == 1, "The font's table 'head' names no format of 'loca'");
    return {em, format == 1, bounds};
}

// The count of glyphs. For the hinting of each size, FreeType keeps what the largest numbers here ask for.
std::uint32_t CheckMaxp(const Bytes& maxp, std::size_t& hintingBytes) {
    Require(maxp.Size() >= 6, "The font's table 'maxp' is damaged");
    const std::uint32_t glyphs = maxp.U16(4);
    Require(glyphs >= 1, "The font has no glyphs");
    hintingBytes = 0;
    if (maxp.Size() >= 32) {
        const std::size_t points = maxp.U16(6) + maxp.U16(10) + maxp.U16(16) + 8;
        const std::size_t words = maxp.U16(18) + maxp.U16(24) + 32;
        const std::size_t definitions = maxp.U16(20) + maxp.U16(22);
        hintingBytes = 64 * points + 8 * words + 32 * definitions + 2 * maxp.U16(26);
    }
    return glyphs;
}

// A glyph's advance comes from its long metric, or from the last one for the glyphs after them.
void CheckAdvances(const Bytes& hhea, const Bytes& hmtx, std::uint32_t glyphs) {
    Require(hhea.Size() >= 36 && hhea.U16(0) == 1, "The font's table 'hhea' is damaged");
    const std::uint32_t metrics = hhea.U16(34);
    Require(metrics >= 1 && metrics <= glyphs,
            "The font has " + std::to_string(metrics) + " advances for " + std::to_string(glyphs) + " glyphs");
    Require(hmtx.Has(0, 4 * metrics + 2 * (glyphs - metrics)),
            "The font's table 'hmtx' is shorter than its glyphs need");
}

// FreeType takes the line from 'hhea', and where that says nothing, from 'OS/2'.
void CheckLine(const Bytes& hhea, const Bytes* os2, int em) {
    int ascender = hhea.S16(4), descender = hhea.S16(6);
    if (os2)
        Require(os2->Size() >= 78, "The font's table 'OS/2' is damaged");
    if (!ascender && !descender && os2) {
        ascender = os2->S16(68);
        descender = os2->S16(70);
        if (!ascender && !descender) {
            ascender = os2->U16(74);
            descender = -static_cast<int>(os2->U16(76));
        }
    }
    Require(descender < ascender && InShape({0, descender, 0, ascender}, LineEms, em),
            "The font's line, from " + std::to_string(descender) + " to " + std::to_string(ascender) +
                " units, is out of shape");
}

// A glyph begins with a header that agrees with the font's, followed by its contours' last points and its
// instructions.
void CheckGlyph(const Bytes& glyph, std::uint32_t index, int em) {
    const std::string name = "The font's glyph " + std::to_string(index);
    Require(glyph.Size() >= 10, name + " is damaged");
    Require(InShape(BoxAt(glyph, 2), GlyphEms, em), name + " is out of shape");
    const int contours = glyph.S16(0);
    if (contours > 0)
        Require(glyph.Has(10, 2 * contours + 2) && glyph.Has(12 + 2 * contours, glyph.U16(10 + 2 * contours)),
                name + " is damaged");
}

// Each glyph lies in 'glyf' where 'loca' says; an empty one, such as a space, has no header.
void CheckGlyphs(const Bytes& loca, const Bytes& glyf, const Head& head, std::uint32_t glyphs) {
    Require(loca.Has(0, std::uint64_t{head.LongOffsets ? 4u : 2u} * (glyphs + 1)),
            "The font's table 'loca' is shorter than its glyphs");
    const auto offset = [&](std::uint32_t glyph) {
        return head.LongOffsets ? loca.U32(4 * glyph) : 2 * loca.U16(2 * glyph);
    };
    for (std::uint32_t glyph = 0; glyph < glyphs; glyph++) {
        const std::uint32_t begin = offset(glyph), end = offset(glyph + 1);
        Require(begin <= end && glyf.Has(begin, end - begin),
                "The font's glyph " + std::to_string(glyph) + " lies outside its table 'glyf'");
        if (begin != end)
            CheckGlyph(Bytes(glyf.Part(begin, end - begin)), glyph, head.Em);
    }
}

// FreeType passes over a map that is damaged, so the font needs one that is whole. The length is of 16 bits in the
// older formats, of 32 in the newer ones.
void CheckCharacterMaps(const Bytes& cmap) {
    Require(cmap.Has(0, 4) && cmap.Has(4, 8 * cmap.U16(2)), "The font's table 'cmap' is damaged");
    bool whole = false;
    for (std::uint32_t i = 0; i < cmap.U16(2); i++) {
        const std::uint32_t at = cmap.U32(4 + 8 * i + 4);
        if (!cmap.Has(at, 8))
            continue;
        const std::uint32_t format = cmap.U16(at);
        const std::uint64_t length = format < 8 ? cmap.U16(at + 2) : format == 14 ? cmap.U32(at + 2) : cmap.U32(at + 4);
        whole = whole || (length >= 8 && cmap.Has(at, length));
    }
    Require(whole, "The font maps no characters");
}

// The furthest that a pair moves a glyph to the left. FreeType reads the pairs of the first kind of 'kern', version
// 0, and no more of them than the table holds. Pairs of glyphs that the font does not have never apply.
int StrongestKerning(const Bytes* kern) {
    if (!kern || !kern->Has(0, 4) || kern->U16(0) != 0)
        return 0;
    int strongest = 0;
    std::size_t at = 4;
    for (std::uint32_t i = 0; i < kern->U16(2) && kern->Has(at, 6); i++) {
        const std::uint32_t length = kern->U16(at + 2), coverage = kern->U16(at + 4);
        if (coverage >> 8 == 0 && kern->Has(at, 14)) {
            const std::uint32_t pairs = std::min<std::uint64_t>(kern->U16(at + 6), (kern->Size() - at - 14) / 6);
            for (std::uint32_t pair = 0; pair < pairs; pair++)
                strongest = std::max(strongest, -kern->S16(at + 14 + 6 * pair + 4));
        }
        // Some fonts have more pairs than a length of 16 bits can count; their subtable is the last.
        if (length < 6)
            break;
        at += length;
    }
    return strongest;
}

void CheckUnderline(const Bytes* post, int em) {
    if (!post)
        return;
    Require(post->Size() >= 32, "The font's table 'post' is damaged");
    const int position = post->S16(8), thickness = post->S16(10);
    Require(thickness >= 0 &&
                InShape({0, std::min(position, thickness), 0, std::max(position, thickness)}, LineEms, em),
            "The font's underline is out of shape");
}

FontFacts Check(std::string_view file) {
    const Tables tables{Bytes(file)};
    for (const char* tag : {"head", "hhea", "maxp", "hmtx", "cmap"})
        Require(tables.Has(tag), std::string("The font has no table '") + tag + "'");
    Require(tables.OutlinesAreCFF() ? tables.Has("CFF ") || tables.Has("CFF2")
                                    : tables.Has("glyf") && tables.Has("loca"),
            "The font has no outlines");
    const Head head = CheckHead(tables["head"]);
    std::size_t hintingBytes = 0;
    const std::uint32_t glyphs = CheckMaxp(tables["maxp"], hintingBytes);
    CheckAdvances(tables["hhea"], tables["hmtx"], glyphs);
    CheckLine(tables["hhea"], tables.Find("OS/2"), head.Em);
    if (!tables.OutlinesAreCFF())
        CheckGlyphs(tables["loca"], tables["glyf"], head, glyphs);
    CheckCharacterMaps(tables["cmap"]);
    CheckUnderline(tables.Find("post"), head.Em);
    // FreeType copies tables out of the file as it reads them, at most all of them.
    return {.UnitsPerEm = head.Em,
            .StrongestKerning = StrongestKerning(tables.Find("kern")),
            .Width = head.Bounds.XMax - head.Bounds.XMin,
            .Height = head.Bounds.YMax - head.Bounds.YMin,
            .FaceBytes = 2 * file.size() + hintingBytes + FaceOverhead};
}

} // namespace

std::optional<FontFacts> CheckFont(std::string_view file) {
    try {
        return Check(file);
    } catch (const Refusal& refusal) {
        SDL_SetError("%s", refusal.Reason.c_str());
        return std::nullopt;
    }
}

} // namespace skyvale
