#pragma once
// Position, rotation and scale of a scene object, local to its parent, with cached world values.
#include <vector>
#include "engine/core/Math.h"

namespace engine {

class GameObject;
class Transform;

// Told whenever a transform's world pose may have changed (its own write or an ancestor's).
// Physics watches the transforms of its bodies and colliders this way.
class TransformObserver {
public:
    virtual void OnTransformChanged(Transform& t) = 0;

protected:
    ~TransformObserver() = default;
};

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }
    Transform* parent() const;
    // Re-parents the object (nullptr = scene root). With worldPositionStays the world pose is kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const;
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    bool IsChildOf(const Transform& other) const;

    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void SetLocalPosition(const Vec3& p);
    void SetLocalRotation(const Quat& q);
    void SetLocalScale(const Vec3& s);
    Vec3 localEulerAngles() const { return math::EulerAngles(localRotation_); }
    void SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(math::Euler(e)); }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    void SetPositionAndRotation(const Vec3& p, const Quat& q);
    Vec3 eulerAngles() const { return math::EulerAngles(rotation()); }
    void SetEulerAngles(const Vec3& e) { SetRotation(math::Euler(e)); }

    Vec3 forward() const { return rotation() * Vec3{0, 0, 1}; }
    Vec3 right() const { return rotation() * Vec3{1, 0, 0}; }
    Vec3 up() const { return rotation() * Vec3{0, 1, 0}; }
    void SetForward(const Vec3& f) { SetRotation(math::LookRotation(f)); }

    const Mat4& localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 InverseTransformPoint(const Vec3& p) const;
    Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
    Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }
    Vec3 TransformVector(const Vec3& v) const;

    void Translate(const Vec3& worldDelta) { SetPosition(position() + worldDelta); }
    void Rotate(const Vec3& eulerDegrees) { SetLocalRotation(localRotation_ * math::Euler(eulerDegrees)); }
    void LookAt(const Vec3& worldTarget, const Vec3& up = Vec3{0, 1, 0});

    // Changes whenever this transform's world pose may have changed (own write or an ancestor's).
    // Physics compares it with the value it last synced to know what to push to its bodies.
    uint64_t changeSerial() const;
    // One observer per transform (the physics world of its scene); null for none.
    void SetObserver(TransformObserver* o);
    TransformObserver* observer() const { return observer_; }

    // Sets all three local values at once (used when cloning).
    void SetLocal(const Vec3& p, const Quat& q, const Vec3& s);

private:
    void Invalidate();
    void UpdateWorld() const;
    void MarkObservedAbove();

    // Laid out by heat: a read of a clean pose touches the first few fields and world_ (and
    // the owner's parent link just before this object), so a crowd's reads stay on one or
    // two cache lines per transform.
    GameObject* owner_;
    // The world pose is pulled, not pushed: a write marks only this transform, and a read
    // recomputes what changed on the way up (own write, or a parent's pose newer than the one
    // the cache was made from). Moving a robber thus leaves its meshes and markers untouched
    // until something reads them.
    mutable bool dirty_ = true;  // the local values changed since world_ was made
    // Some descendant has (or had) an observer: an invalidation must walk down to tell it.
    // Never cleared, which at worst walks a branch that no longer needs it.
    bool observedBelow_ = false;
    mutable uint64_t parentStamp_ = 0;  // the parent's worldStamp_ world_ was made from; 0 = root
    mutable uint64_t worldStamp_ = 0;   // unique per computation of world_
    mutable Mat4 world_{1.f};
    mutable Quat worldRotation_{1, 0, 0, 0};
    Vec3 localPosition_{0.f};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1.f};
    uint64_t serial_ = 0;  // of its own last invalidation; ancestors' count too (changeSerial)
    TransformObserver* observer_ = nullptr;
};

}  // namespace engine
