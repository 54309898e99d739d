/*
 * Keeps each object's pose relative to its parent and works out the world pose when it is read. A
 * write stores the local value and calls Invalidate, which raises the serial, marks the cache
 * dirty and tells observers. A read of the matrix, position or rotation goes through UpdateWorld,
 * which climbs to the root and rebuilds stale poses on the way back down. The hierarchy lives in
 * GameObject, and the world setters convert into the parent's space and end in the local setters.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include "engine/core/GameObject.h"

namespace engine {
namespace {
uint64_t g_serial = 0;
uint64_t g_stamp = 0;  // of world computations, so a stamp never matches another parent's
}  // namespace

Transform* Transform::parent() const {
    GameObject* p = owner_->parent();
    return p ? &p->transform() : nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    owner_->SetParent(parent ? &parent->gameObject() : nullptr, worldPositionStays);
}

int Transform::childCount() const {
    return owner_->childCount();
}
Transform* Transform::GetChild(int index) const {
    GameObject* c = owner_->child(index);
    return c ? &c->transform() : nullptr;
}
int Transform::GetSiblingIndex() const {
    return owner_->siblingIndex();
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent())
        if (t == &other) return true;
    return false;
}

uint64_t Transform::changeSerial() const {
    // Descendants are not marked on a move: the newest serial on the way up counts.
    uint64_t s = serial_;
    // Serials come from one counter shared by all transforms, so they compare across objects: an
    // own serial of 4 under a parent at 9 gives 9.
    for (const Transform* p = parent(); p; p = p->parent()) s = std::max(s, p->serial_);
    return s;
}

void Transform::SetObserver(TransformObserver* o) {
    observer_ = o;
    if (o) MarkObservedAbove();
}

void Transform::MarkObservedAbove() {
    // The climb stops at the first marked ancestor, because everything above a marked one is
    // marked already.
    for (Transform* p = parent(); p && !p->observedBelow_; p = p->parent()) p->observedBelow_ = true;
}

void Transform::Invalidate() {
    serial_ = ++g_serial;
    dirty_ = true;
    if (observer_) observer_->OnTransformChanged(*this);
    if (observedBelow_) {
        const int n = owner_->childCount();
        for (int i = 0; i < n; ++i) {
            Transform& c = owner_->child(i)->transform();
            // Only branches that lead to an observer are walked; the others find the change by
            // stamp at their next read.
            if (c.observer_ || c.observedBelow_) c.Invalidate();
        }
    }
    // It may be newly attached: what holds an observed branch must walk down to it.
    if (observer_ || observedBelow_) MarkObservedAbove();
}

void Transform::SetLocalPosition(const Vec3& p) {
    localPosition_ = p;
    Invalidate();
}
void Transform::SetLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    Invalidate();
}
void Transform::SetLocalScale(const Vec3& s) {
    localScale_ = s;
    Invalidate();
}
// Invalidates once after all three writes, so an observer never sees a half-set pose.
void Transform::SetLocal(const Vec3& p, const Quat& q, const Vec3& s) {
    localPosition_ = p;
    localRotation_ = q;
    localScale_ = s;
    Invalidate();
}

void Transform::UpdateWorld() const {
    const Transform* p = parent();
    if (p) p->UpdateWorld();
    // The parent is up to date by now, so its stamp is final. Stamps start at 1 and 0 means no
    // parent: a move from a parent at 5 to the root compares 5 with 0 and rebuilds.
    const uint64_t from = p ? p->worldStamp_ : 0;
    if (!dirty_ && parentStamp_ == from) return;
    Mat4 local = glm::translate(Mat4{1.f}, localPosition_) * glm::mat4_cast(localRotation_) *
                 glm::scale(Mat4{1.f}, localScale_);
    if (p) {
        world_ = p->world_ * local;
        worldRotation_ = glm::normalize(p->worldRotation_ * localRotation_);
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
    }
    parentStamp_ = from;
    worldStamp_ = ++g_stamp;
    dirty_ = false;
}

const Mat4& Transform::localToWorldMatrix() const {
    UpdateWorld();
    return world_;
}

Vec3 Transform::position() const {
    UpdateWorld();
    return Vec3{world_[3]};
}

Quat Transform::rotation() const {
    UpdateWorld();
    return worldRotation_;
}

Vec3 Transform::lossyScale() const {
    const Transform* p = parent();
    return p ? p->lossyScale() * localScale_ : localScale_;
}

void Transform::SetPosition(const Vec3& p) {
    if (const Transform* par = parent())
        SetLocalPosition(par->InverseTransformPoint(p));
    else
        SetLocalPosition(p);
}

void Transform::SetRotation(const Quat& q) {
    if (const Transform* par = parent())
        SetLocalRotation(glm::inverse(par->rotation()) * q);
    else
        SetLocalRotation(q);
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
    // Each setter invalidates on its own, so an observer is called twice, the first time with the
    // rotation still old.
    SetPosition(p);
    SetRotation(q);
}

Vec3 Transform::TransformPoint(const Vec3& p) const {
    return Vec3{localToWorldMatrix() * Vec4{p, 1.f}};
}
Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
    return Vec3{glm::inverse(localToWorldMatrix()) * Vec4{p, 1.f}};
}
Vec3 Transform::TransformVector(const Vec3& v) const {
    return Vec3{localToWorldMatrix() * Vec4{v, 0.f}};
}

void Transform::LookAt(const Vec3& target, const Vec3& up) {
    const Vec3 d = target - position();
    // This is a squared length: a target within 1e-6 units gives no usable direction, so the
    // rotation stays.
    if (glm::dot(d, d) > 1e-12f) SetRotation(math::LookRotation(d, up));
}

}  // namespace engine
