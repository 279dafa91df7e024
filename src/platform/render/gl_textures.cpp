#include "platform/render/gl_textures.h"

#include "platform/render/gl.h"

namespace engine {

GlTextures::GlTextures(bool mipmaps) : mipmaps_(mipmaps) {
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    const std::uint8_t px[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GlTextures::~GlTextures() {
    for (auto& [id, e] : entries_) glDeleteTextures(1, &e.name);
    glDeleteTextures(1, &white_);
}

unsigned GlTextures::glName(const TextureRef& texture, bool mipmapped) {
    if (!texture) return 0;
    auto [it, added] = entries_.try_emplace(texture->id());
    Entry& e = it->second;
    if (added) {
        e.texture = texture;
        glGenTextures(1, &e.name);
    }
    e.mipmapped = e.mipmapped || (mipmapped && mipmaps_);
    if (e.version != texture->version()) {
        upload(*texture, e);
        e.version = texture->version();
        e.hasMipmaps = e.mipmapped;
    } else if (e.mipmapped && !e.hasMipmaps) {
        // Uploaded for the UI first: the levels are made from the GL copy, no pixels needed.
        glBindTexture(GL_TEXTURE_2D, e.name);
        makeMipmaps();
        e.hasMipmaps = true;
        ++uploads_;
    }
    return e.name;
}

void* GlTextures::imguiId(const TextureRef& texture) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(glName(texture)));
}

void GlTextures::makeMipmaps() {
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
}

void GlTextures::upload(const Texture& t, const Entry& e) {
    ++uploads_;
    glBindTexture(GL_TEXTURE_2D, e.name);
    // Plain RGBA8, not sRGB: ImGui samples these too and expects the stored values; the scene
    // shader decodes to linear itself.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (t.width() == 0 || t.height() == 0) return;        // an empty crop: nothing to show
    const std::span<const std::uint8_t> px = t.pixels();  // first: it may settle the size
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 px.data());
    const GLint wrap = t.repeat() ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (e.mipmapped)
        makeMipmaps();
    else
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // The GPU now has the picture; an image file's pixels are read again only if asked for.
    t.releasePixels();
}

void GlTextures::collect() {
    // Expired entries are rare; a sweep every couple of seconds keeps the frame cost flat.
    if (--collectCountdown_ > 0) return;
    collectCountdown_ = 120;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.texture.expired()) {
            glDeleteTextures(1, &it->second.name);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
