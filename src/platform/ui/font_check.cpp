#include "platform/ui/font_check.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

namespace engine {
namespace {

struct Bytes {
    const unsigned char* p;
    std::size_t n;
    bool has(std::uint64_t at, std::uint64_t len) const { return at <= n && len <= n - at; }
    std::uint32_t u16(std::uint64_t at) const {
        return has(at, 2) ? (std::uint32_t{p[at]} << 8) | p[at + 1] : 0;
    }
    std::int32_t i16(std::uint64_t at) const {
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(u16(at)));
    }
    std::uint32_t u32(std::uint64_t at) const {
        return has(at, 4) ? (u16(at) << 16) | u16(at + 2) : 0;
    }
};

struct Table {
    std::uint64_t at = 0, len = 0;
};

constexpr std::uint32_t tag(const char (&t)[5]) {
    return (std::uint32_t(std::uint8_t(t[0])) << 24) | (std::uint32_t(std::uint8_t(t[1])) << 16) |
           (std::uint32_t(std::uint8_t(t[2])) << 8) | std::uint32_t(std::uint8_t(t[3]));
}

// The size of a simple glyph's outline data, or a problem.
std::optional<std::string> checkSimpleGlyph(const Bytes& f, std::uint64_t at, std::uint64_t len,
                                            int contours) {
    const std::uint64_t end = at + len;
    std::uint64_t q = at + 10;
    if (q + 2ull * contours + 2 > end) return "contour ends past the glyph";
    std::int64_t last = -1;
    for (int c = 0; c < contours; ++c) {
        const std::int64_t e = f.u16(q + 2ull * c);
        if (e <= last && c > 0) return "contour ends out of order";
        last = e;
    }
    const std::uint64_t points = contours ? static_cast<std::uint64_t>(last + 1) : 0;
    q += 2ull * contours;
    q += 2 + f.u16(q);  // instructions
    if (q > end) return "instructions past the glyph";
    std::uint64_t xBytes = 0, yBytes = 0;
    for (std::uint64_t i = 0; i < points;) {
        if (q >= end) return "flags past the glyph";
        const unsigned flag = f.p[q++];
        std::uint64_t repeat = 1;
        if (flag & 8) {
            if (q >= end) return "flags past the glyph";
            repeat += f.p[q++];
        }
        if (i + repeat > points) return "flags for more points than the glyph has";
        xBytes += repeat * ((flag & 2) ? 1 : (flag & 16) ? 0 : 2);
        yBytes += repeat * ((flag & 4) ? 1 : (flag & 32) ? 0 : 2);
        i += repeat;
    }
    if (q + xBytes + yBytes > end) return "coordinates past the glyph";
    return std::nullopt;
}

using Tables = std::map<std::uint32_t, Table>;

// The tables of the file's face (the first face of a collection) by tag, each inside the file.
std::optional<std::string> readTableDirectory(const Bytes& f, std::uint32_t& version,
                                              Tables& tables) {
    std::uint64_t face = 0;
    if (f.u32(0) == tag("ttcf")) {
        const std::uint32_t faces = f.u32(8);
        if (faces == 0 || !f.has(12, 4ull * faces))
            return "a collection whose face list is cut off";
        face = f.u32(12);
    }
    version = f.u32(face);
    if (version != 0x00010000 && version != tag("true") && version != tag("OTTO"))
        return "not a TrueType or OpenType face";
    const std::uint32_t count = f.u16(face + 4);
    if (count == 0 || !f.has(face + 12, 16ull * count)) return "a table directory past the file";
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t r = face + 12 + 16ull * i;
        const Table t{f.u32(r + 8), f.u32(r + 12)};
        if (!f.has(t.at, t.len)) return "a table that lies past the end of the file";
        tables[f.u32(r)] = t;
    }
    return std::nullopt;
}

// The table named `name` when the face has it and it is at least `least` bytes long.
const Table* findTable(const Tables& tables, const char (&name)[5], std::uint64_t least) {
    const auto it = tables.find(tag(name));
    return it != tables.end() && it->second.len >= least ? &it->second : nullptr;
}

// What the later checks read from head and maxp.
struct FaceSize {
    std::int32_t box[4];  // the font's box: x min, y min, x max, y max
    std::uint32_t glyphs;
};

// The em, line height, font box and glyph count, and horizontal metrics for every glyph.
std::optional<std::string> checkMetrics(const Bytes& f, const Table& head, const Table& maxp,
                                        const Table& hhea, const Table& hmtx, FaceSize& size) {
    const std::int32_t em = static_cast<std::int32_t>(f.u16(head.at + 18));
    if (em < 16 || em > 16384) return "units per em out of range";
    // The rasteriser scales by the line's height: one far from the em would make glyphs of
    // any size at all, and boxes far outside it make huge glyph images.
    const std::int32_t ascent = f.i16(hhea.at + 4), descent = f.i16(hhea.at + 6);
    if (ascent <= 0 || descent > 0 || ascent - descent < em / 4 || ascent - descent > 4 * em)
        return "a line height out of proportion to the em";
    for (int i = 0; i < 4; ++i) size.box[i] = f.i16(head.at + 36 + 2 * i);
    for (std::int32_t v : size.box)
        if (v < -8 * em || v > 8 * em) return "a font box out of proportion to the em";
    if (size.box[0] > size.box[2] || size.box[1] > size.box[3])
        return "a font box that is inside out";
    size.glyphs = f.u16(maxp.at + 4);
    if (size.glyphs == 0) return "no glyphs";
    const std::uint32_t glyphs = size.glyphs;
    const std::uint32_t metrics = f.u16(hhea.at + 34);
    if (metrics == 0 || metrics > glyphs || hmtx.len < 4ull * metrics + 2ull * (glyphs - metrics))
        return "horizontal metrics that do not cover the glyphs";
    return std::nullopt;
}

// A format 4 character map (segments of 16-bit codes) at `off` in the cmap table.
std::optional<std::string> checkSegmentMap(const Bytes& f, const Table& cmap, std::uint64_t off,
                                           std::uint64_t glyphs) {
    const std::uint64_t st = cmap.at + off;
    const std::uint64_t len = f.u16(st + 2);
    const std::uint64_t seg2 = f.u16(st + 6);
    if (off + len > cmap.len || seg2 % 2 || 16 + 4 * seg2 > len)
        return "a format 4 character map past its table";
    // The rasteriser's binary search trusts the header's search fields.
    const std::uint64_t segments = seg2 / 2;
    std::uint64_t search = 2;
    int selector = 0;
    while (search * 2 <= seg2) search *= 2, ++selector;
    if (segments == 0 || f.u16(st + 8) != search || f.u16(st + 10) != std::uint32_t(selector) ||
        f.u16(st + 12) != seg2 - search)
        return "a format 4 character map with a wrong search header";
    const std::uint64_t ends = st + 14, starts = ends + seg2 + 2, deltas = starts + seg2,
                        ranges = deltas + seg2;
    for (std::uint64_t s = 0; s < seg2; s += 2) {
        const std::uint32_t first = f.u16(starts + s), lastCode = f.u16(ends + s);
        const std::uint32_t range = f.u16(ranges + s), delta = f.u16(deltas + s);
        if (first > lastCode) return "a character map segment that ends before it starts";
        if (range && ranges + s + range + 2ull * (lastCode - first) + 2 > st + len)
            return "a character map segment that points past its table";
        // Every glyph it maps to must be one of the font's (the metrics are read by it).
        for (std::uint32_t c = first; c <= lastCode && c != 0xFFFF; ++c) {
            std::uint32_t glyph = range ? f.u16(ranges + s + range + 2ull * (c - first)) : c;
            if (glyph != 0 || !range) glyph = (glyph + delta) & 0xFFFF;
            if (glyph >= glyphs) return "a character mapped to a glyph the font lacks";
        }
    }
    return std::nullopt;
}

// A format 12 or 13 character map (groups of 32-bit codes) at `off` in the cmap table.
std::optional<std::string> checkGroupMap(const Bytes& f, const Table& cmap, std::uint64_t off,
                                         std::uint32_t format, std::uint64_t glyphs) {
    const std::uint64_t st = cmap.at + off;
    const std::uint64_t len = f.u32(st + 4);
    const std::uint64_t groups = f.u32(st + 12);
    if (off + len > cmap.len || 16 + 12 * groups > len)
        return "a format 12 character map past its table";
    for (std::uint64_t g = 0; g < groups; ++g) {
        const std::uint64_t at = st + 16 + 12 * g;
        const std::uint64_t from = f.u32(at), to = f.u32(at + 4), glyph = f.u32(at + 8);
        if (from > to || glyph + (format == 12 ? to - from : 0) >= glyphs)
            return "a character mapped to a glyph the font lacks";
    }
    return std::nullopt;
}

// A format 0 (a byte per code) or 6 (a run of codes) character map at `off` in the cmap table.
std::optional<std::string> checkArrayMap(const Bytes& f, const Table& cmap, std::uint64_t off,
                                         std::uint32_t format, std::uint64_t glyphs) {
    const std::uint64_t st = cmap.at + off;
    const std::uint64_t len = f.u16(st + 2);
    if (off + len > cmap.len) return "a character map past its table";
    const std::uint64_t count = format == 0 ? 256 : f.u16(st + 8);
    if ((format == 0 ? 6 + count : 10 + 2 * count) > len) return "a character map past its table";
    for (std::uint64_t i = 0; i < count; ++i)
        if ((format == 0 ? f.p[st + 6 + i] : f.u16(st + 10 + 2 * i)) >= glyphs)
            return "a character mapped to a glyph the font lacks";
    return std::nullopt;
}

// The character map: every subtable, and for the usual formats their arrays, inside it.
std::optional<std::string> checkCharacterMaps(const Bytes& f, const Table& cmap,
                                              std::uint64_t glyphs) {
    const std::uint32_t subtables = f.u16(cmap.at + 2);
    if (cmap.len < 4 + 8ull * subtables) return "a character map directory past its table";
    for (std::uint32_t i = 0; i < subtables; ++i) {
        const std::uint64_t off = f.u32(cmap.at + 4 + 8ull * i + 4);
        if (off + 4 > cmap.len) return "a character map past its table";
        const std::uint32_t format = f.u16(cmap.at + off);
        std::optional<std::string> why;
        if (format == 4)
            why = checkSegmentMap(f, cmap, off, glyphs);
        else if (format == 12 || format == 13)
            why = checkGroupMap(f, cmap, off, format, glyphs);
        else if (format == 0 || format == 6)
            why = checkArrayMap(f, cmap, off, format, glyphs);
        if (why) return why;
    }
    return std::nullopt;
}

// The glyphs each composite glyph is made of, by glyph; empty for the others.
using GlyphParts = std::vector<std::vector<std::uint32_t>>;

// A composite glyph's parts, each a real glyph, inside the glyph's bytes.
std::optional<std::string> readCompositeParts(const Bytes& f, std::uint64_t at, std::uint64_t len,
                                              std::uint32_t glyphs,
                                              std::vector<std::uint32_t>& parts) {
    std::uint64_t q = at + 10;
    for (unsigned flags = 0x20, n = 0; flags & 0x20; ++n) {
        if (n > 256 || q + 4 > at + len) return "parts past it";
        flags = f.u16(q);
        const std::uint32_t part = f.u16(q + 2);
        if (part >= glyphs) return "a part that is no glyph";
        parts.push_back(part);
        q += 4 + ((flags & 1) ? 4 : 2) +
             ((flags & 8)      ? 2
              : (flags & 0x40) ? 4
              : (flags & 0x80) ? 8
                               : 0);
    }
    if (q > at + len) return "parts past it";
    return std::nullopt;
}

// One glyph's outline of `len` bytes at `at`: its box, and its contours or its parts.
std::optional<std::string> checkGlyph(const Bytes& f, std::uint32_t g, std::uint64_t at,
                                      std::uint64_t len, const FaceSize& size, GlyphParts& parts) {
    if (len < 10) return "a glyph shorter than its header";
    const std::int32_t contours = f.i16(at);
    const std::int32_t x0 = f.i16(at + 2), y0 = f.i16(at + 4), x1 = f.i16(at + 6),
                       y1 = f.i16(at + 8);
    if (x0 > x1 || y0 > y1) return "a glyph whose box is inside out";
    const std::int32_t* box = size.box;
    if (x0 < box[0] || y0 < box[1] || x1 > box[2] || y1 > box[3])
        return "glyph " + std::to_string(g) + ": a box outside the font's";
    std::optional<std::string> why = contours >= 0
                                         ? checkSimpleGlyph(f, at, len, contours)
                                         : readCompositeParts(f, at, len, size.glyphs, parts[g]);
    if (why) return "glyph " + std::to_string(g) + ": " + *why;
    return std::nullopt;
}

// The glyph index (loca) and every outline it points to inside the glyf table.
std::optional<std::string> checkOutlines(const Bytes& f, const Table& head, const Table& loca,
                                         const Table& glyf, const FaceSize& size,
                                         GlyphParts& parts) {
    const std::uint32_t glyphs = size.glyphs;
    const std::int32_t format = f.i16(head.at + 50);
    if (format != 0 && format != 1) return "an unknown glyph index format";
    const std::uint64_t entry = format ? 4 : 2;
    if (loca.len < entry * (glyphs + 1ull)) return "a glyph index shorter than the glyphs";
    const auto offsetOf = [&](std::uint32_t g) -> std::uint64_t {
        return format ? f.u32(loca.at + 4ull * g) : 2ull * f.u16(loca.at + 2ull * g);
    };
    parts.assign(glyphs, {});
    for (std::uint32_t g = 0; g < glyphs; ++g) {
        const std::uint64_t from = offsetOf(g), to = offsetOf(g + 1);
        if (from > to || to > glyf.len) return "a glyph outside its table";
        if (from == to) continue;  // an empty glyph (a space)
        if (auto why = checkGlyph(f, g, glyf.at + from, to - from, size, parts)) return why;
    }
    return std::nullopt;
}

// Parts of parts: the rasteriser follows them recursively, so no cycle and little depth.
std::optional<std::string> checkPartNesting(const GlyphParts& parts) {
    const std::uint32_t glyphs = static_cast<std::uint32_t>(parts.size());
    std::vector<int> depth(glyphs, -1);  // -1 unknown, -2 being walked
    constexpr int kMaxDepth = 8;
    std::vector<std::pair<std::uint32_t, std::size_t>> stack;
    for (std::uint32_t g = 0; g < glyphs; ++g) {
        if (depth[g] >= 0 || parts[g].empty()) continue;
        stack.assign(1, {g, 0});
        depth[g] = -2;
        while (!stack.empty()) {
            auto& [at, next] = stack.back();
            if (next < parts[at].size()) {
                const std::uint32_t p = parts[at][next++];
                if (depth[p] == -2)
                    return "glyph " + std::to_string(g) + ": parts that contain themselves";
                if (depth[p] == -1 && !parts[p].empty()) {
                    if (stack.size() > kMaxDepth)
                        return "glyph " + std::to_string(g) + ": parts nested too deep";
                    depth[p] = -2;
                    stack.push_back({p, 0});
                }
                continue;
            }
            int d = 0;
            for (std::uint32_t p : parts[at]) d = std::max(d, (depth[p] < 0 ? 0 : depth[p]) + 1);
            if (d > kMaxDepth) return "glyph " + std::to_string(g) + ": parts nested too deep";
            depth[at] = d;
            stack.pop_back();
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> fontProblem(const unsigned char* data, std::size_t size) {
    const Bytes f{data, size};
    if (!data || size < 12) return "too short to be a font";
    std::uint32_t version = 0;
    Tables tables;
    if (auto why = readTableDirectory(f, version, tables)) return why;
    const Table* head = findTable(tables, "head", 54);
    const Table* maxp = findTable(tables, "maxp", 6);
    const Table* hhea = findTable(tables, "hhea", 36);
    const Table* hmtx = findTable(tables, "hmtx", 0);
    const Table* cmap = findTable(tables, "cmap", 4);
    if (!head || !maxp || !hhea || !hmtx || !cmap) return "a required table is missing or short";
    FaceSize face{};
    if (auto why = checkMetrics(f, *head, *maxp, *hhea, *hmtx, face)) return why;
    if (auto why = checkCharacterMaps(f, *cmap, face.glyphs)) return why;

    if (version == tag("OTTO")) return std::nullopt;  // outlines in CFF: no glyf to check
    const Table* loca = findTable(tables, "loca", 0);
    const Table* glyf = findTable(tables, "glyf", 0);
    if (!loca || !glyf) return "no glyph outlines (loca, glyf)";
    GlyphParts parts;
    if (auto why = checkOutlines(f, *head, *loca, *glyf, face, parts)) return why;
    return checkPartNesting(parts);
}

}  // namespace engine
