/*
 * Builds GL programs from GLSL, with a table of their active uniforms, and caches them by shader
 * name for the current GL context. ShaderCache::Program is the usual way in: it has ShaderSource
 * assemble both stages, hands them to ShaderProgram::Build and stores the outcome, failures
 * included. The cache and each program remember a context generation, which is how programs of a
 * lost context are recognised and dropped without a GL delete.
 */
#include "engine/render/Shader.h"

#include "engine/core/Log.h"
#include "engine/render/Gl.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/ShaderAsset.h"

namespace engine {

Vec4 ShaderInfo::Default(const std::string& property) const {
    // A property without a default reads as all zeros, the same as one set to zero.
    auto it = defaults.find(property);
    return it == defaults.end() ? Vec4{0.f} : it->second;
}

namespace {

// Returns a shader object the caller must delete, or 0 with the driver's message in `log`; a
// failed object is already deleted here.
GLuint CompileStage(GLenum type, const std::string& source, std::string& log) {
    GLuint s = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one byte is kept even when the driver reports no log, and c_str() below stops
        // at the terminator that GL counts in the length.
        std::string info(static_cast<size_t>(len > 1 ? len : 1), '\0');
        glGetShaderInfoLog(s, len, nullptr, info.data());
        log = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + info.c_str();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

bool IsSampler(GLenum type) {
    return type == GL_SAMPLER_2D;
}

}  // namespace

std::unique_ptr<ShaderProgram> ShaderProgram::Build(const std::string& vertexSource,
                                                    const std::string& fragmentSource, std::string& log) {
    GLuint vs = CompileStage(GL_VERTEX_SHADER, vertexSource, log);
    if (!vs) return nullptr;
    GLuint fs = CompileStage(GL_FRAGMENT_SHADER, fragmentSource, log);
    if (!fs) {
        glDeleteShader(vs);
        return nullptr;
    }
    GLuint prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    glLinkProgram(prog);
    // Deleting an attached shader only marks it; GL frees it with the program, so no path below
    // has to release the stages.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(prog, GL_INFO_LOG_LENGTH, &len);
        std::string info(static_cast<size_t>(len > 1 ? len : 1), '\0');
        glGetProgramInfoLog(prog, len, nullptr, info.data());
        log = std::string("link: ") + info.c_str();
        glDeleteProgram(prog);
        return nullptr;
    }
    std::unique_ptr<ShaderProgram> p(new ShaderProgram());
    p->id_ = prog;
    p->generation_ = gl::ContextGeneration();
    GLint count = 0;
    glGetProgramiv(prog, GL_ACTIVE_UNIFORMS, &count);
    // glUniform1i writes to the program in use, so this must come before the sampler units are
    // set. The program is still in use on return.
    glUseProgram(prog);
    int unit = 0;
    for (GLint i = 0; i < count; ++i) {
        char name[256];
        GLsizei len = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(prog, static_cast<GLuint>(i), sizeof name, &len, &size, &type, name);
        Uniform u;
        u.name.assign(name, static_cast<size_t>(len));
        // GL reports an array as "GLOBAL_Points[0]". Without the suffix, Find matches the plain
        // name, and the location looked up below is that of element 0.
        if (u.name.size() > 3 && u.name.compare(u.name.size() - 3, 3, "[0]") == 0)
            u.name.resize(u.name.size() - 3);
        u.location = glGetUniformLocation(prog, u.name.c_str());
        u.type = type;
        u.size = size;
        if (IsSampler(type)) {
            // Units follow the order of the active samplers: the first gets 0, the second 1. They
            // are set once here, so a texture has to be bound to the unit stored in its Uniform.
            u.textureUnit = unit++;
            glUniform1i(u.location, u.textureUnit);
        }
        p->uniforms_.push_back(std::move(u));
    }
    return p;
}

ShaderProgram::~ShaderProgram() {
    if (gl::Alive(generation_)) glDeleteProgram(id_);
}

const ShaderProgram::Uniform* ShaderProgram::Find(std::string_view name) const {
    for (const Uniform& u : uniforms_)
        if (u.name == name) return &u;
    return nullptr;
}

ShaderCache& ShaderCache::Get() {
    static ShaderCache cache;
    return cache;
}

void ShaderCache::Clear() {
    programs_.clear();
}

void ShaderCache::Forget(std::string_view name) {
    // Erasing destroys the program, so pointers that Program returned for this name dangle
    // afterwards.
    if (auto it = programs_.find(name); it != programs_.end()) programs_.erase(it);
}

ShaderProgram* ShaderCache::Program(const ShaderInfo& shader) {
    if (generation_ != gl::ContextGeneration()) {
        // Programs of an old context died with it (their destructors know not to delete them).
        programs_.clear();
        generation_ = gl::ContextGeneration();
    }
    // The name alone is the key: changed source under the same name keeps the old program until
    // Forget is called.
    auto it = programs_.find(shader.name);
    if (it == programs_.end()) {
        Entry e;
        std::string log;
        const bool gles = GraphicsContext::isGLES();
        e.program = ShaderProgram::Build(ShaderSource(shader, ShaderStage::Vertex, gles),
                                         ShaderSource(shader, ShaderStage::Fragment, gles), log);
        if (!e.program) {
            // The failed entry is stored too, so later calls go straight to the fallback instead
            // of compiling and logging again.
            e.failed = true;
            Log::Error("shader \"" + shader.name + "\" does not compile: " + log);
        }
        it = programs_.emplace(shader.name, std::move(e)).first;
    }
    if (it->second.failed) {
        // Excluding "Unlit" ends the recursion: a broken "Lit" asks for "Unlit", and a broken
        // "Unlit" gives null.
        if (shader.name != "Unlit")
            if (const ShaderInfo* fallback = FindShader("Unlit")) return Program(*fallback);
        return nullptr;
    }
    return it->second.program.get();
}

std::vector<std::string> ShaderCache::CompileAll() {
    std::vector<std::string> failures;
    const bool gles = GraphicsContext::isGLES();
    // A built-in that an asset replaces by name is still compiled, so both versions are checked.
    // Each program is destroyed at the end of its turn and the cache is left as it was.
    std::vector<const ShaderInfo*> all = RegisteredShaders();
    for (const ShaderInfo& s : BuiltinShaders()) all.push_back(&s);
    for (const ShaderInfo* s : all) {
        std::string log;
        auto p = ShaderProgram::Build(ShaderSource(*s, ShaderStage::Vertex, gles),
                                      ShaderSource(*s, ShaderStage::Fragment, gles), log);
        if (!p) failures.push_back(s->name + ": " + log);
    }
    return failures;
}

}  // namespace engine
