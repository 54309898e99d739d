#pragma once
// The tutorial's on-screen coach: a hand that mimes the lasso (an authored clip) and the drag
// (a routine along authored waypoints), the two strokes it leaves, an arrow, one line of text
// and a dark full-screen overlay. The overlay doubles as the tutorial's input blocker: while
// it catches the pointer, every touch is over the UI and the drawing control ignores it.
//
// The coach knows nothing of the tutorial's progress; the tutorial level's routine calls it.
// Everything starts invisible; the fades bring the coach in and out in about half a second.
#include <string>
#include "engine/core/Component.h"
#include "engine/routine/Routine.h"
#include "engine/tween/TweenManager.h"

namespace engine {
class ClipPlayer;
class Image;
class SpriteRenderer;
class Text;
class TrailRenderer;
}  // namespace engine

namespace game {

class CrowdRuntimeReference;

class GestureTutoAnimSystem : public engine::Component {
public:
    // ---- Authored ----
    CrowdRuntimeReference* crowdRuntimeReference = nullptr;  // gives the selected robbers
    engine::Ref<engine::ClipPlayer> anim;                    // plays the lasso mime clip
    engine::Ref<engine::TrailRenderer> selectionTrail;       // the mimed lasso stroke
    engine::Ref<engine::TrailRenderer> drivingTrail;         // the mimed path stroke
    engine::Ref<engine::SpriteRenderer> drivingArrow;        // shown with the path mime
    engine::Ref<engine::SpriteRenderer> hand;
    engine::Ref<engine::Image> darkPlane;           // dark overlay and input blocker
    engine::Ref<engine::GameObject> handHolder;     // the hand's parent; its scale mimes press and lift
    engine::Ref<engine::GameObject> drawPoint;      // travels along the mimed path
    engine::Ref<engine::GameObject> tutoWayHolder;  // its children, in order: the mimed path
    engine::Ref<engine::Text> tutoText;
    std::string selectionClipName = "Selection";
    std::string selectionTutoText = "Surround robbers to select them !";
    std::string drivingTutoText = "Drag from a selected one to move them !";
    std::string keyTutoText = "Get the key to escape !";

    // ---- Run-time state ----
    engine::Tween selectionTrailTween1, selectionTrailTween2;
    engine::Tween drivingTrailTween1, drivingTrailTween2;
    engine::Tween handHolderTween;
    engine::Tween drivingDrawPointTween;
    engine::RoutineHandle fadingOut, fadingIn;
    engine::RoutineHandle drivingCoroutine;

    // Canvas position of the text under the play area, and of the key step's text.
    static constexpr float kPromptTextY = -450.f;
    static constexpr float kKeyTextY = -145.f;
    static constexpr float kDarkAlpha = 0.6f;   // the overlay's alpha when faded in
    static constexpr float kFadeRate = 2.f;     // fade progress per second
    static constexpr float kDrawHeight = 0.1f;  // height of the mimed path over the floor
    static constexpr float kDrawSpeed = 5.f;    // units per second of the path mime
    static constexpr float kTrailFade = 0.5f;   // seconds a mimed stroke takes to fade

    void Awake() override;

    void PlaySelectionAnim();
    void StopSelectionAnim();
    void PlayDrivingAnim();
    void StopDrivingAnim();
    void FadeIn();
    void FadeOut();
    // The hand and strokes vanish at once (the overlay and text stay as they are).
    void Hide();
    void KeyTutoStep();
    // Back to the creation step's look, the hand shown again: the tutorial played once more.
    void ResetCoach();

    // Events of the lasso mime clip.
    void ActivateSelectionTrail();
    void DeactivateSelectionTrail();
    // Steps of the path mime.
    void ActivateDrivingTrail();
    void DeactivateDrivingTrail();

    // Input blocking through the overlay (the tutorial's routine).
    void SetBlocking(bool block);
    bool Blocking() const;
    // The text shown, and whether it is currently visible at all.
    std::string ShownText() const;
    float TextAlpha() const;

private:
    void ApplyCreationLook();
    engine::Routine Fade(bool in);
    engine::Routine DrivingTheWay();
    void ShowText(const std::string& text, float y);
    void FadeTrail(engine::TrailRenderer& trail, engine::Tween& first, engine::Tween& second,
                   bool deactivate);
};

}  // namespace game
