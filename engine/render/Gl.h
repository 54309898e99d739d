#pragma once
// OpenGL entry points (libepoxy loads them; no init call needed) and small helpers shared by
// the renderer's files. Only files that draw include this.
#include <epoxy/gl.h>
#include <cstdint>

namespace engine::gl {

// Bumped every time a new GL context is made. GPU objects remember the generation they were
// made in: objects of an older context are gone with it and are made again, never deleted.
uint32_t ContextGeneration();
void BeginNewContext();
// True when a GL object made in `generation` still lives in the current context.
bool Alive(uint32_t generation);

}  // namespace engine::gl
