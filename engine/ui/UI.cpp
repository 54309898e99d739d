/*
 * Forwards pointer questions to the active scene's EventSystem: the overloads reduce a finger or
 * the pointer to a screen point, and without a scene or that system the answer is null or false.
 */
#include "engine/ui/UI.h"

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"

namespace engine {

GameObject* UI::Raycast(Vec2 screenPoint) {
    Scene* scene = Scene::Active();
    EventSystem* es = scene ? scene->FindSystem<EventSystem>() : nullptr;
    return es ? es->Raycast(screenPoint) : nullptr;
}

bool UI::IsOverUI(Vec2 screenPoint) {
    return Raycast(screenPoint) != nullptr;
}

bool UI::IsPointerOverUI(int fingerId) {
    const Touch* t = Input::FindTouch(fingerId);
    return t && IsOverUI(t->position);
}

bool UI::IsPointerOverUI() {
    return IsOverUI(Input::mousePosition());
}

}  // namespace engine
