// The UI's font atlas: one CJK-capable face (WenQuanYi Micro Hei) at two pixel sizes, holding
// ASCII, Latin-1 and exactly the other characters that texts need, since the full Chinese range
// would cost tens of megabytes. Texts ask for their characters; a request for new ones rebuilds the
// atlas before the next draw. Needs no ImGui context, so it works in tests.
#pragma once

#include <imgui.h>

#include <bitset>
#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/render/texture.h"

namespace engine {

inline constexpr const char* kDefaultUiFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

class UiFonts {
  public:
    // Pixel sizes the atlas holds; other sizes scale the nearest.
    static constexpr float kSizes[] = {24.0f, 56.0f};

    explicit UiFonts(std::filesystem::path file = kDefaultUiFont);
    ~UiFonts();
    UiFonts(const UiFonts&) = delete;
    UiFonts& operator=(const UiFonts&) = delete;

    // Asks for the characters of a UTF-8 text; true when one of them is not in the atlas yet.
    // Characters beyond U+FFFF (emoji) are not drawn and not asked for.
    bool require(std::string_view utf8);
    // Whether the built atlas holds the character.
    bool has(char32_t c) const { return c < built_.size() && built_[c]; }
    // Rebuilds the atlas when characters were asked for since the last build; true when it did.
    // A font file that cannot be read is reported once and ImGui's own (ASCII) font stands in.
    bool update();

    // The face for drawing at `pixelSize`: the smallest held size that is at least about that
    // big, else the biggest. Null before the first update().
    ImFont* font(float pixelSize) const;
    // The atlas's pixels, for the renderer to upload; each rebuild makes a new texture. Its CPU
    // pixels may be released once uploaded (they are remade on demand). Null before the first
    // update().
    const TextureRef& texture() const { return texture_; }
    // Must be set to the id the texture is drawn with before texts are drawn with these fonts.
    void setTextureId(ImTextureID id) { atlas_->SetTexID(id); }

  private:
    std::filesystem::path file_;
    std::unique_ptr<ImFontAtlas> atlas_;
    std::bitset<0x10000> wanted_;
    std::bitset<0x10000> built_;
    bool dirty_ = true;
    bool reported_ = false;
    TextureRef texture_;
};

}  // namespace engine
