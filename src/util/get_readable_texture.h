// A CPU-readable copy of a texture. In a window the copy goes through the GPU, as a texture
// drawn there must be read back (a temporary render target, a blit, a read of its pixels); without
// one (headless) it is made from the texture's CPU pixels, with the same result.
#pragma once

#include "platform/render/texture.h"

namespace engine {
class GlTextures;
}

class GetReadableTexture {
  public:
    // A new texture of the same size holding the same pixels; null for a null texture. `gpu` is
    // the window's texture cache (its GL context current), or null for the CPU copy.
    static engine::TextureRef GetTexture(const engine::TextureRef& texture,
                                         engine::GlTextures* gpu = nullptr);

    // The GPU route alone; null when the driver refuses the render target.
    static engine::TextureRef readBack(const engine::TextureRef& texture, engine::GlTextures& gpu);
};
