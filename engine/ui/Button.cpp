/*
 * Turns pointer notifications into clicks and a colour that shows the state. The enter, exit, down
 * and up handlers record two flags and then call ApplyTint, while a click goes straight to Press,
 * which code may also call directly. Press and ApplyTint both ask IsInteractable, so the disabled
 * colour and the refusal of clicks follow the same rule.
 */
#include "engine/ui/Button.h"

#include "engine/audio/Audio.h"
#include "engine/core/Registry.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

[[maybe_unused]] static const EnumRegistrar<Button::Transition> kTransitionNames{{"None", "ColorTint"}};

LL_REGISTER_TYPE(Button, "Button") {
    t.Base<Component>();
    t.Field("interactable", &Button::interactable, "takes clicks");
    t.Field("onClick", &Button::onClick, "raised on every click");
    t.Field("transition", &Button::transition, "None, or ColorTint of the target graphic");
    t.Field("targetGraphic", &Button::targetGraphic,
            "graphic tinted by the state; default: the one on this object");
    t.Field("normalColor", &Button::normalColor, "tint at rest");
    t.Field("highlightedColor", &Button::highlightedColor, "tint while the pointer is over it");
    t.Field("pressedColor", &Button::pressedColor, "tint while pressed");
    t.Field("disabledColor", &Button::disabledColor, "tint while not interactable");
    t.Field("clickSound", &Button::clickSound, "named sound of a click; empty: the game's default");
    t.State("isPointerInside", &Button::isPointerInside);
    t.State("isPointerDown", &Button::isPointerDown);
    t.Op("Press", &Button::Press);
}

void Button::Awake() {
    // A graphic that was already set is kept. If there is none on this object either, ApplyTint
    // does nothing and the button still takes clicks.
    if (!targetGraphic) targetGraphic = Ref<Graphic>(GetComponent<Graphic>());
    ApplyTint();
}

void Button::AddListener(std::function<void()> fn, Component* owner) {
    // The last value records that an owner was given. Without it, a listener added with no owner
    // would look the same as one whose owner is gone, since both refs are empty.
    listeners_.push_back(Listener{std::move(fn), Ref<Component>(owner), owner != nullptr});
}

bool Button::IsInteractable() const {
    if (!interactable) return false;
    for (const GameObject* g = &gameObject(); g; g = g->parent()) {
        bool stop = false;
        // Every component of one object is checked before the walk stops, so a locked group still
        // blocks when it sits beside one with ignoreParentGroups. Disabled groups have no say.
        for (const auto& c : g->components())
            if (const auto* group = dynamic_cast<const CanvasGroup*>(c.get()); group && group->enabled()) {
                if (!group->interactable) return false;
                stop = stop || group->ignoreParentGroups;
            }
        if (stop) break;
    }
    return true;
}

void Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    const Ref<Component> self(this);
    const std::string& sound = clickSound.empty() ? defaultClickSound : clickSound;
    if (!sound.empty()) Audio::Play(sound);
    onClick.Invoke();
    // Copy: a listener may add or remove listeners, or destroy this button.
    const auto listeners = listeners_;
    for (const Listener& l : listeners) {
        if (!self) return;
        // An earlier listener in this same loop may have destroyed the owner, so this is tested at
        // each turn.
        if (l.owned && !l.owner) continue;
        l.fn();
    }
    std::erase_if(listeners_, [](const Listener& l) { return l.owned && !l.owner; });
}

void Button::OnPointerDown(PointerEventData&) {
    isPointerDown = true;
    ApplyTint();
}
void Button::OnPointerUp(PointerEventData&) {
    isPointerDown = false;
    ApplyTint();
}
void Button::OnPointerEnter(PointerEventData&) {
    isPointerInside = true;
    ApplyTint();
}
void Button::OnPointerExit(PointerEventData&) {
    isPointerInside = false;
    ApplyTint();
}
void Button::OnPointerClick(PointerEventData&) {
    Press();
}

void Button::OnDisable() {
    // Clears both flags so that the button does not come back highlighted or pressed when it is
    // enabled again.
    isPointerDown = isPointerInside = false;
    ApplyTint();
}

// Interactability can change without any pointer event (a canvas group fading in).
void Button::LateUpdate() {
    ApplyTint();
}

// Pressed needs both flags: a held finger that slides off shows normalColor, and sliding back
// shows pressedColor again.
void Button::ApplyTint() {
    Graphic* g = targetGraphic.get();
    if (!g || transition != Transition::ColorTint) return;
    if (!IsInteractable())
        g->tint = disabledColor;
    else if (isPointerDown && isPointerInside)
        g->tint = pressedColor;
    else if (isPointerInside)
        g->tint = highlightedColor;
    else
        g->tint = normalColor;
}

}  // namespace engine
