#include "platform/ui/ui_fonts.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/file_io.h"
#include "platform/core/log.h"
#include "platform/ui/font_check.h"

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

// The font file mapped read-only for one build. The face is a few megabytes of which a build reads
// only the tables and the glyphs it needs, so mapping costs the process just the pages touched,
// and they leave with the mapping; reading it (and ImGui's copy per size) held it all, twice over.
class FontFile {
  public:
    explicit FontFile(const std::filesystem::path& file) {
        // Without waiting, and only a regular file of a font's size (a pipe or a device is no
        // font).
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) return;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
            static_cast<std::uint64_t>(st.st_size) <= file_limits::kFont) {
            mtime_ = st.st_mtim.tv_sec * 1000000000ll + st.st_mtim.tv_nsec;
            void* p = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE,
                             fd, 0);
            if (p != MAP_FAILED) {
                data_ = p;
                size_ = static_cast<std::size_t>(st.st_size);
            }
        }
        ::close(fd);
    }
    ~FontFile() {
        if (data_) ::munmap(data_, size_);
    }
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;

    void* data() const { return data_; }
    int size() const { return static_cast<int>(size_); }
    bool empty() const { return data_ == nullptr; }
    long long mtime() const { return mtime_; }

  private:
    long long mtime_ = 0;
    void* data_ = nullptr;
    std::size_t size_ = 0;
};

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

namespace {

// Why the mapped face is unsafe to rasterise, or nullopt; checked once per file as it stands
// (the atlas is rebuilt with the same file whenever texts need new characters).
std::optional<std::string> checkedFont(const std::filesystem::path& file, const FontFile& data) {
    static std::mutex lock;
    static std::map<std::string, std::optional<std::string>> known;
    const std::string key =
        file.string() + "|" + std::to_string(data.size()) + "|" + std::to_string(data.mtime());
    std::lock_guard<std::mutex> hold(lock);
    const auto it = known.find(key);
    if (it != known.end()) return it->second;
    return known[key] = fontProblem(static_cast<const unsigned char*>(data.data()),
                                    static_cast<std::size_t>(data.size()));
}

// Fills `atlas` with the face at each held size for the `wanted` characters and builds it; false
// when the font file cannot be read, and ImGui's own (ASCII) font stands in. The same inputs give
// the same atlas, pixel for pixel, which lets its pixels be made again instead of kept.
bool buildAtlas(ImFontAtlas& atlas, const std::filesystem::path& file,
                const std::bitset<0x10000>& wanted, std::string* why = nullptr) {
    atlas.Clear();
    atlas.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;  // a power of two would waste up to half

    ImFontGlyphRangesBuilder builder;
    for (std::size_t c = 0; c < wanted.size(); ++c)
        if (wanted[c]) builder.AddChar(static_cast<ImWchar>(c));
    ImVector<ImWchar> ranges;
    builder.BuildRanges(&ranges);

    const FontFile data(file);
    std::optional<std::string> problem;
    if (data.empty()) {
        problem = "cannot be read (missing, not a regular file, or over " +
                  std::to_string(file_limits::kFont) + " bytes)";
    } else {
        problem = checkedFont(file, data);
    }
    if (!problem) {
        for (float size : UiFonts::kSizes) {
            ImFontConfig cfg;
            cfg.FontData = data.data();
            cfg.FontDataSize = data.size();
            // Marked as the atlas's so that ImGui takes the mapping as it is instead of copying
            // it; handed back below before anything could free it.
            cfg.FontDataOwnedByAtlas = true;
            cfg.SizePixels = size;
            cfg.GlyphRanges = ranges.Data;
            cfg.OversampleH =
                1;  // the atlas is drawn at about its own size; oversampling costs memory
            cfg.OversampleV = 1;
            cfg.PixelSnapH = true;
            std::snprintf(cfg.Name, sizeof cfg.Name, "wqy-microhei %g", static_cast<double>(size));
            atlas.AddFont(&cfg);
        }
        for (ImFontConfig& cfg : atlas.ConfigData) cfg.FontDataOwnedByAtlas = false;
    }
    const bool read = !problem && atlas.Build();
    if (why) *why = problem ? *problem : "cannot be built";
    if (!read) {
        atlas.Clear();
        atlas.AddFontDefault();
        atlas.Build();
    }
    atlas.ClearInputData();
    return read;
}

// The built atlas's pixels as RGBA (white, the glyphs' coverage as alpha, as ImGui's own
// RGBA32 has them), made straight from its one-byte coverage; the atlas lets go of its own copy.
std::vector<std::uint8_t> takePixels(ImFontAtlas& atlas, int& w, int& h) {
    unsigned char* alpha = nullptr;
    atlas.GetTexDataAsAlpha8(&alpha, &w, &h);
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    std::vector<std::uint8_t> rgba(n * 4, 255);
    for (std::size_t i = 0; i < n; ++i) rgba[i * 4 + 3] = alpha[i];
    atlas.ClearTexData();
    return rgba;
}

}  // namespace

bool UiFonts::update() {
    if (!dirty_) return false;
    dirty_ = false;
    const ImTextureID id = atlas_->TexID;
    std::string why;
    if (!buildAtlas(*atlas_, file_, wanted_, &why) && !reported_) {
        log::reportError("UI font " + file_.string() + ": " + why +
                         "; the built-in font stands in and texts show ASCII only");
        reported_ = true;
    }

    built_.reset();
    if (!atlas_->Fonts.empty())
        for (const ImFontGlyph& g : atlas_->Fonts[0]->Glyphs)
            if (g.Codepoint < built_.size()) built_[g.Codepoint] = true;

    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba = takePixels(*atlas_, w, h);
    atlas_->SetTexID(id);
    // Once the GPU has the atlas its pixels are let go; a new upload (another window) builds them
    // again from the same characters rather than every run keeping megabytes for it.
    texture_ = Texture::remakeable("ui font atlas", w, h, std::move(rgba),
                                   [file = file_, wanted = wanted_] {
                                       ImFontAtlas again;
                                       buildAtlas(again, file, wanted);
                                       int aw = 0, ah = 0;
                                       return takePixels(again, aw, ah);
                                   });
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
