// GLSL sources of the renderer (GLSL 3.30 core). The renderer puts the #version line (and, for
// variants, #defines) in front of each.
#pragma once

namespace engine::shaders {

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kBlobVertex;
extern const char* const kBlobFragment;

}  // namespace engine::shaders
