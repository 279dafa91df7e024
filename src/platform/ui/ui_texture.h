// The pictures that UI images show are the renderer's textures (CPU pixels, uploaded by the
// window's texture cache when drawn); scene data names them by asset path.
#pragma once

#include "platform/render/texture.h"

namespace engine {

using UiTextureRef = TextureRef;

}  // namespace engine
