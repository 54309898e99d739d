#include "engine/render/Gl.h"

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
}  // namespace engine::gl
