// A font file checked before the rasteriser sees it: the rasteriser trusts every offset and
// count in the file, so a damaged face would read out of bounds or recurse for good. Checks the
// table directory (of the first face of a collection), that every table lies inside the file, the
// tables the rasteriser reads (head, maxp, hhea, hmtx, cmap, loca, glyf), that every glyph
// outline lies inside its table, and that composite glyphs name real glyphs without cycles.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace engine {

// Why the face at the start of `data` (a TrueType/OpenType file or collection) is not safe to
// rasterise, or nullopt when it is.
std::optional<std::string> fontProblem(const unsigned char* data, std::size_t size);

}  // namespace engine
