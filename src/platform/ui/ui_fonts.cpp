#include "platform/ui/ui_fonts.h"

#include <cstdio>
#include <fstream>
#include <vector>

#include "platform/core/log.h"

namespace engine {

namespace {

// Next code point of a UTF-8 text; malformed bytes read as U+FFFD and advance by one.
char32_t nextCodePoint(std::string_view s, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t extra = b < 0x80           ? 0
                              : (b >> 5) == 0x6  ? 1
                              : (b >> 4) == 0xE  ? 2
                              : (b >> 3) == 0x1E ? 3
                                                 : 9;
    if (extra == 0) {
        ++i;
        return b;
    }
    if (extra == 9 || i + extra >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t c = b & (0x3F >> extra);
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto cont = static_cast<unsigned char>(s[i + k]);
        if ((cont & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (cont & 0x3F);
    }
    i += extra + 1;
    return c;
}

std::vector<char> readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return {};
    std::vector<char> data(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    if (!in.read(data.data(), static_cast<std::streamsize>(data.size()))) return {};
    return data;
}

}  // namespace

UiFonts::UiFonts(std::filesystem::path file)
    : file_(std::move(file)), atlas_(std::make_unique<ImFontAtlas>()) {
    for (char32_t c = 0x20; c <= 0xFF; ++c)
        if (c < 0x7F || c >= 0xA0) wanted_[c] = true;
    wanted_[0xFFFD] = true;  // shown for malformed text
}

UiFonts::~UiFonts() = default;

bool UiFonts::require(std::string_view utf8) {
    bool missing = false;
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t c = nextCodePoint(utf8, i);
        if (c >= wanted_.size() || c < 0x20) continue;  // line breaks are layout, not glyphs
        if (!built_[c]) missing = true;
        if (!wanted_[c]) {
            wanted_[c] = true;
            dirty_ = true;
        }
    }
    return missing;
}

bool UiFonts::update() {
    if (!dirty_) return false;
    dirty_ = false;
    const ImTextureID id = atlas_->TexID;
    atlas_->Clear();
    atlas_->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;  // a power of two would waste up to half

    ImFontGlyphRangesBuilder builder;
    for (std::size_t c = 0; c < wanted_.size(); ++c)
        if (wanted_[c]) builder.AddChar(static_cast<ImWchar>(c));
    ImVector<ImWchar> ranges;
    builder.BuildRanges(&ranges);

    // The file is read for the build only: the glyphs live in the atlas afterwards.
    std::vector<char> data = readFile(file_);
    if (!data.empty()) {
        for (float size : kSizes) {
            ImFontConfig cfg;
            cfg.FontDataOwnedByAtlas = false;
            cfg.OversampleH =
                1;  // the atlas is drawn at about its own size; oversampling costs memory
            cfg.OversampleV = 1;
            cfg.PixelSnapH = true;
            std::snprintf(cfg.Name, sizeof cfg.Name, "wqy-microhei %g", static_cast<double>(size));
            atlas_->AddFontFromMemoryTTF(data.data(), static_cast<int>(data.size()), size, &cfg,
                                         ranges.Data);
        }
    }
    bool built = !data.empty() && atlas_->Build();
    if (!built) {
        if (!reported_)
            log::reportError("UI font " + file_.string() +
                             " cannot be read; texts show ASCII only");
        reported_ = true;
        atlas_->Clear();
        atlas_->AddFontDefault();
        built = atlas_->Build();
    }
    atlas_->ClearInputData();

    built_.reset();
    if (built && !atlas_->Fonts.empty())
        for (const ImFontGlyph& g : atlas_->Fonts[0]->Glyphs)
            if (g.Codepoint < built_.size()) built_[g.Codepoint] = true;

    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    atlas_->GetTexDataAsRGBA32(&pixels, &w, &h);
    std::vector<std::uint8_t> rgba(
        pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    atlas_->ClearTexData();
    atlas_->SetTexID(id);
    if (texture_ && texture_->width() == w && texture_->height() == h)
        texture_->setPixels(std::move(rgba));
    else
        texture_ = std::make_shared<Texture>("ui font atlas", w, h, std::move(rgba));
    texture_->setRepeat(false);
    return true;
}

ImFont* UiFonts::font(float pixelSize) const {
    if (atlas_->Fonts.empty()) return nullptr;
    ImFont* best = atlas_->Fonts.back();
    for (ImFont* f : atlas_->Fonts)
        if (f->FontSize >= pixelSize * 0.8f) return f;
    return best;
}

}  // namespace engine
