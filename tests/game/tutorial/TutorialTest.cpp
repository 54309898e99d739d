// The tutorial frame by frame on a small fixture: a coach built in code, a level root with the
// key, one other device, two block walls and the floor piece, five robbers, and a stand-in for
// the drawing control that changes the selection and the robbers' groups at a release, in the
// frame's per-frame step, as the real control does. Frames are 1/64 s, so every wait of the
// routine ends on an exact frame.
#include <gtest/gtest.h>
#include <filesystem>
#include <functional>
#include <memory>
#include "EngineTest.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Material.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/crowd/CrowdRuntimeReference.h"
#include "game/crowd/FlockAgent.h"
#include "game/devices/SafeDoorKey.h"
#include "game/levels/Chapter.h"
#include "game/levels/LevelData.h"
#include "game/levels/LevelManager.h"
#include "game/levels/LevelsBank.h"
#include "game/tutorial/GestureTutoAnimSystem.h"
#include "game/tutorial/LevelSystemTuto.h"
#include "game/tutorial/TutorialManager.h"

namespace tutorial_test {
namespace {

using engine::GameObject;
using engine::Input;
using engine::Vec2;
using engine::Vec3;
using game::GestureTutoAnimSystem;
using game::TutorialStep;

// A power of two, so 1/64 is exact in binary floating point and the sums of frames stay exact too.
// That is what lets the tests compare times with plain < and count frames to the last one.
constexpr float kDt = 1.f / 64.f;
constexpr int kHalfSecond = 32;  // frames
// Gestures are given as fractions of this size: {0.5, 0.2} is the pixel (500, 400).
constexpr Vec2 kScreen{1000.f, 2000.f};

// The level root with the crowd list it inherits within reach of the test.
class TutoUnderTest : public game::LevelSystemTuto {
public:
    using LevelSystem::crowdRuntimeReference;
};

// A device that records when it was initialised.
class ProbeModule : public game::LD_Module {
public:
    // Stays at -1 until Init runs. The time may well be 0 at that moment, so a test has to check
    // for >= 0, not for > 0.
    float initAt = -1.f;
    void Init(game::LevelRoot&) override { initAt = engine::Time::time; }
};

// Stands in for the drawing control: what a press and a release do to the selection and the
// groups, run in the frame's per-frame step, before the routine looks.
class StandInDrawing : public engine::Component {
public:
    // Either may be left empty, and Update then skips it. If a press and a release fall in one
    // frame, the press is handled first.
    std::function<void()> onPress, onRelease;
    void Update() override {
        if (Input::GetMouseButtonDown(0) && onPress) onPress();
        if (Input::GetMouseButtonUp(0) && onRelease) onRelease();
    }
};

class TutorialTest : public EngineTest {
protected:
    // Runs before each test and again by hand for each row of the table tests, so whatever a row
    // leaves behind has to be rebuilt or emptied here. `next` is not reset: a test sets it before
    // a release whose answer matters.
    void SetUp() override {
        engine::Log::SetQuiet(true);
        robbers.clear();  // a table case starts over on the same fixture
        walls.clear();
        Input::SetScriptedOnly(true);
        Input::SetScreenSize(static_cast<int>(kScreen.x), static_cast<int>(kScreen.y));
        scene = std::make_unique<engine::Scene>();
        scene->GetSystem<engine::InputSystem>();
        crowd = std::make_unique<game::CrowdRuntimeReference>();
        overlayMat = std::make_unique<engine::Material>();
        BuildCrowd();
        BuildCoach();
        drawing = scene->CreateGameObject("Drawing").AddComponent<StandInDrawing>();
        // The real control's answers: a lasso selects the whole crowd, a path gives it a group.
        drawing->onRelease = [this] { Answer(); };
    }
    // Members are destroyed in reverse order of declaration, which would take the crowd and the
    // overlay material away before the scene whose components point at them. Resetting the scene
    // here makes it go first. The raw pointers into it dangle from now until SetUp and BuildLevel
    // set them again.
    void TearDown() override { scene.reset(); }

    void BuildCrowd() {
        for (int i = 0; i < 5; ++i) {
            GameObject& go = scene->CreateGameObject("Robber" + std::to_string(i));
            // The robbers stand at x = -2, -1, 0, 1, 2 on the line z = -7, so robbers[2] is the
            // one at x = 0, in line with the coach's waypoints.
            go.transform().SetPosition({static_cast<float>(i) - 2.f, 0.f, -7.f});
            game::FlockAgent* agent = go.AddComponent<game::FlockAgent>();
            agent->alive = true;
            robbers.push_back(agent);
        }
    }

    void BuildCoach() {
        GameObject& root = scene->CreateGameObject("Coach");
        // Inactive until the references below are filled in, so nothing that runs on activation
        // meets a half-wired coach. BuildLevel does the same with its root.
        root.SetActive(false);
        auto* player = root.AddComponent<engine::ClipPlayer>();
        engine::AnimationClip clip;
        clip.name = "Selection";
        clip.length = 2.f;
        // A looping clip does not run out by itself, so when a test sees isPlaying() turn false,
        // something has stopped it.
        clip.loop = true;
        player->AddClip(clip);
        // The hand, both trails and the arrow all hang below this object, so switching it off
        // hides them together. The tests for a hidden hand look at this one object.
        GameObject& point = scene->CreateGameObject("DrawPoint", &root);
        GameObject& holder = scene->CreateGameObject("HandHolder", &point);
        GameObject& handGo = scene->CreateGameObject("Hand", &holder);
        GameObject& lasso = scene->CreateGameObject("SelectionTrail", &point);
        GameObject& path = scene->CreateGameObject("DrivingTrail", &point);
        GameObject& arrowGo = scene->CreateGameObject("Arrow", &path);
        GameObject& way = scene->CreateGameObject("TutoWay", &root);
        // Waypoints at z = -5, -3 and -1, all at x = 0. The last one is the farthest point the
        // path mime is expected to reach.
        for (int i = 0; i < 3; ++i)
            scene->CreateGameObject("Way" + std::to_string(i), &way)
                .transform()
                .SetPosition({0.f, 0.f, -5.f + 2.f * static_cast<float>(i)});
        GameObject& canvas = scene->CreateGameObject("Canvas", &root);
        canvas.AddComponent<engine::Canvas>();
        GameObject& planeGo = scene->CreateGameObject("DarkPlane", &canvas);
        GameObject& textGo = scene->CreateGameObject("TutoText", &canvas);
        textGo.AddComponent<engine::RectTransform>();

        coach = root.AddComponent<GestureTutoAnimSystem>();
        coach->crowdRuntimeReference = crowd.get();
        coach->anim = engine::Ref<engine::ClipPlayer>(player);
        coach->selectionTrail =
            engine::Ref<engine::TrailRenderer>(lasso.AddComponent<engine::TrailRenderer>());
        coach->drivingTrail = engine::Ref<engine::TrailRenderer>(path.AddComponent<engine::TrailRenderer>());
        coach->drivingArrow =
            engine::Ref<engine::SpriteRenderer>(arrowGo.AddComponent<engine::SpriteRenderer>());
        coach->hand = engine::Ref<engine::SpriteRenderer>(handGo.AddComponent<engine::SpriteRenderer>());
        auto* plane = planeGo.AddComponent<engine::Image>();
        // The fixture keeps the material, so a test can read the render queue the level gives it
        // through overlayMat.
        plane->material = overlayMat.get();
        plane->raycastTarget = false;  // as authored: the pointer goes through until the tutorial holds it
        coach->darkPlane = engine::Ref<engine::Image>(plane);
        coach->handHolder = engine::Ref<GameObject>(&holder);
        coach->drawPoint = engine::Ref<GameObject>(&point);
        coach->tutoWayHolder = engine::Ref<GameObject>(&way);
        coach->tutoText = engine::Ref<engine::Text>(textGo.AddComponent<engine::Text>());
        root.SetActive(true);
    }

    // The tutorial level: the key, a probe device, two block walls, the floor piece.
    TutoUnderTest& BuildLevel(TutorialStep step) {
        GameObject& root = scene->CreateGameObject("Level");
        root.SetActive(false);
        GameObject& keyGo = scene->CreateGameObject("Key", &root);
        key = keyGo.AddComponent<game::SafeDoorKey>();
        probe = scene->CreateGameObject("Device", &root).AddComponent<ProbeModule>();
        // Each wall starts at y = 0.75 with a height scale of 1.5. The key test expects it to end
        // at -0.5 - 1.5 = -2, a descent of 2.75.
        for (float x : {-2.f, 2.f}) {
            GameObject& wall = scene->CreateGameObject("BlockWall", &root);
            wall.transform().SetPosition({x, 0.75f, -1.f});
            wall.transform().SetLocalScale({3.f, 1.5f, 0.6f});
            walls.push_back(&wall);
        }
        ground = &scene->CreateGameObject("MovingWallsGround", &root);
        level = root.AddComponent<TutoUnderTest>();
        level->crowdRuntimeReference = crowd.get();
        // Set before Start calls Init, because the step decides whether the routine runs at all.
        level->tutorialStep = step;
        level->gesturesAnim = engine::Ref<GestureTutoAnimSystem>(coach);
        for (GameObject* w : walls) level->blockWalls.emplace_back(w);
        level->movingWallsGroundGO = engine::Ref<GameObject>(ground);
        root.SetActive(true);
        GameObject& managerGo = scene->CreateGameObject("LevelManager");
        managerGo.SetActive(false);  // only its handle is needed
        manager = managerGo.AddComponent<game::LevelManager>();
        return *level;
    }
    // The level initialised; `frames` then run without a finger.
    void Start(TutorialStep step = TutorialStep::ControlsAndKey) { BuildLevel(step).Init(*manager); }

    // ---- Frames and the finger ----
    void Frame() { scene->Step(kDt); }
    // Pushes no pointer event, so a finger put down by Press stays down through these frames until
    // Release.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // A press at screen fraction `from`, `held` frames moving to `to`, a release there.
    void Gesture(Vec2 from, Vec2 to, int held = 8) {
        // Takes held + 2 frames: one for the press, one per move and one for the release, so 10 by
        // default. The last move already lands on `to`, and the release adds no distance. From
        // {0.5, 0.2} to {0.5, 0.4} the finger goes from y = 400 to 800 in steps of 50 pixels.
        Press(from);
        for (int i = 1; i <= held; ++i) {
            Input::PushPointer((from + (to - from) * (static_cast<float>(i) / held)) * kScreen, true);
            Frame();
        }
        Release(to);
    }
    void Press(Vec2 at) {
        Input::PushPointer(at * kScreen, true);
        Frame();
    }
    void Release(Vec2 at) {
        Input::PushPointer(at * kScreen, false);
        Frame();
    }

    // What the next release does, as the drawing control would have decided it.
    enum class Next { Nothing, SelectAll, PathForSelected, PathWithoutJoining };
    // Called at each release through drawing->onRelease. `next` keeps its value afterwards, so a
    // second gesture gets the same answer unless the test changes it.
    void Answer() {
        switch (next) {
            case Next::Nothing:
                return;
            case Next::SelectAll:
                // Emptied first, so that a second lasso does not list the robbers twice.
                crowd->selectedAgents.clear();
                for (game::FlockAgent* r : robbers) {
                    r->selected = true;
                    // Takes the robber out of the group an earlier path gave it. A new path then
                    // has to be drawn before it counts as joined.
                    r->groupIndex = -1;
                    crowd->selectedAgents.emplace_back(r);
                }
                return;
            case Next::PathForSelected:
                // The 3 only has to differ from the -1 set by the lasso. With an empty selection
                // nobody joins.
                for (auto& r : crowd->selectedAgents) r->groupIndex = 3;
                return;
            case Next::PathWithoutJoining:
                return;
        }
    }
    // A lasso that selects nothing: the selection is emptied at the press, as a new lasso does.
    void LassoAroundNobody() {
        drawing->onPress = [this] {
            // The flags are cleared while the list still names the robbers; once it is emptied,
            // they could no longer be found through it.
            for (auto& r : crowd->selectedAgents) r->selected = false;
            crowd->selectedAgents.clear();
        };
        next = Next::Nothing;
        Gesture({0.8f, 0.3f}, {0.85f, 0.32f});
        // Removed again, or each later press would empty the selection, including the press that
        // starts a path.
        drawing->onPress = nullptr;
    }
    void LassoAll() {
        next = Next::SelectAll;
        Gesture({0.5f, 0.2f}, {0.5f, 0.4f});
    }

    bool Blocked() const { return coach->Blocking(); }
    std::string Text() const { return coach->ShownText(); }
    float TextAlpha() const { return coach->tutoText->color.a; }
    float PlaneAlpha() const { return coach->darkPlane->color.a; }

    // Runs until the frame at which the selection step is over and the driving prompt shows.
    void ReachDrivingStep() {
        // Three stretches: the opening of 32 frames, the lasso of 10, then 33 more, which are the
        // step's one-frame wait and the half-second pause. A failed ASSERT in here leaves only
        // this helper; the calling test goes on with the failure recorded.
        Frames(kHalfSecond);
        LassoAll();
        Frames(kHalfSecond + 1);
        ASSERT_EQ(Text(), coach->drivingTutoText);
        ASSERT_FALSE(Blocked());
    }

    std::unique_ptr<engine::Scene> scene;
    std::unique_ptr<game::CrowdRuntimeReference> crowd;
    std::unique_ptr<engine::Material> overlayMat;
    std::vector<game::FlockAgent*> robbers;
    // The raw pointers from here on point at objects the scene owns. Those that BuildLevel sets
    // stay null in tests that never call Start, such as the ones that drive the coach alone.
    GestureTutoAnimSystem* coach = nullptr;
    StandInDrawing* drawing = nullptr;
    TutoUnderTest* level = nullptr;
    game::SafeDoorKey* key = nullptr;
    ProbeModule* probe = nullptr;
    std::vector<GameObject*> walls;
    GameObject* ground = nullptr;
    game::LevelManager* manager = nullptr;
    Next next = Next::Nothing;
};

// ---- Init ----

TEST_F(TutorialTest, InitStartsEverythingButTheKeyOnlyForItsStep) {
    struct Case {
        TutorialStep step;
        bool runs;
    };
    for (const Case c : {Case{TutorialStep::ControlsAndKey, true}, Case{TutorialStep::None, false}}) {
        SCOPED_TRACE(c.runs ? "ControlsAndKey" : "None");
        // Done for the first row too, throwing away the fixture that was just built, so that both
        // rows start in the same way.
        TearDown();
        StartOver();
        SetUp();
        Start(c.step);
        EXPECT_EQ(probe->initAt >= 0.f, c.runs) << "devices other than the key";
        EXPECT_EQ(Blocked(), c.runs) << "the opening holds input back";
        // Expected in both rows, unlike the checks around it: the overlay gets its queue even when
        // the tutorial does not run.
        EXPECT_EQ(overlayMat->renderQueue, game::LevelSystemTuto::kOverlayQueue);
        Frames(4 * 64);
        EXPECT_FALSE(key->gameObject().activeSelf()) << "the key waits for its step, never spawned late";
        EXPECT_EQ(PlaneAlpha() > 0.5f, c.runs);
        EXPECT_EQ(ground->activeSelf(), !c.runs) << "the floor piece hides until the key step";
    }
}

// ---- Selection step ----

TEST_F(TutorialTest, OpeningHoldsInputHalfASecondThenTheLassoIsTaught) {
    Start();
    EXPECT_EQ(Text(), coach->selectionTutoText);
    EXPECT_TRUE(coach->anim->IsPlaying("Selection"));
    // Frames 1 to 31 must be blocked; the 32nd, at exactly 0.5 s, is run after the loop and lets
    // go.
    for (int f = 1; f < kHalfSecond; ++f) {
        Frame();
        ASSERT_TRUE(Blocked()) << "frame " << f;
    }
    Frame();
    EXPECT_FALSE(Blocked()) << "released when the player must act";
    EXPECT_FLOAT_EQ(PlaneAlpha(), GestureTutoAnimSystem::kDarkAlpha);
    EXPECT_FLOAT_EQ(TextAlpha(), 1.f);
}

TEST_F(TutorialTest, LassoAroundNobodyRepeatsTheSelectionStep) {
    Start();
    Frames(kHalfSecond);
    // The hint fades out at the press and in again at the release.
    Press({0.8f, 0.3f});
    // The finger is still down here, so the fade is caught part of the way and the next check has
    // a value to compare with.
    Frames(4);
    const float fading = TextAlpha();
    EXPECT_LT(fading, 1.f);
    Release({0.82f, 0.3f});
    Frames(4);
    EXPECT_GT(TextAlpha(), fading);
    EXPECT_EQ(Text(), coach->selectionTutoText);
    EXPECT_TRUE(coach->anim->IsPlaying("Selection"));
    EXPECT_FALSE(Blocked());
    Frames(60);
    EXPECT_EQ(Text(), coach->selectionTutoText) << "still the selection step";

    // A lasso that selects: input is held for the half-second between the steps.
    LassoAll();
    Frame();  // the step's one-frame wait
    // Checks before stepping, so all 32 frames of the pause are covered and the last step lands on
    // the frame that lets go.
    for (int f = 0; f < kHalfSecond; ++f) {
        ASSERT_TRUE(Blocked()) << "frame " << f << " of the pause between the steps";
        Frame();
    }
    EXPECT_FALSE(Blocked());
    EXPECT_EQ(Text(), coach->drivingTutoText);
    EXPECT_FALSE(coach->anim->isPlaying()) << "the lasso mime stopped";
}

// ---- Driving step ----

TEST_F(TutorialTest, DragsThatDoNotCountShowTheDrivingHintAgain) {
    struct Case {
        const char* name;
        Vec2 from, to;
        Next answer;
    };
    // Each row breaks one condition and meets the other. In screen fractions the first drag is
    // about 0.071 long (0.05 both ways), below 0.1, but makes a group; the second is 0.4 long, but
    // leaves groupIndex at -1.
    const Case cases[] = {
        {"shorter than a tenth of the screen, though a group was made",
         {0.5f, 0.2f},
         {0.55f, 0.25f},
         Next::PathForSelected},
        {"long, but the first robber has not joined the group",
         {0.5f, 0.2f},
         {0.5f, 0.6f},
         Next::PathWithoutJoining},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        StartOver();
        SetUp();
        Start();
        ReachDrivingStep();
        next = c.answer;
        Gesture(c.from, c.to);
        EXPECT_TRUE(Blocked()) << "held between the drag's end and the next check";
        Frame();
        EXPECT_TRUE(Blocked());
        Frame();
        EXPECT_FALSE(Blocked()) << "released for the next try";
        EXPECT_EQ(Text(), coach->drivingTutoText);
        EXPECT_TRUE(coach->drivingCoroutine.valid()) << "the path mime plays again";
        // 192 frames. After a path that counts, the key would appear about 162 frames on: 2 for
        // the check, 128 for the two seconds and 32 for the last half second. Its absence here
        // shows the drag was refused, not just that it is late.
        Frames(3 * 64);
        EXPECT_FALSE(key->gameObject().activeSelf());
        EXPECT_EQ(Text(), coach->drivingTutoText);
    }
}

TEST_F(TutorialTest, APathThenTheKeyStepOnItsTimes) {
    Start();
    ReachDrivingStep();
    next = Next::PathForSelected;
    Gesture({0.5f, 0.2f}, {0.5f, 0.6f});
    // Two seconds held back after the path (two frames to see the robber in its group).
    const float pathEnd = engine::Time::time;
    // 2 s + 2/64 s is 130 frames. The sums are exact, so the loop ends on the very frame at which
    // the text must change.
    while (engine::Time::time < pathEnd + 2.f + 2 * kDt) {
        ASSERT_TRUE(Blocked()) << "at " << engine::Time::time - pathEnd << " s after the path";
        ASSERT_EQ(Text(), coach->drivingTutoText);
        Frame();
    }
    EXPECT_EQ(Text(), coach->keyTutoText) << "the key text 2 s after the path";
    EXPECT_EQ(overlayMat->renderQueue, game::LevelSystemTuto::kKeyStepOverlayQueue);
    EXPECT_FALSE(coach->drawPoint->activeSelf()) << "the hand is hidden at the key step";
    const float keyText = engine::Time::time;
    const float wallY = walls[0]->transform().position().y;
    Frames(kHalfSecond - 1);
    EXPECT_FALSE(key->gameObject().activeSelf());
    Frame();
    EXPECT_TRUE(key->gameObject().activeSelf()) << "the key 0.5 s after its text";
    EXPECT_FLOAT_EQ(engine::Time::time - keyText, 0.5f);
    EXPECT_TRUE(ground->activeSelf());
    EXPECT_FALSE(Blocked());
    // Counted from the frame at which the key appeared, not from its text.
    Frames(64);
    EXPECT_FLOAT_EQ(walls[0]->transform().position().y, wallY) << "the walls wait a second";
    Frames(8);
    EXPECT_LT(walls[0]->transform().position().y, wallY) << "then sink";
    Frames(5 * 64);
    for (GameObject* w : walls) EXPECT_FLOAT_EQ(w->transform().position().y, -0.5f - 1.5f);
    EXPECT_TRUE(coach->gameObject().activeSelf());
    EXPECT_EQ(Text(), coach->keyTutoText) << "the key text stays until the player acts";

    // The first press fades the coach out; its object is gone a second later.
    Press({0.5f, 0.5f});
    const float press = engine::Time::time;
    // The press time was read after the press's own frame, so the coach must stay for 64 frames
    // more and be gone on the last of them.
    while (engine::Time::time < press + 1.f) {
        ASSERT_TRUE(coach->gameObject().activeSelf());
        Frame();
    }
    EXPECT_FALSE(coach->gameObject().activeSelf());
}

TEST_F(TutorialTest, ADragThatSelectsNothingTeachesTheLassoAgain) {
    Start();
    ReachDrivingStep();
    LassoAroundNobody();
    EXPECT_EQ(Text(), coach->selectionTutoText) << "the selection hint, inside the driving step";
    EXPECT_TRUE(coach->anim->IsPlaying("Selection"));
    EXPECT_FALSE(Blocked()) << "the player must lasso";
    // Three seconds without a finger: the hint has no timeout and waits for a lasso.
    Frames(3 * 64);
    EXPECT_EQ(Text(), coach->selectionTutoText);

    // Lassoed again: straight back to the path, with no half-second pause of the first time.
    LassoAll();
    // Far fewer than the 33 frames that ReachDrivingStep waits after its lasso, so a repeated
    // pause would fail the next check.
    Frames(3);
    EXPECT_EQ(Text(), coach->drivingTutoText);
    EXPECT_FALSE(Blocked());
    next = Next::PathForSelected;
    Gesture({0.5f, 0.2f}, {0.5f, 0.6f});
    // 132 frames, just past the 130 after which the key text appears.
    Frames(2 * 64 + 4);
    EXPECT_EQ(Text(), coach->keyTutoText);
}

TEST_F(TutorialTest, ASelectionLostBeforeTheDrivingCheckIsNeverRead) {
    Start();
    Frames(kHalfSecond);
    LassoAll();
    // Four frames in, well before the 33 that separate the lasso from the driving prompt.
    Frames(4);
    // The selected robbers are gone during the pause between the steps.
    for (game::FlockAgent* r : robbers) engine::Destroy(&r->gameObject());
    robbers.clear();
    // With the 4 frames above this makes 38, past the end of the pause, so the driving check has
    // had its turn.
    Frames(kHalfSecond + 2);
    EXPECT_EQ(Text(), coach->selectionTutoText) << "the lasso is taught again";
    EXPECT_FALSE(Blocked());
}

// ---- The coach ----

TEST_F(TutorialTest, FadesTakeHalfASecondAndStartFromWhereTheOtherStopped) {
    // Start is not called in the coach tests, so no level routine fades or plays anything in
    // between.
    coach->FadeIn();
    Frames(16);
    // One step when it starts, one per frame after: twice the frame time each.
    EXPECT_NEAR(PlaneAlpha(), GestureTutoAnimSystem::kDarkAlpha * 16.f / 32.f, 1e-5f);
    // Turned round halfway: 16 of the 32 frames give half of kDarkAlpha. A fade that began again
    // from full would show as a jump upwards in the next frame.
    coach->FadeOut();
    const float reached = PlaneAlpha();
    Frame();
    EXPECT_LT(PlaneAlpha(), reached);
    EXPECT_GT(PlaneAlpha(), 0.f) << "from the colour reached, not from full";
    Frames(40);
    EXPECT_FLOAT_EQ(PlaneAlpha(), 0.f);
    EXPECT_FLOAT_EQ(TextAlpha(), 0.f);
    EXPECT_FALSE(coach->fadingOut.valid());
}

TEST_F(TutorialTest, AFinishedFadeOutStopsBothMimesAndHideKeepsTheHandAway) {
    for (game::FlockAgent* r : robbers) crowd->selectedAgents.emplace_back(r);
    coach->PlaySelectionAnim();
    coach->PlayDrivingAnim();
    coach->FadeOut();
    Frames(kHalfSecond + 2);
    EXPECT_FALSE(coach->anim->isPlaying());
    EXPECT_FALSE(coach->drivingCoroutine.valid());
    coach->Hide();
    coach->FadeIn();
    Frames(kHalfSecond + 2);
    EXPECT_FLOAT_EQ(PlaneAlpha(), GestureTutoAnimSystem::kDarkAlpha) << "the overlay darkens";
    EXPECT_FLOAT_EQ(TextAlpha(), 1.f) << "the text shows";
    EXPECT_FALSE(coach->drawPoint->activeInHierarchy()) << "no hand";
}

TEST_F(TutorialTest, ThePathMimeVisitsTheWaypointsAndComesBack) {
    // Just one robber is selected, so the mime's starting point is unambiguous: x = 0, z = -7.
    crowd->selectedAgents.emplace_back(robbers[2]);
    coach->PlayDrivingAnim();
    const Vec3 start = coach->drawPoint->transform().position();
    EXPECT_FLOAT_EQ(start.x, robbers[2]->transform().position().x);
    EXPECT_FLOAT_EQ(start.y, GestureTutoAnimSystem::kDrawHeight);
    float farthestZ = start.z;
    bool backAtStart = false;
    int longestStroke = 0;
    for (int f = 0; f < 6 * 64; ++f) {
        Frame();
        // The longest stroke seen is kept, because the trail's length at the end of the loop
        // depends on where in its round the mime then is.
        if (coach->drivingTrail->gameObject().activeInHierarchy())
            longestStroke = std::max(longestStroke, coach->drivingTrail->positionCount());
        const Vec3 p = coach->drawPoint->transform().position();
        farthestZ = std::max(farthestZ, p.z);
        // The return counts only once the point has gone beyond z = -1.5; otherwise the first
        // frames, still close to the start, would already pass.
        if (farthestZ > -1.5f && engine::math::Magnitude(p - start) < 0.05f) backAtStart = true;
    }
    EXPECT_NEAR(farthestZ, -1.f, 0.11f) << "the last waypoint";
    EXPECT_TRUE(backAtStart) << "then back to the robber";
    EXPECT_GT(longestStroke, 20) << "the mimed path leaves its stroke";
    coach->StopDrivingAnim();
    EXPECT_FALSE(coach->drivingCoroutine.valid());
}

// ---- TutorialManager ----

TEST_F(TutorialTest, TheManagerShowsTheCoachOnlyInTheTutorial) {
    // An array and not a pointer to a literal, because mkdtemp writes the directory's real name
    // over the X's. The same buffer then serves for the data directory and the clean-up.
    char pattern[] = "/tmp/lootloop-tuto-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    ASSERT_TRUE(engine::Platform::SetDataDir(pattern));
    // Loaded after the data directory is set, so the preferences come from the new, empty one.
    engine::Prefs::Load();
    game::LevelData tuto, room;
    tuto.tutorial = true;
    game::LevelsBank bank;
    bank.chapters.push_back(game::Chapter{});
    bank.chapters[0].subLevels.push_back(&room);
    bank.tutoLevel = &tuto;
    struct Case {
        const char* name;
        int index;
        TutorialStep step;
        bool activeBefore, activeAfter;
    };
    const Case cases[] = {
        {"the tutorial that teaches the controls", -1, TutorialStep::ControlsAndKey, false, true},
        {"a chapter level", 0, TutorialStep::ControlsAndKey, true, false},
        {"a tutorial that teaches nothing leaves it as it is", -1, TutorialStep::None, false, false},
    };
    GameObject& go = scene->CreateGameObject("Tutorial");
    // Inactive until the bank and the coach are set; activating it is what hides the coach, which
    // BuildCoach left active.
    go.SetActive(false);
    auto* tm = go.AddComponent<game::TutorialManager>();
    tm->levelsBank = &bank;
    tm->gesturesAnim = engine::Ref<GestureTutoAnimSystem>(coach);
    go.SetActive(true);
    EXPECT_FALSE(coach->gameObject().activeSelf()) << "hidden from the start";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The chapter row also gives the tutorial level a step that teaches, so only the current
        // level's index can make the difference there.
        tuto.tutorialStep = c.step;
        bank.SetCurrentLevelID(c.index);
        // In the first two rows this is the opposite of the expected result, so a LevelStart that
        // did nothing would fail them.
        coach->gameObject().SetActive(c.activeBefore);
        tm->LevelStart();
        EXPECT_EQ(coach->gameObject().activeSelf(), c.activeAfter);
    }
    std::filesystem::remove_all(pattern);
}

}  // namespace
}  // namespace tutorial_test
