/*
 * Runs two looping or clip-driven mimes and the fades that show and hide them. The lasso mime is a
 * clip whose events switch its stroke on and off, while the path mime is a coroutine that moves
 * the draw point with tweens. A fade writes the colours of both strokes, the arrow, hand, overlay
 * and text together, and a completed fade-out also stops both mimes. Both stop methods end the
 * path coroutine, so a caller changing from lasso to path must stop the lasso before starting the
 * path. References are checked at use, so a missing part is skipped.
 */
#include "game/tutorial/GestureTutoAnimSystem.h"

#include "engine/anim/ClipPlayer.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/crowd/CrowdRuntimeReference.h"
#include "game/crowd/FlockAgent.h"
#include "game/tutorial/HandSprite.h"

namespace game {

using engine::Color;
using engine::Vec3;

namespace {

// The hidden colours differ from the shown ones in alpha alone, so a fade never tints: halfway
// from this to white is {1, 1, 1, 0.5}, not grey.
constexpr Color kClearWhite{1, 1, 1, 0};
constexpr Color kClearBlack{0, 0, 0, 0};

Vec3 AtDrawHeight(Vec3 p) {
    p.y = GestureTutoAnimSystem::kDrawHeight;
    return p;
}

// Both ends get the same colour, which lets Fade read the start colour alone as the stroke's
// current state.
void SetTrailColors(engine::TrailRenderer* trail, const Color& c) {
    if (!trail) return;
    trail->startColor = c;
    trail->endColor = c;
}

// Drops the points already drawn and stops new ones. With deactivate set the object goes off too,
// and it takes one of the Activate methods to bring it back.
void ResetTrail(engine::TrailRenderer* trail, bool deactivate) {
    if (!trail) return;
    trail->Clear();
    trail->emitting = false;
    if (deactivate) trail->gameObject().SetActive(false);
}

}  // namespace

// ---- Creation ----

void GestureTutoAnimSystem::Awake() {
    // The drawn texture carries this same name, so the check keeps a second coach from drawing and
    // adding it again.
    if (!engine::Textures::Exists(kHandSpriteName)) engine::Textures::Add(DrawHandSprite());
    ApplyCreationLook();
}

// Shared by Awake and ResetCoach. It changes looks only and stops nothing, so running fades must
// be stopped first or they would write their colours over these.
void GestureTutoAnimSystem::ApplyCreationLook() {
    ResetTrail(drivingTrail.get(), true);
    SetTrailColors(selectionTrail.get(), kClearWhite);
    SetTrailColors(drivingTrail.get(), kClearWhite);
    if (auto* arrow = drivingArrow.get()) arrow->color = kClearWhite;
    if (auto* h = hand.get()) h->color = kClearWhite;
    if (auto* text = tutoText.get()) text->color = kClearWhite;
    if (auto* plane = darkPlane.get()) plane->color = kClearBlack;
}

// Everything that still writes colours or positions is stopped before the look is applied. The
// overlay also stops catching the pointer, so a replay does not begin with input held back.
void GestureTutoAnimSystem::ResetCoach() {
    StopCoroutine(fadingIn);
    StopCoroutine(fadingOut);
    fadingIn = fadingOut = {};
    StopSelectionAnim();
    StopDrivingAnim();
    // StopSelectionAnim leaves these two tweens alone, unlike StopDrivingAnim, which kills the
    // path stroke's own pair.
    selectionTrailTween1.Kill();
    selectionTrailTween2.Kill();
    // Undoes Hide, which switches the draw point off.
    if (engine::GameObject* point = drawPoint.get()) point->SetActive(true);
    if (engine::Image* plane = darkPlane.get()) plane->raycastTarget = false;
    ApplyCreationLook();
}

// ---- Fades ----

void GestureTutoAnimSystem::FadeIn() {
    // Both fades are stopped, since two running at once would write different colours to the same
    // objects each frame. Stopping a fade-out early also skips its final step, so a mime in
    // progress keeps playing.
    StopCoroutine(fadingIn);
    StopCoroutine(fadingOut);
    fadingOut = {};
    fadingIn = StartCoroutine(Fade(true));
}

void GestureTutoAnimSystem::FadeOut() {
    StopCoroutine(fadingIn);
    StopCoroutine(fadingOut);
    fadingIn = {};
    fadingOut = StartCoroutine(Fade(false));
}

// Progress grows by kFadeRate times the frame time, so a full fade takes 0.5 s: at 60 frames per
// second each frame adds about 0.033. The starting colours are read once, before the loop, and
// blended towards the target, so a reversed fade continues from what is on screen without a jump.
engine::Routine GestureTutoAnimSystem::Fade(bool in) {
    const Color white = in ? Color::White() : kClearWhite;
    // The overlay stops at kDarkAlpha rather than full black; a fade-in from clear passes 0.3 at
    // its midpoint.
    const Color dark = in ? Color{0, 0, 0, kDarkAlpha} : kClearBlack;
    // The colours reached so far are where the fade starts (a fade cut short by the other).
    auto colorOf = [](auto* r, const Color& fallback) { return r ? r->color : fallback; };
    auto trailOf = [](engine::TrailRenderer* t) { return t ? t->startColor : kClearWhite; };
    const Color selection0 = trailOf(selectionTrail.get()), driving0 = trailOf(drivingTrail.get());
    const Color arrow0 = colorOf(drivingArrow.get(), kClearWhite), hand0 = colorOf(hand.get(), kClearWhite);
    const Color plane0 = colorOf(darkPlane.get(), kClearBlack), text0 = colorOf(tutoText.get(), kClearWhite);
    float t = 0.f;
    while (t < 1.f) {
        t += kFadeRate * engine::Time::deltaTime;
        SetTrailColors(selectionTrail.get(), Color::Lerp(selection0, white, t));
        SetTrailColors(drivingTrail.get(), Color::Lerp(driving0, white, t));
        if (auto* arrow = drivingArrow.get()) arrow->color = Color::Lerp(arrow0, white, t);
        if (auto* h = hand.get()) h->color = Color::Lerp(hand0, white, t);
        if (auto* plane = darkPlane.get()) plane->color = Color::Lerp(plane0, dark, t);
        if (auto* text = tutoText.get()) text->color = Color::Lerp(text0, white, t);
        co_await engine::NextFrame{};
    }
    // The handle is cleared as the routine ends, so later stops do not refer to a finished fade.
    // The mimes are stopped only now, after the fade-out, so they stay in motion while still
    // partly visible.
    if (in) {
        fadingIn = {};
    } else {
        fadingOut = {};
        StopSelectionAnim();
        StopDrivingAnim();
    }
}

// ---- Lasso mime ----

void GestureTutoAnimSystem::PlaySelectionAnim() {
    // StopSelectionAnim leaves the player disabled, so it is enabled again before the clip is
    // played.
    if (auto* player = anim.get()) {
        player->SetEnabled(true);
        player->Play(selectionClipName);
    }
    ShowText(selectionTutoText, kPromptTextY);
}

// Also ends the path coroutine, though not its tweens. Call it before PlayDrivingAnim; the other
// way round would cancel the path mime just started.
void GestureTutoAnimSystem::StopSelectionAnim() {
    StopCoroutine(drivingCoroutine);
    drivingCoroutine = {};
    if (auto* player = anim.get()) {
        player->Rewind();
        player->Stop();
        player->SetEnabled(false);
    }
    ResetTrail(selectionTrail.get(), true);
}

void GestureTutoAnimSystem::ActivateSelectionTrail() {
    engine::TrailRenderer* trail = selectionTrail.get();
    if (!trail) return;
    // Clearing first keeps the new stroke from being joined to the points of the previous one.
    trail->Clear();
    trail->emitting = true;
    // Stopping the lasso mime hides the stroke's object; the next mime must bring it back.
    trail->gameObject().SetActive(true);
    SetTrailColors(trail, Color::White());
}

// The stroke fades but its object stays active.
void GestureTutoAnimSystem::DeactivateSelectionTrail() {
    if (auto* trail = selectionTrail.get())
        FadeTrail(*trail, selectionTrailTween1, selectionTrailTween2, false);
}

// Fades the alpha at each end of the stroke with its own tween, leaving the red, green and blue as
// they are. Both run for kTrailFade, and only the second carries the completion step, so the
// stroke is reset once. The caller's two handles are killed first, so an earlier fade of the same
// stroke cannot compete with this one.
void GestureTutoAnimSystem::FadeTrail(engine::TrailRenderer& trail, engine::Tween& first,
                                      engine::Tween& second, bool deactivate) {
    engine::Scene* s = scene();
    if (!s) return;
    first.Kill();
    second.Kill();
    // The callbacks run long after this call returns, so they hold a checked reference instead of
    // the raw trail, which may be gone by then.
    engine::Ref<engine::TrailRenderer> ref(&trail);
    first = s->tweens().FloatTo(
        &trail, [ref] { return ref ? ref->startColor.a : 0.f; },
        [ref](float a) {
            if (ref) ref->startColor.a = a;
        },
        0.f, kTrailFade);
    second = s->tweens()
                 .FloatTo(
                     &trail, [ref] { return ref ? ref->endColor.a : 0.f; },
                     [ref](float a) {
                         if (ref) ref->endColor.a = a;
                     },
                     0.f, kTrailFade)
                 .OnComplete([ref, deactivate] {
                     if (engine::TrailRenderer* t = ref.get()) ResetTrail(t, deactivate);
                 });
}

// ---- Path mime ----

void GestureTutoAnimSystem::PlayDrivingAnim() {
    // The old stroke is cleared and hidden until the coroutine activates it, after the finger has
    // come down. Any earlier path coroutine is stopped too, so two never move the same draw point.
    ResetTrail(drivingTrail.get(), true);
    if (auto* holder = handHolder.get()) holder->transform().SetLocalPosition(Vec3{0.f});
    StopCoroutine(drivingCoroutine);
    drivingCoroutine = StartCoroutine(DrivingTheWay());
    ShowText(drivingTutoText, kPromptTextY);
}

// Killing the coroutine alone would leave its last tweens moving the point and scaling the hand.
// The stroke drawn so far is not cleared here; PlayDrivingAnim or the next activation does that.
void GestureTutoAnimSystem::StopDrivingAnim() {
    StopCoroutine(drivingCoroutine);
    drivingCoroutine = {};
    drivingTrailTween1.Kill();
    drivingTrailTween2.Kill();
    drivingDrawPointTween.Kill();
    handHolderTween.Kill();
}

void GestureTutoAnimSystem::ActivateDrivingTrail() {
    engine::TrailRenderer* trail = drivingTrail.get();
    if (!trail) return;
    trail->Clear();
    trail->emitting = true;
    // The object is inactive after a reset or a finished fade of this stroke, so it must be
    // switched on for each pass.
    trail->gameObject().SetActive(true);
    SetTrailColors(trail, Color::White());
}

void GestureTutoAnimSystem::DeactivateDrivingTrail() {
    if (auto* trail = drivingTrail.get()) FadeTrail(*trail, drivingTrailTween1, drivingTrailTween2, true);
}

// Loops until it is stopped from outside; it has no end of its own. If the scene, draw point or
// hand holder is missing it returns at once, and the prompt text is still shown.
engine::Routine GestureTutoAnimSystem::DrivingTheWay() {
    engine::Scene* s = scene();
    engine::GameObject* point = drawPoint.get();
    engine::GameObject* holder = handHolder.get();
    if (!s || !point || !holder) co_return;
    engine::TweenManager& tweens = s->tweens();
    // The mime starts on the first selected robber. Without one (the selection was lost) it
    // starts where the draw point stands, rather than on a robber that is gone.
    const FlockAgent* first = nullptr;
    if (crowdRuntimeReference && !crowdRuntimeReference->selectedAgents.empty())
        first = crowdRuntimeReference->selectedAgents.front().get();
    if (first) point->transform().SetPosition(AtDrawHeight(first->transform().position()));
    // Entry 0 is the starting position and the children of the way holder follow in order, so
    // three children give four points and three legs. The list is copied once, so moving a
    // waypoint later does not affect a running mime.
    std::vector<Vec3> way{point->transform().position()};
    if (engine::GameObject* holderOfWay = tutoWayHolder.get())
        for (int i = 0; i < holderOfWay->transform().childCount(); ++i)
            way.push_back(holderOfWay->transform().GetChild(i)->position());

    // The finger comes down.
    holder->transform().SetLocalScale(Vec3{-1.5f, 1.5f, 1.5f});
    // The hand shrinks from 1.5 to 1 to mime a press. The 0.5 s delay plus the 0.5 s tween match
    // the 1 s wait below, so drawing starts as the press ends. The negative x keeps the hand
    // mirrored throughout.
    handHolderTween = tweens.DOScale(holder->transform(), Vec3{-1.f, 1.f, 1.f}, 0.5f).SetDelay(0.5f);
    co_await engine::WaitSeconds{1.f};
    while (true) {
        ActivateDrivingTrail();
        for (size_t i = 1; i < way.size(); ++i) {
            drivingDrawPointTween.Kill();
            // Being speed based, the third argument is units per second and not a duration: a leg
            // of 10 units takes 2 s. Linear easing keeps the pace even along the leg.
            drivingDrawPointTween = tweens.DOMove(point->transform(), AtDrawHeight(way[i]), kDrawSpeed)
                                        .SetSpeedBased()
                                        .SetEase(engine::Ease::Linear);
            const Vec3 dir = engine::math::Normalized(way[i] - way[i - 1]);
            while (engine::math::Magnitude(point->transform().position() - way[i]) > kDrawHeight) {
                // Two waypoints in the same place give no direction, so the trail then keeps the
                // one it had.
                if (engine::TrailRenderer* trail = drivingTrail.get())
                    if (engine::math::SqrMagnitude(dir) > 0.f) trail->transform().SetForward(dir);
                co_await engine::NextFrame{};
            }
        }
        // The finger lifts at the end and glides back to the start.
        drivingDrawPointTween.Kill();
        // The last leg ends slightly before its target, so once its tween is dead the point is
        // placed exactly on the final waypoint.
        point->transform().SetPosition(way.back());
        DeactivateDrivingTrail();
        handHolderTween = tweens.DOScale(holder->transform(), Vec3{-1.5f, 1.5f, 1.5f}, 0.5f);
        // The delay equals kTrailFade: the stroke has faded and stopped emitting by about the time
        // the point starts back, so the return draws no line.
        drivingDrawPointTween =
            tweens.DOMove(point->transform(), AtDrawHeight(way.front()), 0.5f).SetDelay(0.5f);
        // Covers the 0.5 s delay and the 0.5 s glide; the shorter wait after it covers the new
        // press before the next stroke begins.
        co_await engine::WaitSeconds{1.f};
        handHolderTween = tweens.DOScale(holder->transform(), Vec3{-1.f, 1.f, 1.f}, 0.5f);
        co_await engine::WaitSeconds{0.5f};
    }
}

// ---- Hide, key step, text ----

void GestureTutoAnimSystem::Hide() {
    // Clearing the colours alone would not last, because a later FadeIn turns them white again.
    // The draw point stays off until ResetCoach.
    if (engine::GameObject* point = drawPoint.get()) point->SetActive(false);
    SetTrailColors(selectionTrail.get(), kClearWhite);
    SetTrailColors(drivingTrail.get(), kClearWhite);
    if (auto* arrow = drivingArrow.get()) arrow->color = kClearWhite;
    if (auto* h = hand.get()) h->color = kClearWhite;
}

void GestureTutoAnimSystem::KeyTutoStep() {
    ShowText(keyTutoText, kKeyTextY);
}

// Sets the words and the height but not the alpha, so the text becomes visible only through a
// fade. A label without a RectTransform keeps its position.
void GestureTutoAnimSystem::ShowText(const std::string& text, float y) {
    engine::Text* label = tutoText.get();
    if (!label) return;
    label->SetText(text);
    if (auto* rect = label->GetComponent<engine::RectTransform>()) rect->anchoredPosition = {0.f, y};
}

// Returns the words even when they are fully transparent or the label is inactive; use TextAlpha
// to know whether they can be seen. Without a label it is empty.
std::string GestureTutoAnimSystem::ShownText() const {
    const engine::Text* label = tutoText.get();
    return label ? label->text : std::string();
}

// An inactive or disabled coach or label counts as 0, whatever alpha its colour still holds.
float GestureTutoAnimSystem::TextAlpha() const {
    const engine::Text* label = tutoText.get();
    return label && isActiveAndEnabled() && label->isActiveAndEnabled() ? label->color.a : 0.f;
}

// ---- Input blocking ----

void GestureTutoAnimSystem::SetBlocking(bool block) {
    // Changes only the pointer flag, not the colour, so blocking can be switched at any point of a
    // fade.
    if (engine::Image* plane = darkPlane.get()) plane->raycastTarget = block;
}

bool GestureTutoAnimSystem::Blocking() const {
    const engine::Image* plane = darkPlane.get();
    // The flag alone is not enough: an overlay that is inactive or disabled is reported as not
    // blocking.
    return plane && plane->raycastTarget && plane->isActiveAndEnabled();
}

LL_REGISTER_TYPE(GestureTutoAnimSystem, "GestureTutoAnimSystem") {
    t.Base<engine::Component>();
    t.Field("crowdRuntimeReference", &GestureTutoAnimSystem::crowdRuntimeReference,
            "gives the selected robbers");
    t.Field("anim", &GestureTutoAnimSystem::anim, "plays the lasso mime clip");
    t.Field("selectionTrail", &GestureTutoAnimSystem::selectionTrail, "the mimed lasso stroke");
    t.Field("drivingTrail", &GestureTutoAnimSystem::drivingTrail, "the mimed path stroke");
    t.Field("drivingArrow", &GestureTutoAnimSystem::drivingArrow, "arrow shown with the path mime");
    t.Field("hand", &GestureTutoAnimSystem::hand, "the hand sprite");
    t.Field("darkPlane", &GestureTutoAnimSystem::darkPlane,
            "full-screen dark overlay; catching the pointer, it holds the player's input back");
    t.Field("handHolder", &GestureTutoAnimSystem::handHolder,
            "the hand's parent; its scale mimes press and lift");
    t.Field("drawPoint", &GestureTutoAnimSystem::drawPoint, "the point that travels along the mimed path");
    t.Field("tutoWayHolder", &GestureTutoAnimSystem::tutoWayHolder,
            "its children, in order, are the mimed path");
    t.Field("tutoText", &GestureTutoAnimSystem::tutoText, "the tutorial text");
    t.Field("selectionClipName", &GestureTutoAnimSystem::selectionClipName, "name of the lasso mime clip");
    t.Field("selectionTutoText", &GestureTutoAnimSystem::selectionTutoText, "shown with the lasso mime");
    t.Field("drivingTutoText", &GestureTutoAnimSystem::drivingTutoText, "shown with the path mime");
    t.Field("keyTutoText", &GestureTutoAnimSystem::keyTutoText, "shown at the key step");
    t.Op("PlaySelectionAnim", &GestureTutoAnimSystem::PlaySelectionAnim);
    t.Op("StopSelectionAnim", &GestureTutoAnimSystem::StopSelectionAnim);
    t.Op("PlayDrivingAnim", &GestureTutoAnimSystem::PlayDrivingAnim);
    t.Op("StopDrivingAnim", &GestureTutoAnimSystem::StopDrivingAnim);
    t.Op("FadeIn", &GestureTutoAnimSystem::FadeIn);
    t.Op("FadeOut", &GestureTutoAnimSystem::FadeOut);
    t.Op("Hide", &GestureTutoAnimSystem::Hide);
    t.Op("KeyTutoStep", &GestureTutoAnimSystem::KeyTutoStep);
    // These two are the lasso clip's events, registered by name so that they can be called from
    // outside the code.
    t.Op("ActivateSelectionTrail", &GestureTutoAnimSystem::ActivateSelectionTrail);
    t.Op("DeactivateSelectionTrail", &GestureTutoAnimSystem::DeactivateSelectionTrail);
    t.Op("ActivateDrivingTrail", &GestureTutoAnimSystem::ActivateDrivingTrail);
    t.Op("DeactivateDrivingTrail", &GestureTutoAnimSystem::DeactivateDrivingTrail);
}

}  // namespace game
