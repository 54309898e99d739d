#pragma once
// Particle effects: bursts and continuous emission from a shape, with start lifetime, speed,
// size and colour picked between two values, colour and size over the particle's life,
// gravity, and simulation in world or local space. The simulation runs in Update with
// engine::Random, headless as well, so effects are part of the deterministic run; only the
// drawing needs a GL context. Particles draw as camera-facing quads, quads lying flat, or as
// a mesh each (coins), instanced.
#include <memory>
#include <vector>
#include "engine/render/BaseRenderer.h"
#include "engine/render/MeshFilter.h"

namespace engine {

enum class ParticleSimulationSpace { Local, World };
enum class ParticleShape { Point, Sphere, Hemisphere, Cone, Circle, Box };
enum class ParticleRenderMode { Billboard, HorizontalBillboard, Mesh };
enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };

struct ParticleBurst {
    float time = 0.f;       // seconds into the cycle
    int count = 10;         // particles per burst
    int cycles = 1;         // bursts in a row; 0 repeats for the whole duration
    float interval = 0.1f;  // seconds between the cycles
};

class ParticleSystem : public BaseRenderer {
public:
    // ---- Main ----
    float duration = 5.f;  // seconds of one emission cycle
    bool looping = true;
    bool playOnAwake = true;
    Vec2 startLifetime{5.f, 5.f};  // [min, max] seconds
    Vec2 startSpeed{5.f, 5.f};     // [min, max] world units per second
    Vec2 startSize{1.f, 1.f};      // [min, max] world units
    Color startColor = Color::White();
    Color startColor2 = Color::White();  // each particle's colour lies between the two
    float gravityModifier = 0.f;         // times 9.81 units/s² downwards
    int maxParticles = 1000;
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
    // ---- Emission ----
    float rateOverTime = 10.f;  // particles per second while emitting
    std::vector<ParticleBurst> bursts;
    // ---- Shape (in the object's space; cones open along +z) ----
    ParticleShape shape = ParticleShape::Cone;
    float shapeRadius = 1.f;
    float shapeAngle = 25.f;  // cone half-angle, degrees
    Vec3 shapeBox{1.f, 1.f, 1.f};
    // ---- Over lifetime ----
    bool colorOverLifetime = false;
    Color colorOverLifetimeStart = Color::White();  // multiplies the start colour at birth...
    Color colorOverLifetimeEnd{1, 1, 1, 0};         // ...and at death
    bool sizeOverLifetime = false;
    float sizeOverLifetimeStart = 1.f;  // multiplies the start size at birth...
    float sizeOverLifetimeEnd = 0.f;    // ...and at death
    // ---- Rendering ----
    ParticleRenderMode renderMode = ParticleRenderMode::Billboard;
    MeshRef mesh;              // for renderMode Mesh
    float angularSpeed = 0.f;  // degrees per second about each particle's own axis (Mesh mode)

    struct Particle {
        Vec3 position;  // in the simulation space
        Vec3 velocity;
        Vec3 spinAxis;
        float age = 0.f, lifetime = 1.f;
        float size = 1.f;
        float angle = 0.f;
        Color color;
    };

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void Clear(bool withChildren = true);
    // Emits `count` particles at once (no need to be playing).
    void Emit(int count);
    // Playing or any particle left (in this system or, with withChildren, one below it).
    bool IsAlive(bool withChildren = true) const;
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    float time() const { return time_; }
    // Advances the simulation by dt seconds (Update calls it with the frame's delta).
    void Simulate(float dt);

    void Awake() override;
    void Update() override;
    void Collect(const CameraView& view, DrawList& out) override;
    static Material& DefaultMaterial();

private:
    void EmitOne();
    void AdvanceEmission(float dt);
    std::vector<ParticleSystem*> Children() const;

    std::vector<Particle> particles_;
    bool playing_ = false, emitting_ = false;
    float time_ = 0.f;       // seconds into the current cycle
    float emitCarry_ = 0.f;  // fraction of a particle owed by rateOverTime
    std::shared_ptr<Mesh> quads_;
};

}  // namespace engine
