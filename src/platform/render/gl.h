// OpenGL 3.3 core entry points. Mesa's and every desktop Linux libGL export the core functions
// directly, so no loader is needed (the ImGui backend carries its own).
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
