// OpenGL 3.3 core entry points. Mesa's and every desktop Linux libGL export the core functions
// directly, so no loader is needed (the ImGui backend carries its own).
//
// The browser build draws with WebGL 2 (OpenGL ES 3.0) instead. The renderer stays one; the few
// places where the two differ read the named switches below.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>

namespace engine::gl {
// The first line of every shader (ES needs its float precisions stated).
inline constexpr const char* kShaderVersion =
    "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n";
// ES 3.0 cannot draw with a base vertex: its index buffer holds absolute indices instead.
inline constexpr bool kBaseVertexDraws = false;
}  // namespace engine::gl

// ES 3.0 selects draw buffers only as a list.
inline void glDrawBuffer(GLenum buffer) { glDrawBuffers(1, &buffer); }
// Only ever called with a base vertex of 0 here (see kBaseVertexDraws).
inline void glDrawElementsBaseVertex(GLenum mode, GLsizei count, GLenum type, const void* indices,
                                     GLint) {
    glDrawElements(mode, count, type, indices);
}
#else
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>

namespace engine::gl {
inline constexpr const char* kShaderVersion = "#version 330 core\n";
inline constexpr bool kBaseVertexDraws = true;
}  // namespace engine::gl
#endif
