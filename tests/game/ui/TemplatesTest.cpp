// The authored screens and transition overlay (assets/templates/ui), driven by the pointer.
#include "UiFixture.h"
#include "engine/assets/Assets.h"
#include "engine/core/Registry.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "engine/platform/Haptics.h"
#include "engine/ui/Image.h"
#include "game/ui/EndingCanvas.h"
#include "game/ui/InGameCanvas.h"
#include "game/ui/PauseCanvas.h"
#include "game/ui/SettingsManager.h"
#include "game/ui/UITransition.h"

using namespace engine;

namespace {

// Notes the calls it receives and the time scale at that moment.
class CallProbe : public Component {
public:
    // One entry per call, in order: the method's name and the global time scale read inside the
    // call. A handler run after time was restored records 1, one run while still paused records 0.
    std::vector<std::pair<std::string, float>> calls;
    void Restart() { calls.emplace_back("restart", Time::timeScale); }
    void Home() { calls.emplace_back("home", Time::timeScale); }
    void Settings() { calls.emplace_back("settings", Time::timeScale); }
};
// The strings given to Op are the names the tests later pass to AddCall, so a renamed entry here
// must be renamed there too.
LL_REGISTER_TYPE(CallProbe, "TemplatesTestCallProbe") {
    t.Base<Component>();
    t.Op("Restart", &CallProbe::Restart);
    t.Op("Home", &CallProbe::Home);
    t.Op("Settings", &CallProbe::Settings);
}

// Notes when the scene event reached it and how covered the screen was then.
class CoverProbe : public Component {
public:
    // One alpha per call, so the size counts the calls and the values tell how opaque the cover
    // was: 0 is clear, 1 is full.
    std::vector<float> coverWhenCalled;
    // Not owned. It must be set before Mark can run, since Mark dereferences it unchecked.
    game::UITransition* transition = nullptr;
    void Mark() { coverWhenCalled.push_back(transition->anim->GetComponent<CanvasGroup>()->alpha); }
};
LL_REGISTER_TYPE(CoverProbe, "TemplatesTestCoverProbe") {
    t.Base<Component>();
    t.Op("Mark", &CoverProbe::Mark);
}

// Unlike tests that build their objects in code, these instantiate the authored templates, so the
// assets root must be set before the first Make. The checks therefore depend on the names, paths
// and clips in those template files.
class TemplatesTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // The environment variable wins at run time; otherwise the build's LL_SOURCE_DIR macro is
        // used. The quoted name is a plain string, which the macro does not replace.
        const char* src = std::getenv("LL_SOURCE_DIR");
        Assets::Get().SetRoot(std::string(src ? src : LL_SOURCE_DIR) + "/assets");
    }
    void TearDown() override {
        Assets::Get().Reset();
        UiFixture::TearDown();
    }
    // A missing template is recorded as a failure that does not stop the test, and null comes
    // back, so the caller has to assert on the result before using it.
    GameObject* Make(const std::string& name) {
        const GameObject* proto = Assets::Get().Template(name);
        EXPECT_NE(proto, nullptr) << name << ": " << ::testing::PrintToString(MyProblems());
        return proto ? scene->Instantiate(*proto) : nullptr;
    }
    // Keeps the problems whose text mentions templates/ui/, so a fault in some other asset does
    // not fail these tests.
    std::vector<std::string> MyProblems() const {
        std::vector<std::string> mine;
        for (auto& p : Assets::Get().problems())
            if (p.find("templates/ui/") != std::string::npos) mine.push_back(p);
        return mine;
    }
    // The midpoint of two opposite screen corners: (100, 200) and (300, 260) give (200, 230). The
    // rectangle is read at the moment of the call, so an element still moving gives a point that
    // soon goes stale.
    static Vec2 Centre(const GameObject& go) {
        Vec2 a, b;
        go.GetComponent<RectTransform>()->GetScreenRect(a, b);
        return (a + b) * 0.5f;
    }
    // Press and release are both queued before a frame runs; the two frames then let the UI handle
    // them. Time moves on by 2/64 s, which callers count on being shorter than a transition's
    // covering clip.
    void Tap(Vec2 p) {
        Input::PushPointer(p, true);
        Input::PushPointer(p, false);
        Frames(2);
    }
    static constexpr Vec2 kMiddle{kWidth / 2.f, kHeight / 2.f};
};

TEST_F(TemplatesTest, TheScreensLoadWithoutProblems) {
    for (const char* name :
         {"InGameCanvas", "EndingCanvas", "TransitionOverlay", "PauseCanvas", "SettingsCanvas"})
        EXPECT_NE(Assets::Get().Template(name), nullptr) << name;
    EXPECT_TRUE(MyProblems().empty()) << ::testing::PrintToString(MyProblems());
}

// With outOnAwake the overlay stays active after uncovering the scene: the player must still
// be able to play, so it must not catch the pointer then.
TEST_F(TemplatesTest, TheOverlayCatchesThePointerOnlyWhileItCovers) {
    GameObject* root = Make("TransitionOverlay");
    ASSERT_NE(root, nullptr);
    auto* transition = root->GetComponent<game::UITransition>();
    GameObject& overlay = transition->anim->gameObject();
    Frame();
    EXPECT_TRUE(UI::IsOverUI(kMiddle)) << "the scene starts covered";
    // FramesUntil gives up after 1000 frames without failing, so the checks after it are what
    // report a clip that never ends.
    FramesUntil([&] { return !transition->anim->isPlaying(); });
    EXPECT_TRUE(overlay.activeSelf());
    EXPECT_FALSE(UI::IsOverUI(kMiddle)) << "uncovered: the pointer goes through";

    int calls = 0;
    // The checks inside the callback count only if it runs, which the later check of calls == 1
    // proves.
    transition->StartTransition([&] {
        ++calls;
        EXPECT_TRUE(UI::IsOverUI(kMiddle));
        EXPECT_EQ(overlay.GetComponent<CanvasGroup>()->alpha, 1.f) << "the change is hidden";
    });
    Frame();
    EXPECT_TRUE(UI::IsOverUI(kMiddle)) << "a transition holds the pointer back from its start";
    // After a started transition the overlay is deactivated, so its active flag marks the end
    // here. After the first uncovering it stays active, and the end of the clip has to be used
    // instead.
    FramesUntil([&] { return !overlay.activeSelf(); });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(UI::IsOverUI(kMiddle));
}

TEST_F(TemplatesTest, TheEndingButtonsLeadBehindTheTransition) {
    struct Case {
        const char* button;
        bool nextRoom;
    };
    for (const Case c : {Case{"Buttons/NextRoomButton", true}, Case{"Buttons/MenuButton", false}}) {
        GameObject* overlayRoot = Make("TransitionOverlay");
        GameObject* endingRoot = Make("EndingCanvas");
        ASSERT_TRUE(overlayRoot && endingRoot);
        auto* transition = overlayRoot->GetComponent<game::UITransition>();
        auto* ending = endingRoot->GetComponent<game::EndingCanvas>();
        auto* probe = scene->CreateGameObject("Probe").AddComponent<CoverProbe>();
        probe->transition = transition;
        (c.nextRoom ? ending->onNextRoom : ending->onGoingToMenu).AddCall(*probe, "Mark");
        EXPECT_FALSE(ending->canvas->enabled()) << "hidden until opened";

        // The starting cover catches the pointer, so a tap made before it clears would not reach
        // the button.
        FramesUntil([&] { return !transition->anim->isPlaying(); });
        ending->Open();
        // The button's centre is measured only once the opening clip has finished and the layout
        // is at rest.
        FramesUntil([&] { return !ending->anim->isPlaying(); });
        Tap(Centre(*endingRoot->Find(c.button)));
        EXPECT_TRUE(probe->coverWhenCalled.empty()) << "nothing changes before the screen is covered";
        EXPECT_TRUE(transition->anim->IsPlaying("In"));
        Tap(Centre(*endingRoot->Find(c.button)));  // a second press does not start a second transition

        FramesUntil([&] { return !probe->coverWhenCalled.empty(); });
        ASSERT_EQ(probe->coverWhenCalled.size(), 1u) << c.button;
        EXPECT_EQ(probe->coverWhenCalled[0], 1.f);
        EXPECT_TRUE(ending->anim->IsPlaying("Close")) << "the screen closes behind the cover";
        EXPECT_TRUE(ending->canvas->enabled());
        FramesUntil([&] { return !transition->anim->gameObject().activeSelf(); });
        EXPECT_FALSE(ending->canvas->enabled());
        // Counted again after the whole transition, because a second one begun by the second press
        // could raise its event later than the first check.
        EXPECT_EQ(probe->coverWhenCalled.size(), 1u);
        EXPECT_FALSE(UI::IsOverUI(kMiddle));
        scene->Clear();
    }
}

TEST_F(TemplatesTest, TheInGameScreenShowsTheRoomWithoutBlockingPlay) {
    // The stored level counts from zero: 2 is shown as Room 3.
    Prefs::SetInt("CurrentLevelID", 2);
    GameObject* root = Make("InGameCanvas");
    ASSERT_NE(root, nullptr);
    auto* screen = root->GetComponent<game::InGameCanvas>();
    ASSERT_NE(screen->levelsBank, nullptr);
    screen->Open();
    screen->StartLevel();
    Frames(30);
    EXPECT_EQ(screen->levelText->text, "~ Room 3 ~");
    EXPECT_TRUE(screen->canvas->enabled());
    EXPECT_FALSE(UI::IsOverUI(Centre(screen->levelText->gameObject())));
    // A negative level has no room to name. StartLevel reads the stored value again, so the same
    // screen now hides its label.
    Prefs::SetInt("CurrentLevelID", -1);
    screen->StartLevel();
    EXPECT_FALSE(screen->levelText->gameObject().activeSelf());
}

}  // namespace

namespace {

TEST_F(TemplatesTest, ThePausePanelStopsTimeAndEachButtonLeavesItOneWay) {
    struct Case {
        const char* button;
        const char* call;  // what the panel raises; empty: nothing
        bool staysOpen;
    };
    for (const Case c : {Case{"ResumeButton", "", false}, Case{"RestartButton", "restart", false},
                         Case{"HomeButton", "home", false}, Case{"SettingsButton", "settings", true}}) {
        SCOPED_TRACE(c.button);
        GameObject* root = Make("PauseCanvas");
        ASSERT_TRUE(root);
        auto* pause = root->GetComponent<game::PauseCanvas>();
        auto* probe = scene->CreateGameObject("Probe").AddComponent<CallProbe>();
        // All three events go to one probe, so a button that raises the wrong event, or two of
        // them, shows up in the list.
        pause->onRestart.AddCall(*probe, "Restart");
        pause->onHome.AddCall(*probe, "Home");
        pause->onSettings.AddCall(*probe, "Settings");
        Frame();
        EXPECT_FALSE(pause->canvas->enabled());

        pause->PAUSE();
        Frame();
        EXPECT_EQ(Time::timeScale, 0.f);
        EXPECT_TRUE(pause->canvas->enabled());
        Tap(Centre(*root->Find(c.button)));  // the panel works while time stands still
        EXPECT_EQ(pause->isOpen(), c.staysOpen);
        EXPECT_EQ(Time::timeScale, c.staysOpen ? 0.f : 1.f);
        EXPECT_EQ(pause->canvas->enabled(), c.staysOpen);
        if (*c.call) {
            ASSERT_EQ(probe->calls.size(), 1u);
            EXPECT_EQ(probe->calls[0].first, c.call);
            // Restart and home must find the scale already back at 1, so the panel closes before
            // raising them. Settings leaves the panel open and is raised at 0.
            EXPECT_EQ(probe->calls[0].second, c.staysOpen ? 0.f : 1.f)
                << "restart and home run in normal time";
        } else {
            EXPECT_TRUE(probe->calls.empty());
        }
        scene->Clear();
        // Only the settings case arrives here still paused; in the other three the scale is
        // already 1.
        EXPECT_EQ(Time::timeScale, 1.f) << "a scene torn down while paused leaves time running";
        // The scale is global and the check above does not stop the test, so it is put back by
        // hand to keep a failure out of the next case.
        Time::timeScale = 1.f;
    }
}

TEST_F(TemplatesTest, ThePausePanelStaysShutWhileABlockingScreenShowsAndEscToggles) {
    GameObject* root = Make("PauseCanvas");
    ASSERT_TRUE(root);
    auto* pause = root->GetComponent<game::PauseCanvas>();
    auto* menu = scene->CreateGameObject("Menu").AddComponent<Canvas>();
    // The blocker is asked at each toggle, not once: disabling the same canvas below is enough to
    // let the panel open.
    pause->blockers.emplace_back(menu);
    pause->TOGGLE();
    EXPECT_FALSE(pause->isOpen()) << "no pause over the menu";
    EXPECT_EQ(Time::timeScale, 1.f);
    menu->SetEnabled(false);
    pause->TOGGLE();
    EXPECT_TRUE(pause->isOpen());
    pause->TOGGLE();
    EXPECT_FALSE(pause->isOpen());
    EXPECT_EQ(Time::timeScale, 1.f);
}

TEST_F(TemplatesTest, TheSettingsTogglesShowTheirStateOnTheKnobAndDoneCloses) {
    // Stored before the screen is made, because the toggles read it at creation. Haptic is left
    // unset in the fresh store and so starts on, which is why one tap later stores 0.
    Prefs::SetInt("sound", 0);
    GameObject* root = Make("SettingsCanvas");
    ASSERT_TRUE(root);
    auto* settings = root->GetComponent<game::SettingsManager>();
    auto* screen = root->GetComponent<game::UIBehaviourBase>();
    GameObject* soundKnob = root->Find("Panel/SoundToggle/Knob");
    // Checked before Open and before any frame, so the knob must take its look at creation.
    EXPECT_FLOAT_EQ(soundKnob->transform().localScale().x, game::SettingsManager::kOffScale);
    screen->Open();
    Frames(2);
    // The tap lands on the toggle, while the state is shown on its Knob child.
    Tap(Centre(*root->Find("Panel/SoundToggle")));
    Frames(20);  // the press feel is over
    EXPECT_EQ(Prefs::GetInt("sound"), 1);
    EXPECT_EQ(soundKnob->GetComponent<Image>()->color, settings->onColor);
    EXPECT_FLOAT_EQ(soundKnob->transform().localScale().x, game::SettingsManager::kOnScale);
    Tap(Centre(*root->Find("Panel/HapticToggle")));
    EXPECT_EQ(Prefs::GetInt("haptic"), 0);
    Tap(Centre(*root->Find("Panel/DoneButton")));
    EXPECT_FALSE(screen->canvas->enabled());
    // The haptic tap turned this global flag off; it is restored so that later tests do not lose
    // their pulses.
    Haptics::enabled = true;
}

}  // namespace
