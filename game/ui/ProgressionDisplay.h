#pragma once
// The player's progress through the current chapter: one marker per level (done, current,
// not yet played) and the pictures of this chapter and the next. ProgressionDisplay sits in
// the menu; EndingProgressionDisplay on the ending screen animates the marker of the level
// just won and then beckons to the next. Both hide in the tutorial.
#include <vector>
#include "engine/core/Component.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"

namespace game {

class LevelsBank;
struct Chapter;

class ProgressionDisplay : public engine::Component {
public:
    static constexpr float kPulseSeconds = 0.5f;  // one way of the current marker's pulse
    static constexpr float kPulseScale = 1.1f;

    LevelsBank* levelsBank = nullptr;
    std::vector<engine::Ref<engine::Image>> levelImages;  // index 0 = the chapter's first level
    engine::Ref<engine::Image> currentChapterEnvironment;
    engine::Ref<engine::Image> nextChapterEnvironment;
    engine::Color unDone{0.55f, 0.58f, 0.66f, 1.f};
    engine::Color done{0.25f, 0.75f, 0.44f, 1.f};
    engine::Color current{1.f, 0.83f, 0.3f, 1.f};
    float rowWidth = 600.f;  // canvas units the markers' centres may span

    // Run-time state.
    engine::Tween currentColorTween;
    engine::Tween currentScaleTween;

    // Refreshes the menu's row; the scene calls it whenever the menu shows.
    void UpdateMenuDisplay();

    // The picture of a chapter: its authored sprite, or one drawn from its colours at load.
    static std::string EnvironmentSprite(const Chapter& chapter);

protected:
    // Step one of both refreshes: hidden in the tutorial (false), shown otherwise.
    bool ShowOutsideTutorial();
    void ShowMarkers();
    void SetEnvironments();
    // The marker pulses between unDone and current, and between its scale and 1.1, after `delay`.
    void Beckon(engine::Image& marker, float delay);
    engine::TweenManager* Tweens();

private:
    float markerSpacing_ = -1.f;    // canvas units between authored markers; read on the first refresh
    engine::Vec2 markerSize_{0.f};  // the authored markers' size
};

class EndingProgressionDisplay : public ProgressionDisplay {
public:
    engine::Tween currentRotationTween;

    // Refreshes the ending's row and plays its animation; the scene calls it as the ending is
    // prepared, while the saved index still names the level just won.
    void InitEndingDisplay();

private:
    void PlayWon(engine::Image& marker);
};

}  // namespace game
