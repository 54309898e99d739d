#pragma once
// What a device finds on a body that entered its trigger volume: the component on the
// collider's own object, else on the object of the body the collider belongs to, else on an
// ancestor. Null when there is none (a mis-tagged object is ignored rather than trusted).
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace game {

template <class T>
T* ComponentOfBody(const engine::Collider& other) {
    if (T* t = other.gameObject().GetComponent<T>()) return t;
    if (const engine::Rigidbody* body = other.attachedRigidbody())
        if (T* t = body->gameObject().GetComponent<T>()) return t;
    return other.gameObject().GetComponentInParent<T>();
}

}  // namespace game
