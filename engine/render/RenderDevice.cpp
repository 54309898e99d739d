/*
 * Turns draw lists, single meshes and full-screen copies into instanced GL draws. Each draw binds
 * its mesh, has Prepare set up program, uniforms, textures and fixed state, then points the
 * instance attributes at a buffer and issues the call. Cached values decide what Prepare may skip:
 * a pass serial for camera and lighting, a version for shader globals, a key for materials, and
 * the last value set for each GL state. That cache holds while nobody else touches GL, so foreign
 * GL code must be followed by ResetState. BeginPass comes before the draws that rely on its camera
 * and lighting.
 */
#include "engine/render/RenderDevice.h"

#include <glm/gtc/type_ptr.hpp>
#include "engine/core/Time.h"
#include "engine/render/Gl.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderGlobals.h"
#include "engine/render/Texture.h"

namespace engine {

RenderDevice& RenderDevice::Get() {
    static RenderDevice device;
    return device;
}

void RenderDevice::ResetState() {
    // These values match no real program or state, so the next Prepare sets them all again.
    program_ = ~0u;
    texturesBoundBy_ = nullptr;
    blend_ = cull_ = zWrite_ = zTest_ = -1;
    // Programs keep their uniforms across foreign GL code, but not which material they hold
    // once textures may have been rebound.
    ++passSerial_;
}

void RenderDevice::BeginPass(const CameraView& view, const LightingState& lighting) {
    view_ = view;
    lighting_ = lighting;
    // The new serial differs from the one stored in a program, so each program uploads camera,
    // light and fog again when it is first used in this pass.
    ++passSerial_;
    texturesBoundBy_ = nullptr;
    glFrontFace(GL_CW);  // clockwise front faces, as the meshes are wound
}

unsigned RenderDevice::Buffer(unsigned& id, uint32_t& generation) {
    // A buffer name belongs to the context generation it was made in. When that one is no longer
    // alive, a new name is generated and stamped with the current generation.
    if (!gl::Alive(generation)) {
        glGenBuffers(1, &id);
        generation = gl::ContextGeneration();
    }
    return id;
}

void RenderDevice::ApplyState(const ShaderInfo& s) {
    const int blend = static_cast<int>(s.blend);
    if (blend != blend_) {
        if (s.blend == BlendMode::Off) {
            glDisable(GL_BLEND);
        } else {
            glEnable(GL_BLEND);
            // Colour blends by source alpha while the alpha channel adds up coverage: 0.5 over 0.5
            // gives 0.5 + 0.5 * 0.5 = 0.75, where one shared pair of factors would give 0.5. Modes
            // other than Off and Alpha are additive.
            if (s.blend == BlendMode::Alpha)
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            else
                glBlendFunc(GL_ONE, GL_ONE);
        }
        blend_ = blend;
    }
    const int cull = static_cast<int>(s.cull);
    if (cull != cull_) {
        if (s.cull == CullMode::Off) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(s.cull == CullMode::Back ? GL_BACK : GL_FRONT);
        }
        cull_ = cull;
    }
    if (int z = s.zWrite ? 1 : 0; z != zWrite_) {
        glDepthMask(z ? GL_TRUE : GL_FALSE);
        zWrite_ = z;
    }
    if (int z = s.zTest ? 1 : 0; z != zTest_) {
        if (z) {
            glEnable(GL_DEPTH_TEST);
            // Equal depth passes, so geometry drawn a second time at the same depth still shows.
            glDepthFunc(GL_LEQUAL);
        } else {
            // With the depth test disabled GL writes no depth either, whatever the depth mask
            // says.
            glDisable(GL_DEPTH_TEST);
        }
        zTest_ = z;
    }
}

namespace {
void SetVec3(const ShaderProgram& p, const char* name, const Vec3& v) {
    // A negative location means the linked program has no such active uniform, so shaders may
    // leave out what they do not need.
    if (int l = p.Location(name); l >= 0) glUniform3f(l, v.x, v.y, v.z);
}
void SetVec4(const ShaderProgram& p, const char* name, const Vec4& v) {
    if (int l = p.Location(name); l >= 0) glUniform4f(l, v.x, v.y, v.z, v.w);
}
}  // namespace

void RenderDevice::UploadPassUniforms(ShaderProgram& p) {
    if (int l = p.Location("uViewProj"); l >= 0)
        glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(view_.viewProjection));
    SetVec3(p, "uCameraPos", view_.position);
    const float t = Time::time;
    // At t = 10 the shader gets 0.5, 10, 20 and 30.
    SetVec4(p, "uTime", {t / 20.f, t, t * 2.f, t * 3.f});
    const Color& f = lighting_.fogColor;
    SetVec4(p, "uFogColor", {f.r, f.g, f.b, f.a});
    SetVec4(p, "uFogParams", {lighting_.fogStart, lighting_.fogEnd, lighting_.fog ? 1.f : 0.f, 0.f});
    SetVec3(p, "uLightDir", lighting_.towardsLight);
    SetVec3(p, "uLightColor", lighting_.lightColor);
    SetVec3(p, "uAmbientSky", lighting_.ambientSky);
    SetVec3(p, "uAmbientGround", lighting_.ambientGround);
    p.frameSerial = passSerial_;
    // Zero matches no keyed material, so the next keyed draw with this program uploads its
    // material values again.
    p.lastMaterialKey = 0;
}

void RenderDevice::UploadGlobals(ShaderProgram& p) {
    for (const auto& u : p.uniforms()) {
        // Names starting with "_" are left to materials and those starting with "u" to the pass,
        // so a global needs another first letter to get through. Below, the first store that has
        // the name wins; a uniform found in none keeps its previous value.
        if (u.name.empty() || u.name[0] == '_' || u.name[0] == 'u') continue;
        if (auto it = ShaderGlobals::floats().find(u.name); it != ShaderGlobals::floats().end())
            glUniform1f(u.location, it->second);
        else if (auto i2 = ShaderGlobals::ints().find(u.name); i2 != ShaderGlobals::ints().end())
            u.type == GL_FLOAT ? glUniform1f(u.location, static_cast<float>(i2->second))
                               : glUniform1i(u.location, i2->second);
        else if (auto i3 = ShaderGlobals::vectors().find(u.name); i3 != ShaderGlobals::vectors().end())
            glUniform4fv(u.location, 1, glm::value_ptr(i3->second));
        else if (auto i4 = ShaderGlobals::vectorArrays().find(u.name);
                 i4 != ShaderGlobals::vectorArrays().end()) {
            // A uniform array of 8 fed from 5 values gets 5, and its other elements keep what they
            // held. The check on n also keeps an empty array from being indexed.
            const GLsizei n =
                static_cast<GLsizei>(std::min<size_t>(static_cast<size_t>(u.size), i4->second.size()));
            if (n > 0) glUniform4fv(u.location, n, glm::value_ptr(i4->second[0]));
        }
    }
    p.globalsVersion = ShaderGlobals::version();
}

void RenderDevice::ApplyMaterial(ShaderProgram& p, const ShaderInfo& s, const Material& m, Texture* texture,
                                 const TextureOverride* mainTexture) {
    // For "_MainTex" the draw's own texture wins over the material's. Null means that neither the
    // draw nor the material's named texture supplied one.
    auto textureOf = [&](const std::string& slot) -> Texture* {
        if (slot == "_MainTex" && texture) return texture;
        const std::string name = m.GetTexture(slot);
        if (!name.empty())
            if (auto t = Textures::Find(name)) return t.get();
        return nullptr;
    };
    for (const auto& u : p.uniforms()) {
        if (u.name.empty() || u.name[0] != '_') continue;
        if (u.textureUnit >= 0) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.textureUnit));
            // The order sets the priority: a blitted GL texture first, then the camera's depth,
            // then the draw's or material's texture. A slot with nothing in it gets white, which
            // leaves a colour multiplied by it unchanged.
            if (u.name == "_MainTex" && mainTexture && mainTexture->id) {
                glBindTexture(GL_TEXTURE_2D, mainTexture->id);
            } else if (u.name == "_CameraDepthTexture" && cameraDepth_.id) {
                glBindTexture(GL_TEXTURE_2D, cameraDepth_.id);
            } else {
                Texture* t = textureOf(u.name);
                glBindTexture(GL_TEXTURE_2D, t ? t->glId() : Textures::White().glId());
            }
            continue;
        }
        const size_t n = u.name.size();
        if (n > 11 && u.name.compare(n - 11, 11, "_TexelSize") == 0) {
            const std::string slot = u.name.substr(0, n - 11);
            float w = 1.f, h = 1.f;
            if (slot == "_MainTex" && mainTexture && mainTexture->id) {
                w = static_cast<float>(mainTexture->width);
                h = static_cast<float>(mainTexture->height);
            } else if (Texture* t = textureOf(slot)) {
                w = static_cast<float>(t->width());
                h = static_cast<float>(t->height());
            }
            glUniform4f(u.location, 1.f / w, 1.f / h, w, h);
            continue;
        }
        // Properties the material lacks fall back to the shader's default. An int uniform takes
        // the stored float with its fraction cut off, 2.9 becoming 2. "_Color" is read from the
        // material's colour field, and shorter vectors take the leading components. Other uniform
        // types are left untouched.
        switch (u.type) {
            case GL_FLOAT:
                glUniform1f(u.location, m.GetFloat(u.name, s.Default(u.name).x));
                break;
            case GL_INT:
                glUniform1i(u.location, static_cast<int>(m.GetFloat(u.name, s.Default(u.name).x)));
                break;
            case GL_FLOAT_VEC2:
            case GL_FLOAT_VEC3:
            case GL_FLOAT_VEC4: {
                Vec4 v = u.name == "_Color" ? m.color.vec() : m.GetVector(u.name, s.Default(u.name));
                if (u.type == GL_FLOAT_VEC4)
                    glUniform4f(u.location, v.x, v.y, v.z, v.w);
                else if (u.type == GL_FLOAT_VEC3)
                    glUniform3f(u.location, v.x, v.y, v.z);
                else
                    glUniform2f(u.location, v.x, v.y);
                break;
            }
            default:
                break;
        }
    }
}

bool RenderDevice::Prepare(const ShaderInfo& shader, const Material& material, uint64_t materialKey,
                           Texture* texture, const TextureOverride* mainTexture, ShaderProgram*& program) {
    program = ShaderCache::Get().Program(shader);
    if (!program) return false;
    // The program must be current before any upload below, because glUniform calls write to the
    // program in use.
    if (program->id() != program_) {
        glUseProgram(program->id());
        program_ = program->id();
    }
    // This has to run before the material key is compared, since it clears the stored key.
    if (program->frameSerial != passSerial_) UploadPassUniforms(*program);
    if (program->globalsVersion != ShaderGlobals::version()) UploadGlobals(*program);
    // Same key: same shader, textures and property values as what the program holds. The
    // program keeps its uniforms, but texture units are shared by every program: only the
    // program that bound them last may skip binding them again (two glows with one material,
    // a translucent cone drawn between them, would otherwise show the second as a hard square).
    if (materialKey == 0 || program->lastMaterialKey != materialKey || texturesBoundBy_ != program) {
        ApplyMaterial(*program, shader, material, texture, mainTexture);
        program->lastMaterialKey = materialKey;
        texturesBoundBy_ = program;
    }
    ApplyState(shader);
    return true;
}

// GL records these pointers, with the buffer bound here, in the current vertex array, so the mesh
// must be bound first. The model matrix fills four attribute slots in a row, one Vec4 each. The
// byte offset selects the first instance, which is why each batch calls this again.
void RenderDevice::PointInstances(unsigned buffer, size_t byteOffset) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const GLsizei stride = sizeof(InstanceData);
    for (int c = 0; c < 4; ++c)
        glVertexAttribPointer(static_cast<GLuint>(kAttribInstanceModel + c), 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(byteOffset + static_cast<size_t>(c) * sizeof(Vec4)));
    glVertexAttribPointer(kAttribInstanceColor, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(byteOffset + offsetof(InstanceData, color)));
    glVertexAttribPointer(kAttribInstanceParams, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(byteOffset + offsetof(InstanceData, params)));
}

void RenderDevice::Draw(const DrawList& list, RenderStats& stats) {
    const auto& items = list.items();
    const auto& inst = list.instances();
    if (items.empty()) return;
    const unsigned vbo = Buffer(instanceVbo_, instanceGen_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // The whole list's instances go up once and batches then differ by offset alone. Items and
    // instances run in parallel: b.first indexes both.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(inst.size() * sizeof(InstanceData)), inst.data(),
                 GL_STREAM_DRAW);
    for (const DrawBatch& b : list.batches()) {
        const DrawItem& d = items[b.first];
        if (d.custom >= 0) {
            list.DrawCustom(d, view_);
            ++stats.customDraws;
            // Custom drawing may have changed GL state behind the cache, so the cache is dropped
            // and the winding set again.
            ResetState();
            glFrontFace(GL_CW);
            continue;
        }
        if (!d.mesh || !d.material || !d.shader) continue;
        // Binding comes first, and a mesh that fails to bind counts as having no indices, so its
        // batch is skipped.
        const uint32_t count = [&] { return d.mesh->Bind() ? d.mesh->indexCount(d.subMesh) : 0u; }();
        if (count == 0) continue;
        ShaderProgram* program = nullptr;
        if (!Prepare(*d.shader, *d.material, d.key, d.texture, nullptr, program)) continue;
        PointInstances(vbo, b.first * sizeof(InstanceData));
        // Index offsets count indices, not bytes: an offset of 36 becomes byte 144 with 4-byte
        // indices.
        glDrawElementsInstanced(
            GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
            reinterpret_cast<void*>(static_cast<size_t>(d.mesh->indexOffset(d.subMesh)) * 4),
            static_cast<GLsizei>(b.count));
        ++stats.drawCalls;
        stats.instances += static_cast<int>(b.count);
    }
    glBindVertexArray(0);
}

void RenderDevice::DrawMesh(Mesh& mesh, int subMesh, const Material& material, const InstanceData& instance,
                            Texture* texture, const TextureOverride* mainTexture) {
    const ShaderInfo* shader = FindShader(material.shader);
    // An unknown shader name falls back to "Unlit", which must therefore be registered.
    if (!shader) shader = FindShader("Unlit");
    if (!mesh.Bind()) return;
    const uint32_t count = mesh.indexCount(subMesh);
    if (count == 0) return;
    ShaderProgram* program = nullptr;
    // Key 0 makes Prepare upload the material each time, so changed properties or another override
    // texture take effect.
    if (!Prepare(*shader, material, 0, texture, mainTexture, program)) return;
    const unsigned vbo = Buffer(singleVbo_, singleGen_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(InstanceData), &instance, GL_STREAM_DRAW);
    PointInstances(vbo, 0);
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(static_cast<size_t>(mesh.indexOffset(subMesh)) * 4), 1);
    glBindVertexArray(0);
    ++stats_.drawCalls;
    ++stats_.instances;
}

void RenderDevice::Blit(RenderTexture& source, RenderTexture& destination, const Material* material) {
    // The quad and the copy material are built on the first call and kept. The corners at -1 and 1
    // span all of clip space.
    static const std::shared_ptr<Mesh> screenQuad = [] {
        auto m = std::make_shared<Mesh>("ScreenQuad");
        m->SetVertices({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}});
        m->SetUVs({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        m->SetTriangles({0, 1, 2, 0, 2, 3});
        return m;
    }();
    static const std::unique_ptr<Material> copy = [] {
        auto m = std::make_unique<Material>();
        m->SetName("Blit (copy)");
        m->shader = "Blit";
        return m;
    }();
    ++stats_.blits;
    // A blit onto itself is counted but draws nothing, as GL leaves reading a texture while
    // rendering into it undefined.
    if (&source == &destination) return;
    const unsigned src = source.colorTexture();
    if (!destination.BindForDrawing()) return;
    TextureOverride tex{src, source.width(), source.height()};
    InstanceData identity;
    // Without a source texture no override is passed, and "_MainTex" falls back to the material's
    // texture or white.
    DrawMesh(*screenQuad, 0, material ? *material : *copy, identity, nullptr, src ? &tex : nullptr);
}

}  // namespace engine
