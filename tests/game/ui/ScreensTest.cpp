/*
 * Builds screens from a template made in code, instantiates them in the fixture's scene and drives
 * them through Open, Close and StartLevel. The tests then read back whether the canvas is enabled,
 * which clip plays and what the room label says. Canvas timing is counted in whole frames, so the
 * expected values depend on the fixture's frame step. The label cases feed the saved index through
 * Prefs rather than through the bank object.
 */
#include <climits>
#include "UiFixture.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/core/Registry.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Text.h"
#include "game/levels/LevelsBank.h"
#include "game/ui/EndingCanvas.h"
#include "game/ui/InGameCanvas.h"

using namespace engine;

namespace {

// A clip of `length` seconds that changes nothing.
AnimationClip Clip(const std::string& name, float length) {
    AnimationClip c;
    c.name = name;
    c.length = length;
    return c;
}

class ScreensTest : public UiFixture {
protected:
    // A screen as a template would hold it: canvas, clip player and the screen component.
    template <class Screen>
    Screen* MakeScreen(float closeLength) {
        // Each call replaces the template held by the fixture. The references are set on the
        // template's component, while the pointer returned belongs to the instance in the scene.
        proto = std::make_unique<GameObject>("Screen");
        auto* canvas = proto->AddComponent<Canvas>();
        auto* anim = proto->AddComponent<ClipPlayer>();
        anim->clips = {Clip("Open", 0.25f), Clip("Close", closeLength)};
        auto* screen = proto->AddComponent<Screen>();
        screen->canvas = Ref<Canvas>(canvas);
        screen->anim = Ref<ClipPlayer>(anim);
        GameObject* go = scene->Instantiate(*proto);
        return go->GetComponent<Screen>();
    }
    std::unique_ptr<GameObject> proto;
};

TEST_F(ScreensTest, ScreensStartHiddenAndOpenShowsThem) {
    auto* screen = MakeScreen<game::EndingCanvas>(0.25f);
    // No frame has run yet, so the canvas must already be disabled when Instantiate returns.
    EXPECT_FALSE(screen->canvas->enabled());
    screen->Open();
    EXPECT_TRUE(screen->canvas->enabled());
    EXPECT_TRUE(screen->anim->IsPlaying("Open"));
}

// The canvas stays up until the frame times summed from the Close call reach the clip's
// length; the clip's own end does not hide it.
TEST_F(ScreensTest, CloseHidesTheCanvasOnceTheCloseClipsLengthHasPassed) {
    struct Case {
        float length;
        int framesShown;  // frames after Close with the canvas still enabled
    };
    // With frames of 1/64 s, 0.25 s is reached on the 16th frame, leaving 15 shown; 0.26 s is
    // 16.64 frames, so the 17th hides it after 16. A clip of one frame is hidden by the first.
    for (const Case c : {Case{0.25f, 15}, Case{0.26f, 16}, Case{1.f / 64.f, 0}}) {
        auto* screen = MakeScreen<game::EndingCanvas>(c.length);
        screen->Open();
        Frame();
        screen->Close();
        EXPECT_TRUE(screen->anim->IsPlaying("Close"));
        int shown = 0;
        // The cap of 100 ends the loop if the canvas never hides, and the count then fails the
        // comparison.
        while (screen->canvas->enabled() && shown < 100) {
            Frame();
            if (screen->canvas->enabled()) ++shown;
        }
        EXPECT_EQ(shown, c.framesShown) << "close clip of " << c.length << " s";
        scene->Clear();
    }
}

TEST_F(ScreensTest, AZeroLengthCloseHidesAtOnce) {
    auto* screen = MakeScreen<game::EndingCanvas>(0.f);
    screen->Open();
    screen->Close();
    // No frame runs after Close, so the hiding has to happen inside the call itself.
    EXPECT_FALSE(screen->canvas->enabled());
}

class Probe : public Component {
public:
    std::vector<std::string> calls;
    void Mark() { calls.push_back("mark"); }
};
LL_REGISTER_TYPE(Probe, "ScreensTestProbe") {
    t.Base<Component>();
    t.Op("Mark", &Probe::Mark);
}

TEST_F(ScreensTest, RoomLabelShowsTheSavedIndexPlusOneAndHidesInTheTutorial) {
    game::LevelsBank bank;
    GameObject& labelObject = scene->CreateGameObject("Label");
    auto* label = labelObject.AddComponent<Text>();
    auto* screen = MakeScreen<game::InGameCanvas>(0.25f);
    screen->levelText = Ref<Text>(label);
    screen->levelsBank = &bank;
    struct Case {
        int savedIndex;
        bool shown;
        const char* text;
    };
    // The INT_MAX row needs the one added in a type wider than a 32-bit int, or the sum would
    // overflow.
    const Case cases[] = {
        {0, true, "~ Room 1 ~"},
        {-1, false, nullptr},  // the tutorial
        {7, true, "~ Room 8 ~"},
        {123, true, "~ Room 124 ~"},  // past the last level the number keeps growing
        {INT_MAX, true, "~ Room 2147483648 ~"},
    };
    for (const Case& c : cases) {
        Prefs::SetInt("CurrentLevelID", c.savedIndex);
        // Resetting the text for each case shows that the tutorial leaves the label's text
        // untouched as well as hiding it.
        label->text = "unchanged";
        screen->StartLevel();
        EXPECT_EQ(labelObject.activeSelf(), c.shown) << c.savedIndex;
        EXPECT_EQ(label->text, c.shown ? c.text : "unchanged") << c.savedIndex;
    }
}

TEST_F(ScreensTest, MissingReferencesAreReportedNotCrashed) {
    // Neither levelText nor levelsBank is set here; StartLevel must return normally and log a
    // message naming both.
    auto* screen = MakeScreen<game::InGameCanvas>(0.25f);
    screen->StartLevel();
    EXPECT_TRUE(std::any_of(Log::Recorded().begin(), Log::Recorded().end(), [](const std::string& l) {
        return l.find("levelText and levelsBank") != std::string::npos;
    }));
}

}  // namespace
