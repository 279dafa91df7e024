// The GPU copies of textures, made when something first draws a texture and refreshed when its
// pixels change. Owned by the window (it needs the GL context); the renderer and the UI's ImGui
// images both use it. Main thread, with the window's context current.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "platform/render/texture.h"

namespace engine {

class GlTextures {
  public:
    // `mipmaps` false: the scene's textures are sampled from their full size only. On a software
    // renderer working out each pixel's level costs about a quarter of a match frame, and the
    // scene's textures (wood, cloth, walls) alias little without the smaller levels.
    explicit GlTextures(bool mipmaps = true);
    ~GlTextures();
    GlTextures(const GlTextures&) = delete;
    GlTextures& operator=(const GlTextures&) = delete;

    // The GL texture name holding `texture`'s pixels (uploaded now if new or changed); 0 for null.
    // Mipmaps (a third more memory) are made only once something asks for them, and only when they
    // are allowed: the 3D scene shrinks its textures with distance, the UI draws its images at
    // about their own size.
    unsigned glName(const TextureRef& texture, bool mipmapped = false);
    // The same, as ImGui::Image wants it.
    void* imguiId(const TextureRef& texture);
    // A 1x1 white texture for untextured materials.
    unsigned white() const { return white_; }
    // Frees the GPU copies of textures that no longer exist; cheap, call once a frame.
    void collect();
    std::size_t size() const { return entries_.size(); }
    // How many uploads there have been: new pixels under a name already drawn change the picture.
    std::uint64_t uploads() const { return uploads_; }
    bool mipmaps() const { return mipmaps_; }

  private:
    struct Entry {
        std::weak_ptr<Texture> texture;
        unsigned name = 0;
        std::uint64_t version = 0;
        bool mipmapped = false;   // asked for
        bool hasMipmaps = false;  // made
    };
    void upload(const Texture& texture, const Entry& entry);
    // Of the bound texture.
    static void makeMipmaps();
    std::unordered_map<std::uint64_t, Entry> entries_;
    unsigned white_ = 0;
    bool mipmaps_ = true;
    int collectCountdown_ = 0;
    std::uint64_t uploads_ = 0;
};

}  // namespace engine
