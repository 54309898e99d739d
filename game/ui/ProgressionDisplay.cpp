/*
 * Draws the row of level markers and the two chapter pictures from the position held in the level
 * catalogue. Both refreshes take the same steps: hide or show for the tutorial, stop earlier
 * tweens, lay out the markers, colour them around the current level, then set the pictures. The
 * menu pulses the current marker at once, while the ending animates the won marker first and
 * delays the pulse on the next.
 */
#include "game/ui/ProgressionDisplay.h"

#include <algorithm>
#include <cmath>
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"
#include "game/levels/Chapter.h"
#include "game/levels/LevelsBank.h"

namespace game {

namespace {
using engine::Color;

// Clamping first keeps values outside 0 to 1 from wrapping in the 8-bit cast; 0.5 gives 127.5,
// which rounds to 128.
uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

// A small picture of a chapter's look, drawn from its colours: the background, the floor
// framed by its walls, and the vault door in the wall tops' colour.
std::shared_ptr<engine::Texture> DrawChapter(const std::string& name, const Chapter& c) {
    constexpr int kSize = 64;
    std::vector<uint8_t> px(static_cast<size_t>(kSize * kSize * 4));
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            Color col = c.backgroundColor;
            // Later tests paint over earlier ones, so their order matters. The room covers x 8 to
            // 55 and y 6 to 49, and the floor sits 4 pixels inside it, which leaves a frame of
            // wall with rows 46 to 49 in the wall tops' colour.
            const bool room = x >= 8 && x < 56 && y >= 6 && y < 50;
            const bool floor = x >= 12 && x < 52 && y >= 10 && y < 46;
            if (room) col = c.wallColor;
            if (room && y >= 46) col = c.wallTopColor;
            if (floor) col = c.groundColor;
            const float dx = static_cast<float>(x) - 32.f, dy = static_cast<float>(y) - 48.f;
            // A disc of radius 8 around (32, 48); coming last, it also covers part of the floor in
            // rows 41 to 45.
            if (dx * dx + dy * dy < 64.f) col = c.wallTopColor;  // the vault door in the back wall
            uint8_t* p = &px[static_cast<size_t>((y * kSize + x) * 4)];
            p[0] = Byte(col.r);
            p[1] = Byte(col.g);
            p[2] = Byte(col.b);
            p[3] = 255;
        }
    return std::make_shared<engine::Texture>(name, kSize, kSize, std::move(px), engine::Texture::Wrap::Clamp);
}
}  // namespace

std::string ProgressionDisplay::EnvironmentSprite(const Chapter& chapter) {
    if (!chapter.environmentSprite.empty() && engine::Textures::Exists(chapter.environmentSprite))
        return chapter.environmentSprite;
    // Named after the chapter's colours, so equal chapters share one picture and a recoloured
    // chapter gets a new one.
    char name[96];
    // Each channel takes two hex digits, so the name is 35 characters long and fits the buffer. A
    // channel of 0.55 becomes 140 and prints as 8c.
    std::snprintf(name, sizeof name, "ChapterPicture_%02x%02x%02x_%02x%02x%02x_%02x%02x%02x",
                  Byte(chapter.backgroundColor.r), Byte(chapter.backgroundColor.g),
                  Byte(chapter.backgroundColor.b), Byte(chapter.groundColor.r), Byte(chapter.groundColor.g),
                  Byte(chapter.groundColor.b), Byte(chapter.wallColor.r), Byte(chapter.wallColor.g),
                  Byte(chapter.wallColor.b));
    if (!engine::Textures::Exists(name)) engine::Textures::Add(DrawChapter(name, chapter));
    return name;
}

engine::TweenManager* ProgressionDisplay::Tweens() {
    return scene() ? &scene()->tweens() : nullptr;
}

// The refreshes use levelsBank unchecked once this returns true, so it has to come first. Without
// a catalogue it logs an error and leaves the object's active state as it was.
bool ProgressionDisplay::ShowOutsideTutorial() {
    if (!levelsBank) {
        engine::Log::Error(typeName() + " on " + gameObject().path() + ": levelsBank: no catalogue");
        return false;
    }
    const bool tutorial = levelsBank->IsTutorial();
    gameObject().SetActive(!tutorial);
    return !tutorial;
}

void ProgressionDisplay::ShowMarkers() {
    // A row is authored for the longest chapter: markers past this chapter's rooms hide, and
    // the rest centre at the authored spacing, closer and smaller when a long chapter would
    // otherwise run past the row's width.
    const size_t count = levelsBank->GetCurrentChapter().subLevels.size();
    // The starting value of -1 means not yet measured. Measuring has to come before the loop below
    // moves and resizes the markers, or the authored values would be lost. Spacing stays 0, which
    // turns the layout off, when the first two markers or their rects are missing.
    if (markerSpacing_ < 0.f) {
        markerSpacing_ = 0.f;
        if (levelImages.size() >= 2 && levelImages[0] && levelImages[1]) {
            auto* a = levelImages[0]->gameObject().GetComponent<engine::RectTransform>();
            auto* b = levelImages[1]->gameObject().GetComponent<engine::RectTransform>();
            if (a && b) {
                markerSpacing_ = b->anchoredPosition.x - a->anchoredPosition.x;
                markerSize_ = a->sizeDelta;
            }
        }
    }
    float spacing = markerSpacing_;
    // Nine rooms at an authored spacing of 100 would span 800; with a rowWidth of 600 the spacing
    // becomes 600 / 8 = 75.
    if (count > 1 && std::abs(spacing) * static_cast<float>(count - 1) > rowWidth)
        spacing = std::copysign(rowWidth / static_cast<float>(count - 1), markerSpacing_);
    const float shrink = markerSpacing_ != 0.f ? std::abs(spacing / markerSpacing_) : 1.f;
    for (size_t i = 0; i < levelImages.size(); ++i) {
        engine::Image* marker = levelImages[i].get();
        if (!marker) continue;
        marker->gameObject().SetActive(i < count);
        auto* rt = marker->gameObject().GetComponent<engine::RectTransform>();
        if (!rt || markerSpacing_ == 0.f || i >= count) continue;
        // Centres the row on x = 0: nine markers 75 apart run from -300 to 300. Here count is at
        // least 1, so the unsigned subtraction cannot wrap.
        rt->anchoredPosition.x = (static_cast<float>(i) - static_cast<float>(count - 1) / 2.f) * spacing;
        // Size shrinks less than spacing: a shrink of 0.75 gives 0.9375 of the authored size, and
        // down to 0.8 the markers keep their full size.
        rt->sizeDelta = markerSize_ * std::min(1.f, shrink * 1.25f);
    }
}

void ProgressionDisplay::SetEnvironments() {
    if (engine::Image* img = currentChapterEnvironment.get())
        img->sprite = EnvironmentSprite(levelsBank->GetCurrentChapter());
    if (engine::Image* img = nextChapterEnvironment.get())
        img->sprite = EnvironmentSprite(levelsBank->GetNextChapter());
}

// The pulse starts from the marker's own colour, so callers set it to unDone first. It loops until
// killed, and the handles are kept so that a later refresh can do that.
void ProgressionDisplay::Beckon(engine::Image& marker, float delay) {
    engine::TweenManager* tweens = Tweens();
    if (!tweens) return;
    engine::Image* m = &marker;
    currentColorTween =
        tweens
            ->ColorTo(
                m, [m] { return m->color; }, [m](Color c) { m->color = c; }, current, kPulseSeconds)
            .SetLoops(-1, engine::LoopType::Yoyo)
            .SetEase(engine::Ease::InOutSine)
            .SetDelay(delay);
    currentScaleTween = tweens->DOScale(marker.transform(), kPulseScale, kPulseSeconds)
                            .SetLoops(-1, engine::LoopType::Yoyo)
                            .SetEase(engine::Ease::InOutSine)
                            .SetDelay(delay);
}

void ProgressionDisplay::UpdateMenuDisplay() {
    if (!ShowOutsideTutorial()) return;
    // The pulse does not end by itself; left running, it would overwrite the colours set in the
    // loop below.
    currentColorTween.Kill();
    currentScaleTween.Kill();
    ShowMarkers();
    for (size_t i = 0; i < levelImages.size(); ++i) {
        engine::Image* marker = levelImages[i].get();
        if (!marker) continue;
        // A negative ID counts as 0; cast to size_t unclamped, it would be huge and mark every
        // level done.
        const auto s = static_cast<size_t>(std::max(levelsBank->GetCurrentSubLevelID(), 0));
        if (i < s) {
            marker->color = done;
            continue;
        }
        marker->color = unDone;
        if (i == s) Beckon(*marker, 0.f);
    }
    SetEnvironments();
}

void EndingProgressionDisplay::PlayWon(engine::Image& marker) {
    engine::TweenManager* tweens = Tweens();
    // Set before the null check, so the won marker stands out even when nothing can animate it.
    marker.color = current;
    if (!tweens) return;
    engine::Image* m = &marker;
    engine::Transform& t = marker.transform();
    // Waits 1 s, swells over 0.5 s, shakes for 1 s while turning to the won colour, and
    // shrinks back from 2 s to 2.3 s.
    currentScaleTween = tweens->DOScale(t, 1.5f, 0.5f).SetEase(engine::Ease::OutCubic).SetDelay(1.f);
    // The shake and the colour change begin at 1.5 s, as the swell ends; the shake lasts until 2.5
    // s, slightly past the shrink.
    currentRotationTween = tweens->DOShakeRotation(t, 1.f, engine::Vec3{30.f}, 10, 90.f, true).SetDelay(1.5f);
    currentColorTween = tweens
                            ->ColorTo(
                                m, [m] { return m->color; }, [m](Color c) { m->color = c; }, done, 0.1f)
                            .SetDelay(1.5f);
    currentScaleTween = tweens->DOScale(t, 1.f, 0.3f).SetEase(engine::Ease::InCubic).SetDelay(2.f);
}

void EndingProgressionDisplay::InitEndingDisplay() {
    if (!ShowOutsideTutorial()) return;
    currentColorTween.Kill();
    currentScaleTween.Kill();
    currentRotationTween.Kill();
    ShowMarkers();
    const int s = levelsBank->GetCurrentSubLevelID();
    const int count = static_cast<int>(levelsBank->GetCurrentChapter().subLevels.size());
    // One rule for every position: the won marker animates, those before it are done, the next
    // one (if the chapter has it) beckons once the won marker is back to its size.
    for (size_t idx = 0; idx < levelImages.size(); ++idx) {
        engine::Image* marker = levelImages[idx].get();
        if (!marker) continue;
        const int i = static_cast<int>(idx);
        if (i < s) {
            marker->color = done;
        } else if (i == s) {
            PlayWon(*marker);
        } else {
            marker->color = unDone;
            // With five rooms and s = 2, markers 0 and 1 are done, 2 plays the win, 3 beckons and
            // 4 stays unDone; with s = 4 none beckons. The 2.3 s delay matches the end of
            // PlayWon's shrink.
            if (i == s + 1 && s + 1 < count) Beckon(*marker, 2.3f);
        }
    }
    SetEnvironments();
}

namespace {
template <class T>
void RegisterDisplayFields(engine::TypeBuilder<T>& t) {
    t.Field("levelsBank", &T::levelsBank, "the level catalogue: chapter position and chapter data");
    t.Field("levelImages", &T::levelImages, "the level markers, index 0 = the chapter's first level");
    t.Field("currentChapterEnvironment", &T::currentChapterEnvironment,
            "shows the current chapter's picture");
    t.Field("nextChapterEnvironment", &T::nextChapterEnvironment, "shows the next chapter's picture");
    t.Field("unDone", &T::unDone, "marker colour of levels not yet reached");
    t.Field("done", &T::done, "marker colour of won levels");
    t.Field("current", &T::current, "colour of the level in focus");
    t.Field("rowWidth", &T::rowWidth,
            "canvas units the markers' centres may span; a long chapter's markers close up");
}
}  // namespace

LL_REGISTER_TYPE(ProgressionDisplay, "ProgressionDisplay") {
    t.Base<engine::Component>();
    RegisterDisplayFields(t);
    t.Op("UpdateMenuDisplay", &ProgressionDisplay::UpdateMenuDisplay);
}

// Adds only its own operation; the shared fields are registered on the base type.
LL_REGISTER_TYPE(EndingProgressionDisplay, "EndingProgressionDisplay") {
    t.Base<ProgressionDisplay>();
    t.Op("InitEndingDisplay", &EndingProgressionDisplay::InitEndingDisplay);
}

}  // namespace game
