#pragma once
#include <string>
// A pressable element: a click (press and release over it) raises `onClick` and the code
// listeners, while it is interactable (its own flag and every canvas group above it). Its
// target graphic is tinted to show the state. Other components on the same object (a hold
// effect, for example) receive the same pointer notifications.
#include <functional>
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/SceneEvent.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class Button : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerEnterHandler,
               public IPointerExitHandler,
               public IPointerClickHandler {
public:
    enum class Transition { None, ColorTint };

    bool interactable = true;
    SceneEvent onClick;
    Transition transition = Transition::ColorTint;
    Ref<Graphic> targetGraphic;  // default: the graphic on this object
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    std::string clickSound;  // a named sound; empty = defaultClickSound
    // The sound every button plays when clicked unless it names its own (set by the game).
    static inline std::string defaultClickSound;

    // Run-time state.
    bool isPointerInside = false;
    bool isPointerDown = false;

    // Called on every click after onClick. A listener with an owner is dropped once the owner
    // is destroyed.
    void AddListener(std::function<void()> fn, Component* owner = nullptr);
    void RemoveAllListeners() { listeners_.clear(); }
    // Its own flag and every canvas group above it.
    bool IsInteractable() const;
    // What a click does (for code and tests): onClick and the listeners, if interactable.
    void Press();

    void OnPointerDown(PointerEventData&) override;
    void OnPointerUp(PointerEventData&) override;
    void OnPointerEnter(PointerEventData&) override;
    void OnPointerExit(PointerEventData&) override;
    void OnPointerClick(PointerEventData&) override;

    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    struct Listener {
        std::function<void()> fn;
        Ref<Component> owner;
        bool owned = false;
    };
    void ApplyTint();
    std::vector<Listener> listeners_;
};

}  // namespace engine
