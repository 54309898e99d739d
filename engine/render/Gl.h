#pragma once
// OpenGL entry points (libepoxy loads them; no init call needed; in the browser, WebGL 2
// through Emscripten's GLES 3 headers) and small helpers shared by the renderer's files. Only
// files that draw include this.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
#include <cstdint>

namespace engine::gl {

// Bumped every time a new GL context is made. GPU objects remember the generation they were
// made in: objects of an older context are gone with it and are made again, never deleted.
uint32_t ContextGeneration();
void BeginNewContext();
// True when a GL object made in `generation` still lives in the current context.
bool Alive(uint32_t generation);

}  // namespace engine::gl
