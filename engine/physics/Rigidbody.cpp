/*
 * Gives game code one set of velocity, force and pose calls, however the body is being moved. The
 * record decides where a velocity goes: without one it waits in a pending field that AddBody
 * consumes, a stepped body keeps it in the record, and otherwise it goes to the Bullet body.
 * Forces gather in the record, while poses go to the transform and reach Bullet at a later sync.
 * OnEnable and OnDisable make and drop the record. The remaining code converts constraints to and
 * from JSON names and registers the fields.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

// The order is a contract: name i stands for bit i, so FreezeRotationY at index 4 is 1 << 4 = 16.
// Reading and writing both count on it.
const std::vector<std::string>& RigidbodyConstraints::Names() {
    static const std::vector<std::string> names{"FreezePositionX", "FreezePositionY", "FreezePositionZ",
                                                "FreezeRotationX", "FreezeRotationY", "FreezeRotationZ"};
    return names;
}

namespace {
// The names that stand for several flags at once.
struct Group {
    const char* name;
    uint32_t bits;
};
constexpr Group kGroups[] = {{"None", RigidbodyConstraints::None},
                             {"FreezePosition", RigidbodyConstraints::FreezePosition},
                             {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
                             {"FreezeAll", RigidbodyConstraints::FreezeAll}};

// Tries the single flags, then the combined names. On a match it overwrites `bits`, leaving the
// merging to the caller; on failure `bits` is untouched.
bool ConstraintBits(const std::string& name, uint32_t& bits) {
    const auto& names = RigidbodyConstraints::Names();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) {
            bits = 1u << i;
            return true;
        }
    for (const Group& g : kGroups)
        if (name == g.name) {
            bits = g.bits;
            return true;
        }
    return false;
}
}  // namespace

// Takes one name or an array of names and ORs them: ["FreezePositionX", "FreezePositionZ"] gives 1
// | 4 = 5. A bad entry is reported and adds nothing, but the others still count.
void FieldCodec<RigidbodyConstraints>::Read(RigidbodyConstraints& out, const json& j, LoadContext& ctx) {
    auto readOne = [&](const json& e, uint32_t& bits) {
        if (!e.is_string()) {
            ctx.Error("expected a constraint name, got " + JsonTypeName(e));
            return;
        }
        uint32_t b = 0;
        if (ConstraintBits(e.get<std::string>(), b)) {
            bits |= b;
            return;
        }
        std::string all;
        for (auto& n : RigidbodyConstraints::Names()) all += n + ", ";
        ctx.Error("unknown constraint \"" + e.get<std::string>() + "\" (one of: " + all +
                  "FreezePosition, FreezeRotation, FreezeAll, None)");
    };
    uint32_t bits = 0;
    if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i) {
            // Puts the element's index, such as [2], into the error context while that entry is
            // read.
            LoadContext::FieldScope scope(ctx, std::string("[").append(std::to_string(i)).append("]"));
            readOne(j[i], bits);
        }
    } else {
        readOne(j, bits);
    }
    out.bits = bits;
}

// Writes single flags only, so a combined name comes back as its parts. An empty mask becomes an
// empty array, which Read turns into 0 again.
json FieldCodec<RigidbodyConstraints>::Write(const RigidbodyConstraints& c) {
    json a = json::array();
    const auto& names = RigidbodyConstraints::Names();
    for (size_t i = 0; i < names.size(); ++i)
        if (c.bits & (1u << i)) a.push_back(names[i]);
    return a;
}

// The flag is not the only way in: a body without gravity can also qualify through its
// constraints. Code that needs the answer should call this instead of reading `planar`.
bool Rigidbody::isPlanar() const {
    using C = RigidbodyConstraints;
    return planar ||
           (!useGravity && constraints.Has(C::FreezePositionY | C::FreezeRotationX | C::FreezeRotationZ));
}

Vec3 Rigidbody::velocity() const {
    if (rec_) return rec_->stepped ? rec_->velocity : detail::ToVec(rec_->body->getLinearVelocity());
    return pendingVelocity_;
}

// Frozen axes are dropped before storing: (3, 1, 2) on a planar body with no other freezes becomes
// (3, 0, 2).
void Rigidbody::SetVelocity(const Vec3& v) {
    const Vec3 masked = v * detail::LinearFactor(*this);
    if (!rec_) {
        pendingVelocity_ = masked;
        return;
    }
    if (rec_->kinematic) return;  // a kinematic body's velocity comes from its moves
    if (rec_->stepped) {
        rec_->velocity = masked;
        return;
    }
    rec_->body->setLinearVelocity(detail::Bt(masked));
    // Setting zero does not wake a sleeping body, so code may clear a velocity repeatedly without
    // keeping it active.
    if (masked != Vec3{0.f}) rec_->body->activate(true);
}

Vec3 Rigidbody::angularVelocity() const {
    if (rec_) return rec_->stepped ? rec_->angularVelocity : detail::ToVec(rec_->body->getAngularVelocity());
    return pendingAngularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
    const Vec3 masked = w * detail::AngularFactor(*this);
    if (!rec_) {
        pendingAngularVelocity_ = masked;
        return;
    }
    if (rec_->kinematic) return;
    if (rec_->stepped) {
        rec_->angularVelocity = masked;
        return;
    }
    rec_->body->setAngularVelocity(detail::Bt(masked));
    if (masked != Vec3{0.f}) rec_->body->activate(true);
}

// Calls add up per mode until a step uses them. Without a record the force is lost, whereas a
// velocity would be kept for later.
void Rigidbody::AddForce(const Vec3& f, ForceMode mode) {
    if (!rec_) return;  // not simulated (inactive object or no scene)
    switch (mode) {
        case ForceMode::Force:
            rec_->force += f;
            break;
        case ForceMode::Acceleration:
            rec_->acceleration += f;
            break;
        case ForceMode::Impulse:
            rec_->impulse += f;
            break;
        case ForceMode::VelocityChange:
            rec_->velocityChange += f;
            break;
    }
    rec_->hasForces = true;
    if (rec_->simulated()) rec_->body->activate(true);
}

Vec3 Rigidbody::position() const {
    return transform().position();
}
Quat Rigidbody::rotation() const {
    return transform().rotation();
}

// The teleport flag makes the next pose push a jump, so a kinematic body does not sweep through
// what lies between.
void Rigidbody::SetPosition(const Vec3& p) {
    transform().SetPosition(p);
    if (rec_) rec_->teleport = true;
}

void Rigidbody::SetRotation(const Quat& q) {
    transform().SetRotation(q);
    if (rec_) rec_->teleport = true;
}

// Leaves the teleport flag as it is, so a jump still pending from SetPosition stays a jump.
void Rigidbody::MovePosition(const Vec3& p) {
    transform().SetPosition(p);
}
void Rigidbody::MoveRotation(const Quat& q) {
    transform().SetRotation(q);
}

bool Rigidbody::IsSleeping() const {
    return rec_ && rec_->simulated() && rec_->body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
    if (rec_ && rec_->simulated()) rec_->body->activate(true);
}

void Rigidbody::Sleep() {
    if (!rec_ || rec_->kinematic) return;
    // A stepped body has no sleep state of its own here; it is only stopped, and a new velocity
    // moves it again.
    if (rec_->stepped) {
        rec_->velocity = rec_->angularVelocity = Vec3{0.f};
        return;
    }
    // Cleared before the state changes, or the old speed would return when the body wakes.
    rec_->body->setLinearVelocity(btVector3(0, 0, 0));
    rec_->body->setAngularVelocity(btVector3(0, 0, 0));
    rec_->body->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::OnEnable() {
    if (Scene* s = scene()) s->GetSystem<PhysicsWorld>().AddBody(*this);
}

void Rigidbody::OnDisable() {
    // Unlike OnEnable this looks the world up as a pointer and accepts null, in which case there
    // is nothing to leave.
    if (Scene* s = scene())
        if (auto* w = s->FindSystem<PhysicsWorld>()) w->RemoveBody(*this);
}

LL_REGISTER_TYPE(Rigidbody, "Rigidbody") {
    t.Base<Component>();
    t.Field("isKinematic", &Rigidbody::isKinematic, "moved by its transform, pushes dynamic bodies");
    t.Field("useGravity", &Rigidbody::useGravity);
    // The lower bound is above zero, unlike the other limits, because a dynamic body's mass is a
    // divisor.
    t.Field("mass", &Rigidbody::mass, "kilograms").Min(1e-6);
    t.Field("drag", &Rigidbody::drag, "linear damping, 1/s").Min(0);
    t.Field("angularDrag", &Rigidbody::angularDrag, "angular damping, 1/s").Min(0);
    t.Field("constraints", &Rigidbody::constraints, "frozen world axes, by name");
    t.Field("planar", &Rigidbody::planar, "walks the floor plane only (cheap crowd bodies)");
    t.Field("contactGroup", &Rigidbody::contactGroup,
            "bodies of one non-zero group do not collide with each other (solved by the game)")
        .Min(0);
    t.Field("maxLinearVelocity", &Rigidbody::maxLinearVelocity, "m/s, 0 = no limit").Min(0);
    t.Field("maxAngularVelocity", &Rigidbody::maxAngularVelocity, "rad/s, 0 = no limit").Min(0);
}

}  // namespace engine
