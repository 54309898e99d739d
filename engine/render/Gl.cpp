#include "engine/render/Gl.h"
#include "engine/core/ProcessState.h"

#include "engine/render/GraphicsContext.h"

namespace engine::gl {
namespace {
uint32_t g_generation = 0;
}
uint32_t ContextGeneration() {
    return g_generation;
}
void BeginNewContext() {
    ++g_generation;
}
bool Alive(uint32_t generation) {
    return generation != 0 && generation == g_generation && GraphicsContext::available();
}
// A lost context (phones and browsers drop it in the background): every GPU object made
// before is stale from now on and is made again where it is next used.
LL_GL_RESOURCE(GlObjects, [] { BeginNewContext(); });
}  // namespace engine::gl
