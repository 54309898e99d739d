/*
 * Plays a small catalogue of levels, built in memory from JSON, through LevelManager: the
 * tutorial, a win, the wrap after the last level and broken data. LoadLevel reads the current
 * index from the bank, copies the template under the manager and initialises its devices before it
 * raises the level's event. LevelEnded only moves the index, so another LoadLevel must follow to
 * play the next level. Devices and probes write to one shared journal, and the tests compare it
 * with the expected order.
 */
#include "game/levels/LevelManager.h"

#include <algorithm>
#include <memory>
#include "LevelsFixture.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "game/databank/EventListeners.h"
#include "game/levels/GameManager.h"
#include "game/levels/LevelData.h"
#include "game/devices/LevelSystem.h"
#include "game/tutorial/LevelSystemTuto.h"
#include "game/levels/LevelsBank.h"

namespace {

using engine::json;
using game::LevelData;
using game::LevelManager;
using game::LevelsBank;
using game::LevelSystem;

// What happened, in order, across the devices and probes of a test.
std::vector<std::string>& Journal() {
    // One list for the whole process, since components created from templates have no other way to
    // reach the running test. SetUp clears it so that no entries carry over.
    static std::vector<std::string> j;
    return j;
}

// A level module that notes when Init reaches it and from which level root. It can switch off its
// own object in Awake, to show that a device inactive by the time of Init is still initialised.
class Device : public game::LD_Module {
public:
    bool hideOnAwake = false;
    void Awake() override {
        if (hideOnAwake) gameObject().SetActive(false);
    }
    void Init(game::LevelRoot& level) override {
        Journal().push_back("init " + gameObject().name());
        // Kept so that a test can check that the caller was the copy in the scene and not the
        // template. The pointer is not owned.
        initBy = &level;
    }
    game::LevelRoot* initBy = nullptr;
};
// The quoted name is the component type used in the template JSON, and the field entry lets that
// JSON set hideOnAwake.
LL_REGISTER_TYPE(Device, "LevelsTestDevice") {
    t.Base<game::LD_Module>();
    t.Field("hideOnAwake", &Device::hideOnAwake);
}

// A target for events. Ended reads the stored level index at the moment of the call, so the
// journal shows whether the event came before or after the index moved.
class Probe : public engine::Component {
public:
    void Mark() { Journal().push_back("initialized"); }
    void Ended() {
        Journal().push_back("ended at " + std::to_string(engine::Prefs::GetInt("CurrentLevelID")));
    }
};
LL_REGISTER_TYPE(Probe, "LevelsTestProbe") {
    t.Base<engine::Component>();
    // Registered operations can be called by name: the templates name Mark in onLevelInitialized,
    // and a test adds Ended to onLevelEnded.
    t.Op("Mark", &Probe::Mark);
    t.Op("Ended", &Probe::Ended);
}

// Every test level has this tree, and only the name and the type of the root component differ. The
// event target ".:LevelsTestProbe" is the probe on the root itself. Of the four devices Off starts
// inactive, so three take part, in the order D1, Hides, D2.
json LevelTemplate(const std::string& name, const std::string& rootType = "LevelSystem") {
    return {{"name", name},
            {"components",
             {{{"type", rootType},
               {"spawnPoints", {{{"point", "Spawn"}}}},
               {"onLevelInitialized", {{{"target", ".:LevelsTestProbe"}, {"call", "Mark"}}}}},
              {{"type", "LevelsTestProbe"}}}},
            {"children",
             {{{"name", "Spawn"}, {"position", {0, 0, -5}}},
              {{"name", "Devices"},
               {"children",
                {{{"name", "D1"}, {"components", {{{"type", "LevelsTestDevice"}}}}},
                 {{"name", "Hides"}, {"components", {{{"type", "LevelsTestDevice"}, {"hideOnAwake", true}}}}},
                 {{"name", "Off"}, {"active", false}, {"components", {{{"type", "LevelsTestDevice"}}}}}}}},
              {{"name", "D2"}, {"components", {{{"type", "LevelsTestDevice"}}}}}}}};
}

class LevelManagerTest : public LevelsFixture {
protected:
    // Templates come first, then the LevelData assets that name them, then the bank that refers to
    // those by "@" names. A test may change these assets freely, as the broken-level test does,
    // only because they are added anew each time.
    void SetUp() override {
        LevelsFixture::SetUp();
        Journal().clear();
        auto& a = engine::Assets::Get();
        for (const char* m : {"Bg", "Ground", "Wall", "WallTop", "Fog"})
            a.AddAssetJson({{"type", "Material"}, {"name", m}});
        a.AddTemplateJson("level_a", LevelTemplate("LevelA"));
        a.AddTemplateJson("level_b", LevelTemplate("LevelB"));
        a.AddTemplateJson("level_c", LevelTemplate("LevelC"));
        a.AddTemplateJson("level_tuto", LevelTemplate("LevelTuto", "LevelSystemTuto"));
        a.AddAssetJson({{"type", "LevelData"}, {"name", "A"}, {"levelPrefab", "level_a"}});
        a.AddAssetJson({{"type", "LevelData"}, {"name", "B"}, {"levelPrefab", "level_b"}});
        a.AddAssetJson({{"type", "LevelData"}, {"name", "C"}, {"levelPrefab", "level_c"}});
        a.AddAssetJson(
            {{"type", "LevelData"}, {"name", "Tuto"}, {"tutorial", true}, {"levelTutoPrefab", "level_tuto"}});
        // The running index counts through the chapters: A is 0, B is 1 and C is 2, so the total
        // is 3. The tutorial stands outside the chapters and is played at index -1. The second
        // chapter sets only its background, a red that tests use to recognise it.
        a.AddAssetJson({{"type", "LevelsBank"},
                        {"name", "Bank"},
                        {"tutoLevel", "@Tuto"},
                        {"chapters",
                         {{{"subLevels", {"@A", "@B"}},
                           {"backgroundColor", "#102030"},
                           {"groundColor", "#405060"},
                           {"wallColor", "#708090"},
                           {"wallTopColor", "#A0B0C0"},
                           {"fogColor", "#D0E0F0"}},
                          {{"subLevels", {"@C"}}, {"backgroundColor", "#FF0000"}}}}});
        // A mistake in the JSON above stops the test here, with the first problem as the message,
        // before it can show up as a puzzling failure later.
        ASSERT_TRUE(a.problems().empty()) << a.problems().front();
        bank = a.Get<LevelsBank>("Bank");
    }

    // A LevelManager with the catalogue and the five materials, created in the scene.
    LevelManager& MakeManager() {
        auto& a = engine::Assets::Get();
        // The manager is filled before it joins an object, so it already has its bank and
        // materials when the scene first deals with it. The plain pointer is taken before the
        // move, because m is empty afterwards.
        auto m = std::make_unique<LevelManager>();
        m->levelsBank = bank;
        m->backgroundMaterial = a.Get<engine::Material>("Bg");
        m->groundMaterial = a.Get<engine::Material>("Ground");
        m->wallMaterial = a.Get<engine::Material>("Wall");
        m->wallTopMaterial = a.Get<engine::Material>("WallTop");
        m->fogMaterial = a.Get<engine::Material>("Fog");
        LevelManager* raw = m.get();
        scene.CreateGameObject("LevelManager").AddComponentObject(std::move(m));
        return *raw;
    }
    // The result is dereferenced unchecked, so the name must be one of the assets added in SetUp.
    LevelData& Data(const std::string& name) { return *engine::Assets::Get().Get<LevelData>(name); }
    // Puts each analytics event on one line as status, name and score, such as "Complete
    // Level_Start_-1 0", so a test can compare the whole sequence at once.
    std::vector<std::string> Sent() const {
        std::vector<std::string> out;
        for (auto& e : engine::Analytics::Sent())
            out.push_back(std::string(engine::Analytics::StatusName(e.status)) + " " + e.name + " " +
                          std::to_string(e.score));
        return out;
    }

    engine::Scene scene;
    LevelsBank* bank = nullptr;
};

// Nothing has set a level index, so the bank reports the tutorial. Its event carries the index -1,
// and the colours come from the first chapter, as the tutorial belongs to none.
TEST_F(LevelManagerTest, FirstRunLoadsTheTutorial) {
    LevelManager& manager = MakeManager();
    ASSERT_TRUE(bank->IsTutorial());
    manager.LoadLevel();

    EXPECT_EQ(Sent(), std::vector<std::string>{"Complete Level_Start_-1 0"});
    EXPECT_TRUE(engine::Log::WasLogged("warning", "WOW"));
    // The copy hangs under the manager itself, which is how later tests count loaded levels.
    ASSERT_EQ(manager.gameObject().childCount(), 1);
    engine::GameObject* copy = manager.gameObject().child(0);
    EXPECT_EQ(copy->name(), "LevelTuto");
    EXPECT_NE(copy->GetComponent<game::LevelSystemTuto>(), nullptr);
    // The level asset keeps a reference to its running copy. The tutorial root is also found when
    // asked for as a plain LevelSystem.
    EXPECT_EQ(Data("Tuto").levelInstance.get(), copy->GetComponent<LevelSystem>());
    EXPECT_EQ(manager.lastLevelData, &Data("Tuto"));
    EXPECT_EQ(Journal().back(), "initialized");  // the tutorial root initialises like any level

    // The chapter's colours on the shared materials.
    auto& a = engine::Assets::Get();
    // Each pair of hex digits is one channel divided by 255, so #102030 gives 16, 32 and 48 over
    // 255.
    EXPECT_EQ(a.Get<engine::Material>("Bg")->color, engine::Color(0x10 / 255.f, 0x20 / 255.f, 0x30 / 255.f));
    EXPECT_EQ(a.Get<engine::Material>("Ground")->color, bank->chapters[0].groundColor);
    EXPECT_EQ(a.Get<engine::Material>("Wall")->color, bank->chapters[0].wallColor);
    EXPECT_EQ(a.Get<engine::Material>("WallTop")->color, bank->chapters[0].wallTopColor);
    // The fog colour goes to the _Tint property, while the other four are read from the material's
    // main colour.
    EXPECT_EQ(a.Get<engine::Material>("Fog")->GetColor("_Tint"), bank->chapters[0].fogColor);
}

TEST_F(LevelManagerTest, DevicesInitialiseInHierarchyOrderBeforeTheLevelEvent) {
    bank->SetCurrentLevelID(0);
    LevelManager& manager = MakeManager();
    manager.LoadLevel();
    // No frame has run, so all of this happens within LoadLevel. D2 comes last because the
    // children of Devices are visited before its sibling, and Hides is included although it
    // switched itself off in Awake.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"init D1", "init Hides", "init D2", "initialized"}));

    game::LevelRoot* level = Data("A").levelInstance.get();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetLevelManager(), &manager);
    ASSERT_EQ(level->Modules().size(), 3u);  // "Off" is inactive in the template
    auto* d1 = level->gameObject().Find("Devices/D1")->GetComponent<Device>();
    // Init must receive the root of the copy, since a device that kept the template's root would
    // act on an object outside the scene.
    EXPECT_EQ(d1->initBy, level);
    // The spawn point refers to the copy, not the template.
    ASSERT_EQ(level->spawnPoints.size(), 1u);
    EXPECT_EQ(level->spawnPoints[0].point.get(), level->gameObject().Find("Spawn"));
}

TEST_F(LevelManagerTest, LoadingTwiceReplacesTheCopyAtTheEndOfTheFrame) {
    bank->SetCurrentLevelID(1);
    LevelManager& manager = MakeManager();
    manager.LoadLevel();
    // A Ref turns empty once its object is destroyed, so it can safely be tested after the frame,
    // where a plain pointer could not.
    engine::Ref<engine::GameObject> first(&Data("B").levelInstance->gameObject());
    manager.LoadLevel();  // the same level again, as after a failure

    // Destruction waits for the end of the frame, so both copies exist for a moment. The level
    // asset must already point to the new one, or code running in this frame would use the old
    // copy.
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->destroyPending());
    EXPECT_NE(&Data("B").levelInstance->gameObject(), first.get());
    scene.Step(1.f / 60.f);
    EXPECT_FALSE(first);
    // After the step only the second copy is left under the manager.
    ASSERT_EQ(manager.gameObject().childCount(), 1);
    EXPECT_EQ(Data("B").levelInstance.get(), manager.gameObject().child(0)->GetComponent<LevelSystem>());
    EXPECT_EQ(Sent(), (std::vector<std::string>{"Complete Level_Start_1 0", "Complete Level_Start_1 0"}));
    // Each load logs the warning once, so two loads give two entries.
    EXPECT_EQ(std::count(engine::Log::Recorded().begin(), engine::Log::Recorded().end(), "warning: WOW"), 2);
}

TEST_F(LevelManagerTest, WinningTheTutorialStoresZeroAndTheNextLoadPlaysTheFirstLevel) {
    LevelManager& manager = MakeManager();
    // The probe sits on the manager, not on a level, because onLevelEnded belongs to the manager.
    Probe* probe = manager.gameObject().AddComponent<Probe>();
    manager.onLevelEnded.AddCall(*probe, "Ended");
    manager.LoadLevel();
    // Loading has already written its own entries; clearing them leaves only what LevelEnded
    // causes.
    Journal().clear();
    manager.LevelEnded();
    EXPECT_EQ(Journal(), std::vector<std::string>{"ended at -1"});  // raised before the index moves
    EXPECT_EQ(engine::Prefs::GetInt("CurrentLevelID"), 0);
    // Winning stored index 0 but loaded nothing; this call brings in level A. The win is reported
    // under the old index, -1, and the new start under 0.
    manager.LoadLevel();
    EXPECT_EQ(Sent(), (std::vector<std::string>{"Complete Level_Start_-1 0", "Complete Level_Win_-1 0",
                                                "Complete Level_Start_0 0"}));
    EXPECT_EQ(manager.lastLevelData, &Data("A"));
}

TEST_F(LevelManagerTest, WinningTheLastLevelStoresTheTotalAndStartsOver) {
    bank->SetCurrentLevelID(2);  // C, the last of T = 3
    LevelManager& manager = MakeManager();
    manager.LoadLevel();
    EXPECT_EQ(engine::Assets::Get().Get<engine::Material>("Bg")->color, engine::Color(1, 0, 0));
    manager.LevelEnded();
    // The stored index is allowed to equal the total and is not wrapped when saved.
    EXPECT_EQ(bank->CurrentLevelID(), 3);
    manager.LoadLevel();
    // Index 3 with three levels starts over at 3 mod 3 = 0, which is A. The events still carry the
    // unwrapped 3, so a second round can be told from the first.
    EXPECT_EQ(manager.lastLevelData, &Data("A"));
    manager.LevelEnded();
    EXPECT_EQ(Sent(), (std::vector<std::string>{"Complete Level_Start_2 0", "Complete Level_Win_2 0",
                                                "Complete Level_Start_3 0", "Complete Level_Win_3 0"}));
    EXPECT_EQ(bank->CurrentLevelID(), 4);
}

// Index 2 lies in the second chapter, hence the red. No level is loaded, and the ground material
// must keep its default white.
TEST_F(LevelManagerTest, SetBackgroundColorPaintsTheBackgroundAlone) {
    bank->SetCurrentLevelID(2);
    LevelManager& manager = MakeManager();
    manager.SetBackgroundColor();
    auto& a = engine::Assets::Get();
    EXPECT_EQ(a.Get<engine::Material>("Bg")->color, engine::Color(1, 0, 0));
    EXPECT_EQ(a.Get<engine::Material>("Ground")->color, engine::Color::White());
}

TEST_F(LevelManagerTest, BrokenLevelsAreReportedAndLoadNothing) {
    auto& a = engine::Assets::Get();
    // A valid template that has no components, so the check for a LevelSystem on the root is what
    // rejects it.
    a.AddTemplateJson("rootless", {{"name", "Rootless"}});
    Data("A").levelPrefab = engine::TemplateRef{"rootless", a.Template("rootless")};
    // An empty reference is the other failure: B has no template at all, and the message names the
    // level where the first one names the template.
    Data("B").levelPrefab = engine::TemplateRef{};
    bank->SetCurrentLevelID(0);
    LevelManager& manager = MakeManager();
    manager.LoadLevel();
    EXPECT_TRUE(engine::Log::WasLogged(
        "error", "the root of level template \"rootless\" has no LevelSystem; nothing was loaded"));
    bank->SetCurrentLevelID(1);
    manager.LoadLevel();
    EXPECT_TRUE(engine::Log::WasLogged("error", "the level \"B\" has no levelPrefab; nothing was loaded"));
    // A frame is run before counting, so that a copy made and then marked for destruction would
    // not be counted.
    scene.Step(1.f / 60.f);
    EXPECT_EQ(manager.gameObject().childCount(), 0);

    // Without a catalogue the manager stays harmless.
    auto& lone = scene.CreateGameObject("Lone");
    // A manager with no bank must return with a message that names its object.
    auto* bare = lone.AddComponent<LevelManager>();
    bare->LoadLevel();
    EXPECT_TRUE(engine::Log::WasLogged("error",
                                       "LevelManager on \"Lone\" has no levelsBank; LoadLevel does nothing"));
}

TEST_F(LevelManagerTest, TheStartingEventLoadsTheLevelOnTheFirstFrameOnly) {
    auto& a = engine::Assets::Get();
    a.AddAssetJson({{"type", "Event"}, {"name", "StartGame"}});
    // The whole chain is wired by data: GameManager raises its starting event, the listener
    // receives it and calls LoadLevel on "LevelManager:LevelManager", an object path followed by a
    // component type. This manager is given only the bank, so the load must also work without any
    // materials.
    const json sceneJson = {
        {"name", "Scene"},
        {"children",
         {{{"name", "GameManager"},
           {"components", {{{"type", "GameManager"}, {"startingState", "@StartGame"}}}}},
          {{"name", "LevelManager"}, {"components", {{{"type", "LevelManager"}, {"levelsBank", "@Bank"}}}}},
          {{"name", "GameEvents"},
           {"components",
            {{{"type", "EventListener"},
              {"m_event", "@StartGame"},
              {"OnInvoked", {{{"target", "LevelManager:LevelManager"}, {"call", "LoadLevel"}}}}}}}}}}};
    const engine::GameObject* proto = a.AddTemplateJson("main", sceneJson);
    ASSERT_NE(proto, nullptr) << a.problems().front();
    engine::GameObject* root = scene.Instantiate(*proto);
    EXPECT_TRUE(Sent().empty());  // nothing before the first frame
    scene.Step(1.f / 60.f);
    EXPECT_EQ(Sent(), std::vector<std::string>{"Complete Level_Start_-1 0"});
    // A second frame must not raise the starting event again, as that would reload the level in
    // the middle of play.
    scene.Step(1.f / 60.f);
    EXPECT_EQ(Sent().size(), 1u);
    EXPECT_NE(root->Find("LevelManager/LevelTuto"), nullptr);
}

TEST_F(LevelManagerTest, CheckReportsBrokenCatalogues) {
    auto& a = engine::Assets::Get();
    // Its root is an ordinary LevelSystem, which is fine for a normal level and wrong for the
    // tutorial that names it below.
    a.AddTemplateJson("plain_root", LevelTemplate("PlainRoot"));
    a.AddAssetJson({{"type", "LevelData"}, {"name", "NoTemplate"}});
    a.AddAssetJson(
        {{"type", "LevelData"}, {"name", "BadTuto"}, {"tutorial", true}, {"levelTutoPrefab", "plain_root"}});
    // One chapter with an empty list and no tutorial breaks three rules at once, and each must get
    // its own message.
    a.AddAssetJson(
        {{"type", "LevelsBank"}, {"name", "Thin"}, {"chapters", {{{"subLevels", json::array()}}}}});
    const auto problems = a.CheckAll();
    // Compares whole messages, so a change of wording or of the asset path in front breaks the
    // test.
    auto has = [&](const std::string& p) {
        return std::find(problems.begin(), problems.end(), p) != problems.end();
    };
    EXPECT_TRUE(has("@NoTemplate: levelPrefab: no template set; the level cannot be loaded"));
    EXPECT_TRUE(
        has("@BadTuto: levelTutoPrefab: the root of template \"plain_root\" is not a LevelSystemTuto"));
    EXPECT_TRUE(has("@Thin: chapters: the catalogue holds no level"));
    EXPECT_TRUE(has("@Thin: chapters[0].subLevels: a chapter needs at least one level"));
    EXPECT_TRUE(has("@Thin: tutoLevel: no tutorial level (a first run plays it)"));
    // The valid assets must not be reported. A match at position 0 means the text starts with the
    // name, and the colon keeps "@A:" from matching other assets whose names begin with A.
    EXPECT_FALSE(std::any_of(problems.begin(), problems.end(), [](const std::string& p) {
        return p.rfind("@Bank:", 0) == 0 || p.rfind("@A:", 0) == 0;
    }));
}

}  // namespace
