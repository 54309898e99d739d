/*
 * Runs a component's callbacks when its enabled flag changes, and hands its coroutines to the
 * scene's routines. SetEnabled pairs each OnEnable with one OnDisable through enableCalled_;
 * without a scene it only stores the flag.
 */
#include "engine/core/Component.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"

namespace engine {

void Component::SetEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    if (!gameObject_ || !gameObject_->scene()) return;
    if (e && gameObject_->activeInHierarchy()) {
        if (!awoken_) {
            awoken_ = true;
            Awake();
        }
        // Awake may have disabled the component again, hence the second look at enabled_. The mark
        // is set before OnEnable, so a SetEnabled(false) made inside it still reaches OnDisable.
        if (!enableCalled_ && enabled_) {
            enableCalled_ = true;
            gameObject_->scene()->NoteEnabled(*this);
            OnEnable();
        }
    } else if (!e && enableCalled_) {
        enableCalled_ = false;
        gameObject_->scene()->NoteDisabled();
        OnDisable();
    }
}

std::string Component::typeName() const {
    const TypeInfo* t = Registry::Get().Of(*this);
    return t ? t->name : typeid(*this).name();
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    Scene* s = scene();
    // A null gameObject_ gives a null scene, so the second test never dereferences it.
    if (!s || !gameObject_->activeInHierarchy()) {
        Log::Debug("Coroutine couldn't be started because the game object '" +
                   (gameObject_ ? gameObject_->name() : "") + "' is inactive");
        return {};
    }
    return s->routines().Start(*this, std::move(routine));
}

void Component::StopCoroutine(const RoutineHandle& handle) {
    if (Scene* s = scene()) s->routines().Stop(handle);
}

void Component::StopAllCoroutines() {
    if (Scene* s = scene()) s->routines().StopAll(*this);
}

LL_REGISTER_TYPE(Component, "Component") {}

}  // namespace engine
