// A font file is a directory of tables, each found by its tag. The ones checked here are those that FreeType reads
// the metrics from which SDL_ttf sizes and places what it draws.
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

class FontCheck {
public:
    explicit FontCheck(std::string_view file) : file_(file) {}

    FontFacts Run() {
        ReadDirectory();
        const bool outlinesAreCFF = version_ == OpenType;
        for (const char* tag : {"head", "hhea", "maxp", "hmtx", "cmap"})
            Require(tables_.contains(tag), std::string("The font has no table '") + tag + "'");
        Require(outlinesAreCFF ? tables_.contains("CFF ") || tables_.contains("CFF2")
                               : tables_.contains("glyf") && tables_.contains("loca"),
                "The font has no outlines");
        CheckHead();
        CheckMaxp();
        CheckMetrics();
        CheckLine();
        if (!outlinesAreCFF)
            CheckGlyphs();
        CheckCharacterMaps();
        CheckKerning();
        CheckUnderline();
        return facts_;
    }

private:
    void ReadDirectory() {
        std::size_t at = 0;
        Require(file_.Has(0, 12), "The file is too short for a font");
        if (file_.Part(0, 4) == "ttcf") { // A collection: SDL_ttf opens its first font.
            Require(file_.Has(0, 16) && file_.U32(8) >= 1, "The font collection is damaged");
            at = file_.U32(12);
            Require(file_.Has(at, 12), "The font collection is damaged");
        }
        version_ = file_.U32(at);
        Require(version_ == TrueType || version_ == AppleTrueType || version_ == OpenType,
                "The file is no TrueType or OpenType font");
        const std::uint32_t count = file_.U16(at + 4);
        Require(count >= 1 && file_.Has(at + 12, 16 * count), "The font's directory of tables is damaged");
        for (std::uint32_t i = 0; i < count; i++) {
            const std::size_t record = at + 12 + 16 * i;
            const std::string tag(file_.Part(record, 4));
            const std::uint32_t offset = file_.U32(record + 8), length = file_.U32(record + 12);
            Require(file_.Has(offset, length), "The font's table '" + tag + "' lies outside the file");
            Require(tables_.emplace(tag, Bytes(file_.Part(offset, length))).second,
                    "The font has two tables '" + tag + "'");
        }
    }

    const Bytes& Table(const char* tag) const { return tables_.at(tag); }
    const Bytes* Optional(const char* tag) const {
        const auto found = tables_.find(tag);
        return found == tables_.end() ? nullptr : &found->second;
    }

    void CheckHead() {
        const Bytes& head = Table("head");
        Require(head.Size() >= 54 && head.U32(12) == HeadMagic, "The font's table 'head' is damaged");
        em_ = head.U16(18);
        Require(em_ >= SmallestEm && em_ <= LargestEm, "The font's em of " + std::to_string(em_) + " units is not " +
                                                           std::to_string(SmallestEm) + " to " +
                                                           std::to_string(LargestEm));
        const int xMin = head.S16(36), yMin = head.S16(38), xMax = head.S16(40), yMax = head.S16(42);
        Require(xMin <= xMax && yMin <= yMax && Within(xMin, GlyphEms) && Within(xMax, GlyphEms) &&
                    Within(yMin, GlyphEms) && Within(yMax, GlyphEms),
                "The font's bounding box is out of shape");
        longOffsets_ = head.S16(50);
        Require(longOffsets_ == 0 || longOffsets_ == 1, "The font's table 'head' names no format of 'loca'");
        facts_.UnitsPerEm = em_;
    }

    void CheckMaxp() {
        const Bytes& maxp = Table("maxp");
        Require(maxp.Size() >= 6, "The font's table 'maxp' is damaged");
        glyphs_ = maxp.U16(4);
        Require(glyphs_ >= 1, "The font has no glyphs");
    }

    // A glyph's advance comes from its long metric, or from the last one for the glyphs after them.
    void CheckMetrics() {
        const Bytes& hhea = Table("hhea");
        Require(hhea.Size() >= 36 && hhea.U16(0) == 1, "The font's table 'hhea' is damaged");
        const std::uint32_t metrics = hhea.U16(34);
        Require(metrics >= 1 && metrics <= glyphs_,
                "The font has " + std::to_string(metrics) + " advances for " + std::to_string(glyphs_) + " glyphs");
        Require(Table("hmtx").Has(0, 4 * metrics + 2 * (glyphs_ - metrics)),
                "The font's table 'hmtx' is shorter than its glyphs need");
    }

    // FreeType takes the line from 'hhea', and where that says nothing, from 'OS/2'.
    void CheckLine() {
        const Bytes& hhea = Table("hhea");
        int ascender = hhea.S16(4), descender = hhea.S16(6);
        const Bytes* os2 = Optional("OS/2");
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
        Require(descender < ascender && Within(ascender, LineEms) && Within(descender, LineEms),
                "The font's line, from " + std::to_string(descender) + " to " + std::to_string(ascender) +
                    " units, is out of shape");
    }

    // Each glyph lies in 'glyf' where 'loca' says, and begins with a header that agrees with the font's.
    void CheckGlyphs() {
        const Bytes &loca = Table("loca"), &glyf = Table("glyf");
        const int size = longOffsets_ ? 4 : 2;
        Require(loca.Has(0, static_cast<std::uint64_t>(size) * (glyphs_ + 1)),
                "The font's table 'loca' is shorter than its glyphs");
        const auto offset = [&](std::uint32_t glyph) {
            return longOffsets_ ? loca.U32(4 * glyph) : 2 * loca.U16(2 * glyph);
        };
        for (std::uint32_t glyph = 0; glyph < glyphs_; glyph++) {
            const std::uint32_t begin = offset(glyph), end = offset(glyph + 1);
            Require(begin <= end && glyf.Has(begin, end - begin),
                    "The font's glyph " + std::to_string(glyph) + " lies outside its table 'glyf'");
            if (begin == end)
                continue; // An empty glyph, such as a space.
            const Bytes header(glyf.Part(begin, end - begin));
            Require(header.Size() >= 10, "The font's glyph " + std::to_string(glyph) + " is damaged");
            const int contours = header.S16(0);
            const int xMin = header.S16(2), yMin = header.S16(4), xMax = header.S16(6), yMax = header.S16(8);
            Require(xMin <= xMax && yMin <= yMax && Within(xMin, GlyphEms) && Within(xMax, GlyphEms) &&
                        Within(yMin, GlyphEms) && Within(yMax, GlyphEms),
                    "The font's glyph " + std::to_string(glyph) + " is out of shape");
            if (contours > 0) // Its contours' last points, then its instructions, must fit.
                Require(header.Has(10, 2 * contours + 2) &&
                            header.Has(12 + 2 * contours, header.U16(10 + 2 * contours)),
                        "The font's glyph " + std::to_string(glyph) + " is damaged");
        }
    }

    // FreeType passes over a map that is damaged, so the font needs one that is whole.
    void CheckCharacterMaps() {
        const Bytes& cmap = Table("cmap");
        Require(cmap.Has(0, 4) && cmap.Has(4, 8 * cmap.U16(2)), "The font's table 'cmap' is damaged");
        bool whole = false;
        for (std::uint32_t i = 0; i < cmap.U16(2); i++) {
            const std::uint32_t at = cmap.U32(4 + 8 * i + 4);
            if (!cmap.Has(at, 8))
                continue;
            // The length is of 16 bits in the older formats, of 32 in the newer ones.
            const std::uint32_t format = cmap.U16(at);
            const std::uint64_t length = format < 8     ? cmap.U16(at + 2)
                                         : format == 14 ? cmap.U32(at + 2)
                                                        : cmap.U32(at + 4);
            whole = whole || (length >= 8 && cmap.Has(at, length));
        }
        Require(whole, "The font maps no characters");
    }

    // FreeType reads the pairs of the first kind of 'kern', version 0. Pairs of glyphs that the font does not have
    // never apply.
    void CheckKerning() {
        const Bytes* kern = Optional("kern");
        if (!kern || !kern->Has(0, 4) || kern->U16(0) != 0)
            return;
        std::size_t at = 4;
        for (std::uint32_t i = 0; i < kern->U16(2) && kern->Has(at, 6); i++) {
            const std::uint32_t length = kern->U16(at + 2), coverage = kern->U16(at + 4);
            if (coverage >> 8 == 0 && kern->Has(at, 14)) {
                // FreeType reads no more pairs than the table holds.
                const std::uint32_t pairs = std::min<std::uint64_t>(kern->U16(at + 6), (kern->Size() - at - 14) / 6);
                for (std::uint32_t pair = 0; pair < pairs; pair++)
                    facts_.StrongestKerning = std::max(facts_.StrongestKerning, -kern->S16(at + 14 + 6 * pair + 4));
            }
            // Some fonts have more pairs than a length of 16 bits can count; their subtable is the last.
            if (length < 6)
                break;
            at += length;
        }
    }

    void CheckUnderline() {
        const Bytes* post = Optional("post");
        if (!post)
            return;
        Require(post->Size() >= 32, "The font's table 'post' is damaged");
        Require(Within(post->S16(8), LineEms) && post->S16(10) >= 0 && Within(post->S16(10), LineEms),
                "The font's underline is out of shape");
    }

    bool Within(int units, int ems) const { return std::abs(units) <= ems * em_; }

    Bytes file_;
    std::uint32_t version_ = 0;
    std::map<std::string, Bytes> tables_;
    int em_ = 0;
    int longOffsets_ = 0;
    std::uint32_t glyphs_ = 0;
    FontFacts facts_;
};

} // namespace

std::optional<FontFacts> CheckFont(std::string_view file) {
    try {
        return FontCheck(file).Run();
    } catch (const Refusal& refusal) {
        SDL_SetError("%s", refusal.Reason.c_str());
        return std::nullopt;
    }
}

} // namespace skyvale
