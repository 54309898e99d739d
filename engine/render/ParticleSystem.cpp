/*
 * Emits, moves and draws particles on the CPU. Each Update calls Simulate, which first lets
 * AdvanceEmission add particles for the elapsed time, then moves the whole list and drops the
 * expired ones; Collect later turns the survivors into draws without changing them. Two flags
 * steer this: playing_ says the effect is running, emitting_ that its cycle still produces
 * particles. A one-shot effect clears emitting_ at the end of its cycle and playing_ once its last
 * particle has died. Positions are kept in the object's space or in world space, and that choice
 * has to be honoured at birth, under gravity and at drawing.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include "engine/core/Random.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/render/Mesh.h"

namespace engine {

Material& ParticleSystem::DefaultMaterial() {
    return engine::DefaultMaterial("Particle (default)", "Particle", 3000,
                                   [](Material& m) { m.mainTexture = "SoftCircle"; });
}

void ParticleSystem::Awake() {
    if (playOnAwake) Play(false);
}

void ParticleSystem::Update() {
    Simulate(Time::deltaTime);
}

// Takes this system out of the result, so callers can handle themselves first and then pass false
// to the rest without a second visit.
std::vector<ParticleSystem*> ParticleSystem::Children() const {
    std::vector<ParticleSystem*> out = gameObject().GetComponentsInChildren<ParticleSystem>(false);
    out.erase(std::remove(out.begin(), out.end(), this), out.end());
    return out;
}

void ParticleSystem::Play(bool withChildren) {
    // Only a stopped system starts its cycle afresh; one already playing keeps its place and its
    // fractional particle.
    if (!playing_) {
        time_ = 0.f;
        emitCarry_ = 0.f;
    }
    playing_ = emitting_ = true;
    if (withChildren)
        for (ParticleSystem* c : Children()) c->Play(false);
}

void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
    // Particles already born live on unless cleared below: Simulate keeps running while the list
    // isn't empty, even with playing_ false.
    playing_ = emitting_ = false;
    if (behavior == ParticleStopBehavior::StopEmittingAndClear) particles_.clear();
    if (withChildren)
        for (ParticleSystem* c : Children()) c->Stop(false, behavior);
}

void ParticleSystem::Clear(bool withChildren) {
    particles_.clear();
    if (withChildren)
        for (ParticleSystem* c : Children()) c->Clear(false);
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    if (playing_ || !particles_.empty()) return true;
    if (withChildren)
        for (ParticleSystem* c : Children())
            if (c->IsAlive(false)) return true;
    return false;
}

// Doesn't look at playing_, so a stopped system can emit by hand. A zero or negative count adds
// nothing.
void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
    // At the cap the new particle is dropped; living ones are never replaced.
    if (static_cast<int>(particles_.size()) >= maxParticles) return;
    // Always the same draws in the same order, whatever the settings, so that changing one
    // effect's look never shifts another effect's numbers; the cosmetic stream keeps every
    // effect away from the gameplay numbers.
    RandomStream& rng = Random::Cosmetic();
    const Vec3 inBall = rng.InsideUnitSphere();
    const Vec3 onSphere = rng.OnUnitSphere();
    const Vec2 inDisc = rng.InsideUnitCircle();
    const float lifetime = rng.Range(startLifetime.x, startLifetime.y);
    const float speed = rng.Range(startSpeed.x, startSpeed.y);
    const float size = rng.Range(startSize.x, startSize.y);
    const float colourT = rng.value();
    const Vec3 spin = rng.OnUnitSphere();
    const float angle = rng.Range(0.f, 360.f);
    // Braces evaluate left to right, so the three draws land in x, y, z in that order with every
    // compiler. Subtracting 0.5 centres the box on the object.
    const Vec3 inCube{rng.value() - 0.5f, rng.value() - 0.5f, rng.value() - 0.5f};

    // The default direction is +z; Box sets only a position and so keeps it.
    Vec3 pos{0.f}, dir{0, 0, 1};
    switch (shape) {
        case ParticleShape::Point:
            dir = onSphere;
            break;
        case ParticleShape::Sphere:
            pos = inBall * shapeRadius;
            // A point at the very centre has no outward direction, so the separate sphere draw
            // stands in.
            dir = math::Normalized(inBall) == Vec3{0.f} ? onSphere : math::Normalized(inBall);
            break;
        case ParticleShape::Hemisphere:
            // Folding negative z over to positive keeps both the ball and the directions in the +z
            // half.
            pos = Vec3{inBall.x, inBall.y, std::fabs(inBall.z)} * shapeRadius;
            dir = Vec3{onSphere.x, onSphere.y, std::fabs(onSphere.z)};
            break;
        case ParticleShape::Cone: {
            // The tilt grows with the distance from the axis. At 30 degrees a rim point (1, 0)
            // heads along (0.5, 0, 0.87), the full 30 degrees; a point halfway out tilts about 16,
            // and the centre goes straight along +z.
            const float s = std::sin(shapeAngle * math::kDeg2Rad), c = std::cos(shapeAngle * math::kDeg2Rad);
            pos = Vec3{inDisc.x, inDisc.y, 0.f} * shapeRadius;
            dir = math::Normalized(Vec3{inDisc.x * s, inDisc.y * s, c});
            break;
        }
        case ParticleShape::Circle: {
            const Vec2 d = math::Normalized(inDisc) == Vec2{0.f} ? Vec2{1, 0} : math::Normalized(inDisc);
            pos = Vec3{inDisc.x, inDisc.y, 0.f} * shapeRadius;
            dir = Vec3{d.x, d.y, 0.f};
            break;
        }
        case ParticleShape::Box:
            pos = inCube * shapeBox;
            break;
    }
    Particle p;
    // World particles are converted once, here, and no longer follow the object; local ones are
    // converted at each draw instead.
    if (simulationSpace == ParticleSimulationSpace::World) {
        p.position = transform().TransformPoint(pos);
        p.velocity = transform().TransformDirection(dir) * speed;
    } else {
        p.position = pos;
        p.velocity = dir * speed;
    }
    // Collect divides age by lifetime, so it must not be zero.
    p.lifetime = std::max(lifetime, 1e-4f);
    p.size = size;
    p.color = Color::Lerp(startColor, startColor2, colourT);
    p.spinAxis = spin;
    p.angle = angle;
    particles_.push_back(p);
}

// Cuts dt into steps that end exactly at cycle boundaries, so that bursts and the loop restart
// fall at the right place. With a cycle of 1, time_ at 0.9 and dt 0.3, a looping system takes a
// step of 0.1, restarts at 0 and takes one of 0.2.
void ParticleSystem::AdvanceEmission(float dt) {
    const float cycle = std::max(duration, 0.01f);
    float remaining = dt;
    // The guard bounds the work of one call when dt is huge against the cycle; time left after
    // 1000 steps is dropped.
    for (int guard = 0; remaining > 0.f && emitting_ && guard < 1000; ++guard) {
        const float step = std::min(remaining, cycle - time_);
        const float t0 = time_, t1 = time_ + step;
        for (const ParticleBurst& b : bursts) {
            // Zero means no limit of its own: the loop then ends at the break below, once a burst
            // time reaches the end of the step or cycle. That relies on the times rising with k,
            // which the floor on the interval ensures.
            const int cycles = b.cycles <= 0 ? INT32_MAX : b.cycles;
            for (int k = 0; k < cycles; ++k) {
                const float bt = b.time + static_cast<float>(k) * std::max(b.interval, 0.0001f);
                if (bt >= cycle || bt >= t1) break;
                // Steps include their start but not their end, so a burst on a border fires once:
                // one at 0.5 is passed over by the step 0.4 to 0.5 and fires in 0.5 to 0.6. A
                // burst at 0 fires in the first step of each cycle.
                if (bt >= t0) Emit(b.count);
            }
        }
        // Carries the fraction over, so low rates still emit. At 10 per second and steps of 0.016
        // each adds 0.16; the seventh reaches 1.12, emits one particle and keeps 0.12.
        emitCarry_ += rateOverTime * step;
        const int n = static_cast<int>(std::floor(emitCarry_));
        emitCarry_ -= static_cast<float>(n);
        Emit(n);
        time_ = t1;
        remaining -= step;
        if (time_ >= cycle) {
            if (looping) {
                // No time is lost by setting zero, since the step was clipped to the end of the
                // cycle and the rest is still in remaining.
                time_ = 0.f;
            } else {
                time_ = cycle;
                emitting_ = false;
            }
        }
    }
}

void ParticleSystem::Simulate(float dt) {
    // Idle (every pooled robber's dust puff, most of the time): nothing to move or emit.
    if (dt <= 0.f || (!playing_ && particles_.empty())) return;
    // Emission comes before the movement, so new particles are aged and moved by the full dt in
    // the same call.
    if (playing_ && emitting_) AdvanceEmission(dt);
    Vec3 g{0.f, -9.81f * gravityModifier, 0.f};
    // Local velocities are in the object's axes, so gravity is turned into them; otherwise a
    // tilted object's particles would fall along its own y axis.
    if (simulationSpace == ParticleSimulationSpace::Local) g = transform().InverseTransformDirection(g);
    for (Particle& p : particles_) {
        p.age += dt;
        // Velocity is updated before position, so this step's gravity already counts in the move.
        p.velocity += g * dt;
        p.position += p.velocity * dt;
        p.angle += angularSpeed * dt;
    }
    // Runs after ageing, so Collect doesn't meet a particle past its lifetime. Survivors keep
    // their order.
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());
    // Waits for the last particle, so IsAlive stays true until a one-shot effect has faded out. A
    // looping system keeps emitting_ set and doesn't end here.
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::Collect(const CameraView& view, DrawList& out) {
    if (particles_.empty()) return;
    // The default stands in only for an empty material list; a null from drawnMaterial(0) draws
    // nothing.
    const Material* m = materials.empty() ? &DefaultMaterial() : drawnMaterial(0);
    if (!m) return;
    const bool local = simulationSpace == ParticleSimulationSpace::Local;
    // Shared by both draw paths: gives the world position, size and colour at the particle's
    // present age, with t running from 0 at birth to 1 at death.
    auto look = [&](const Particle& p, Vec3& world, float& size, Color& colour) {
        const float t = math::Clamp01(p.age / p.lifetime);
        world = local ? transform().TransformPoint(p.position) : p.position;
        size = p.size * (sizeOverLifetime ? math::Lerp(sizeOverLifetimeStart, sizeOverLifetimeEnd, t) : 1.f);
        colour = p.color;
        if (colorOverLifetime) {
            const Color k = Color::Lerp(colorOverLifetimeStart, colorOverLifetimeEnd, t);
            // The tint multiplies the birth colour, alpha included, so an end alpha of 0 fades the
            // particle out.
            colour = Color{colour.r * k.r, colour.g * k.g, colour.b * k.b, colour.a * k.a};
        }
    };
    if (renderMode == ParticleRenderMode::Mesh) {
        Mesh* shapeMesh = mesh.mesh.get();
        if (!shapeMesh) return;
        const Quat base = local ? transform().rotation() : Quat{1, 0, 0, 0};
        for (const Particle& p : particles_) {
            Vec3 w;
            float s;
            Color c;
            look(p, w, s, c);
            const Quat q = base * math::AngleAxis(p.angle, p.spinAxis);
            // Applied right to left: the mesh is scaled, spun, then moved into place. Each
            // particle is a separate AddMesh call here, whereas billboards share one.
            const Mat4 model = glm::scale(glm::translate(Mat4{1.f}, w) * glm::mat4_cast(q), Vec3{s});
            out.AddMesh(view, *shapeMesh, 0, *m, model, c);
        }
        return;
    }
    // Made on the first billboard draw and then refilled, so its GL buffers are reused from frame
    // to frame.
    if (!quads_) {
        quads_ = std::make_shared<Mesh>("Particles");
        quads_->MarkDynamic();
    }
    const bool flat = renderMode == ParticleRenderMode::HorizontalBillboard;
    // Flat quads lie in the world's xz plane whatever the camera does; the others span the
    // camera's right and up axes.
    const Vec3 right = flat ? Vec3{1, 0, 0} : view.right, up = flat ? Vec3{0, 0, 1} : view.up;
    const Vec3 facing = flat ? Vec3{0, 1, 0} : -view.forward;
    std::vector<Vec3> verts, normals;
    std::vector<Vec2> uvs;
    std::vector<Color> colours;
    std::vector<uint32_t> tris;
    const size_t n = particles_.size();
    verts.reserve(n * 4);
    normals.reserve(n * 4);
    uvs.reserve(n * 4);
    colours.reserve(n * 4);
    tris.reserve(n * 6);
    for (const Particle& p : particles_) {
        Vec3 w;
        float s;
        Color c;
        look(p, w, s, c);
        const Vec3 r = right * (s * 0.5f), u = up * (s * 0.5f);
        // Index of this particle's first corner: the second particle has b = 4 and adds the
        // triangles 4, 5, 6 and 4, 6, 7.
        const uint32_t b = static_cast<uint32_t>(verts.size());
        verts.insert(verts.end(), {w - r - u, w + r - u, w + r + u, w - r + u});
        uvs.insert(uvs.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        for (int k = 0; k < 4; ++k) {
            normals.push_back(facing);
            colours.push_back(c);
        }
        tris.insert(tris.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    quads_->SetVertices(verts);
    quads_->SetNormals(normals);
    quads_->SetUVs(uvs);
    quads_->SetColors(colours);
    quads_->SetTriangles(tris);
    // The corners are already in world space for both simulation spaces, so the model matrix is
    // the identity; the object's own would move local particles twice.
    out.AddMesh(view, *quads_, 0, *m, Mat4{1.f});
}

LL_REGISTER_ENUM(ParticleSimulationSpace, "Local", "World");
LL_REGISTER_ENUM(ParticleShape, "Point", "Sphere", "Hemisphere", "Cone", "Circle", "Box");
LL_REGISTER_ENUM(ParticleRenderMode, "Billboard", "HorizontalBillboard", "Mesh");

LL_REGISTER_TYPE(ParticleBurst, "ParticleBurst") {
    t.Field("time", &ParticleBurst::time, "seconds into the emission cycle").Min(0);
    t.Field("count", &ParticleBurst::count, "particles per burst").Min(0);
    t.Field("cycles", &ParticleBurst::cycles, "bursts in a row (0 = for the whole cycle)").Min(0);
    // AdvanceEmission applies the same floor again, which covers intervals set from code.
    t.Field("interval", &ParticleBurst::interval, "seconds between the bursts of a row").Min(0.0001);
}

LL_REGISTER_TYPE(ParticleSystem, "ParticleSystem") {
    t.Base<BaseRenderer>();
    t.Field("duration", &ParticleSystem::duration, "seconds of one emission cycle").Min(0.01);
    t.Field("looping", &ParticleSystem::looping, "start a new cycle at the end of each");
    t.Field("playOnAwake", &ParticleSystem::playOnAwake, "start playing when created");
    t.Field("startLifetime", &ParticleSystem::startLifetime, "[min, max] seconds a particle lives");
    t.Field("startSpeed", &ParticleSystem::startSpeed, "[min, max] world units per second");
    t.Field("startSize", &ParticleSystem::startSize, "[min, max] world units");
    t.Field("startColor", &ParticleSystem::startColor, "colour at birth (between this and startColor2)");
    t.Field("startColor2", &ParticleSystem::startColor2, "other end of the birth colour range");
    t.Field("gravityModifier", &ParticleSystem::gravityModifier, "times 9.81 units/s² downwards");
    t.Field("maxParticles", &ParticleSystem::maxParticles, "particles alive at most").Min(0);
    t.Field("simulationSpace", &ParticleSystem::simulationSpace, "Local (move with the object) or World");
    t.Field("rateOverTime", &ParticleSystem::rateOverTime, "particles per second while emitting").Min(0);
    t.Field("bursts", &ParticleSystem::bursts, "bursts of particles at set times of the cycle");
    t.Field("shape", &ParticleSystem::shape,
            "Point, Sphere, Hemisphere, Cone, Circle or Box (cones open along +z)");
    t.Field("shapeRadius", &ParticleSystem::shapeRadius, "radius of the emitting shape, world units").Min(0);
    t.Field("shapeAngle", &ParticleSystem::shapeAngle, "cone half-angle, degrees").Range(0, 90);
    t.Field("shapeBox", &ParticleSystem::shapeBox, "size of the emitting box, world units");
    t.Field("colorOverLifetime", &ParticleSystem::colorOverLifetime, "tint particles as they age");
    t.Field("colorOverLifetimeStart", &ParticleSystem::colorOverLifetimeStart, "tint at birth");
    t.Field("colorOverLifetimeEnd", &ParticleSystem::colorOverLifetimeEnd, "tint at death");
    t.Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime, "scale particles as they age");
    t.Field("sizeOverLifetimeStart", &ParticleSystem::sizeOverLifetimeStart, "size factor at birth").Min(0);
    t.Field("sizeOverLifetimeEnd", &ParticleSystem::sizeOverLifetimeEnd, "size factor at death").Min(0);
    t.Field("renderMode", &ParticleSystem::renderMode, "Billboard, HorizontalBillboard or Mesh");
    t.Field("mesh", &ParticleSystem::mesh, "mesh of each particle in Mesh mode");
    t.Field("angularSpeed", &ParticleSystem::angularSpeed, "spin of mesh particles, degrees per second");
    t.OpFn("Play", ArgKind::None, [](ParticleSystem& p, const Value&) { p.Play(); });
    t.OpFn("Stop", ArgKind::None, [](ParticleSystem& p, const Value&) { p.Stop(); });
    t.OpFn("Clear", ArgKind::None, [](ParticleSystem& p, const Value&) { p.Clear(); });
    t.OpFn("Emit", ArgKind::Int, [](ParticleSystem& p, const Value& v) { p.Emit(ValueAs<int>(v)); });
}

}  // namespace engine
