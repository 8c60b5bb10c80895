// The OpenGL 2.1 compatibility interface the Direct3D layer draws with (Mesa exports every entry point).
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
