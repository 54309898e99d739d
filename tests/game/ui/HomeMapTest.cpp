// The home map built from the catalogue: every chapter's rooms in their own area and readable at
// the widest rest zoom whatever the catalogue holds, the markers' states from the furthest room
// reached, the snap to the current chapter as the menu opens, and taps: the current room plays,
// a won room is replayed and the win leads back to the furthest room, a locked room or a pan
// plays nothing.
#include <memory>
#include "UiFixture.h"
#include "engine/assets/Assets.h"
#include "engine/core/Registry.h"
#include "engine/platform/Prefs.h"
#include "game/levels/LevelData.h"
#include "game/levels/LevelManager.h"
#include "game/levels/LevelsBank.h"
#include "game/ui/HomeMap.h"
#include "game/ui/MenuCanvas.h"
#include "game/ui/UITransition.h"

using namespace engine;
using game::HomeMap;
using game::RoomState;

namespace {

// Notes the saved index each time the menu's play event reaches it.
class PlayProbe : public Component {
public:
    std::vector<int> played;
    game::LevelsBank* bank = nullptr;
    void Played() { played.push_back(bank->CurrentLevelID()); }
};
LL_REGISTER_TYPE(PlayProbe, "HomeMapTestPlayProbe") {
    t.Base<Component>();
    t.Op("Played", &PlayProbe::Played);
}

class HomeMapTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        const char* src = std::getenv("LL_SOURCE_DIR");
        Assets::Get().SetRoot(std::string(src ? src : LL_SOURCE_DIR) + "/assets");
    }
    void TearDown() override {
        scene.reset();
        Assets::Get().Reset();
        UiFixture::TearDown();
    }
    GameObject* Make(const std::string& name) {
        const GameObject* proto = Assets::Get().Template(name);
        EXPECT_NE(proto, nullptr) << name;
        return proto ? scene->Instantiate(*proto) : nullptr;
    }
    // A catalogue of chapters with these many rooms each, and the shipped menu, transition
    // and map built from it.
    void Build(const std::vector<int>& sizes) {
        scene = std::make_unique<Scene>();
        levels.clear();
        bank = std::make_unique<game::LevelsBank>();
        for (size_t c = 0; c < sizes.size(); ++c) {
            game::Chapter chapter;
            const float k = float(c) / float(sizes.size());
            chapter.groundColor = Color{0.8f, 0.8f - k * 0.4f, 0.7f, 1.f};
            chapter.wallColor = Color{0.4f, 0.3f, 0.3f + k * 0.5f, 1.f};
            for (int i = 0; i < sizes[c]; ++i) {
                levels.push_back(std::make_unique<game::LevelData>());
                chapter.subLevels.push_back(levels.back().get());
            }
            bank->chapters.push_back(chapter);
        }
        Make("TransitionOverlay");
        GameObject* menuRoot = Make("MenuCanvas");
        GameObject* homeRoot = Make("HomeMap");
        ASSERT_TRUE(menuRoot && homeRoot);
        menu = menuRoot->GetComponent<game::MenuCanvas>();
        home = homeRoot->GetComponent<HomeMap>();
        home->levelsBank = bank.get();
        home->menu = Ref<game::MenuCanvas>(menu);
        home->labels = Ref<RectTransform>(menuRoot->Find("MapLabels")->GetComponent<RectTransform>());
        probe = scene->CreateGameObject("Probe").AddComponent<PlayProbe>();
        probe->bank = bank.get();
        menu->onPlay.AddCall(*probe, "Played");
        Frame();  // Start builds the map
    }
    Camera& Cam() const { return *home->scroll->camComponent; }
    Vec3 OnScreen(const HomeMap::Room& r) const { return Cam().WorldToScreenPoint(r.position); }
    std::string States() const {
        std::string s;
        for (const auto& r : home->rooms) s += "DCL"[static_cast<int>(r.state)];
        return s;
    }
    void OpenMenu() {
        menu->Open();
        Frames(80);  // the menu's clip and the rig's glide
    }
    void TapAt(Vec2 p) {
        Input::PushPointer(p, true);
        Frame();
        Input::PushPointer(p, false);
        Frame();
    }
    int PlaysAfterTheCover() {
        Frames(120);
        return static_cast<int>(probe->played.size());
    }

    std::vector<std::unique_ptr<game::LevelData>> levels;
    std::unique_ptr<game::LevelsBank> bank;
    game::MenuCanvas* menu = nullptr;
    HomeMap* home = nullptr;
    PlayProbe* probe = nullptr;
};

TEST_F(HomeMapTest, EveryRoomLiesInItsChaptersAreaAndTwelveToAChapterStayReadable) {
    const std::vector<std::vector<int>> catalogues = {{2, 3}, {12, 12, 12}, {1, 5, 12, 7}, {4}};
    for (const auto& sizes : catalogues) {
        SCOPED_TRACE(::testing::PrintToString(sizes));
        Build(sizes);
        int total = 0;
        for (int n : sizes) total += n;
        ASSERT_EQ(home->rooms.size(), size_t(total));
        ASSERT_EQ(home->chapters.size(), sizes.size());
        for (size_t c = 1; c < home->chapters.size(); ++c)
            EXPECT_GT(home->chapters[c].min.z, home->chapters[c - 1].max.z) << "chapters apart";
        for (size_t i = 0; i < home->rooms.size(); ++i) {
            const auto& r = home->rooms[i];
            EXPECT_EQ(r.index, int(i));
            const auto& area = home->chapters[size_t(r.chapter)];
            EXPECT_GT(r.position.x, area.min.x);
            EXPECT_LT(r.position.x, area.max.x);
            EXPECT_GT(r.position.z, area.min.z);
            EXPECT_LT(r.position.z, area.max.z);
            for (size_t j = 0; j < i; ++j)
                EXPECT_GE(glm::length(r.position - home->rooms[j].position), 1.9f) << i << " and " << j;
        }
        // Snapped to each chapter at the zoom that fits it (inside the rest band), its markers
        // all show above the menu's bottom band and under its top band (320..795 px up this
        // 960 px screen), at least 60 px apart: room for their numbers.
        for (size_t c = 0; c < home->chapters.size(); ++c) {
            home->scroll->gameObject().SetActive(true);
            home->scroll->transform().SetPosition(home->SnapPoint(int(c)));
            const float fit = home->FitSize(int(c));
            EXPECT_GE(fit, home->scroll->zoomMax + home->scroll->zoomLimitsSmoothSize);
            EXPECT_LE(fit, home->scroll->zoomMin - home->scroll->zoomLimitsSmoothSize);
            home->scroll->zoomTarget = home->scroll->actualZoom = fit;
            Cam().orthographicSize = home->scroll->actualZoom;
            for (const auto& r : home->rooms) {
                if (r.chapter != int(c)) continue;
                const Vec3 s = OnScreen(r);
                EXPECT_GT(s.x, 30.f);
                EXPECT_LT(s.x, float(kWidth) - 30.f);
                EXPECT_GT(s.y, 320.f) << "room " << r.index + 1;
                EXPECT_LT(s.y, 795.f) << "room " << r.index + 1;
                for (const auto& o : home->rooms)
                    if (o.chapter == int(c) && o.index < r.index) {
                        EXPECT_GE(glm::length(Vec2(s) - Vec2(OnScreen(o))), 60.f);
                    }
            }
        }
    }
}

TEST_F(HomeMapTest, MarkersShowWhatIsWonWhatIsNextAndWhatIsLocked) {
    struct Case {
        const char* name;
        int current;
        int storedFurthest;  // -99: none stored
        std::string states;
    };
    const Case cases[] = {
        {"first run: the tutorial comes first", -1, -99, "LLLLL"},
        {"the third room is next", 2, -99, "DDCLL"},
        {"replaying the first room keeps the furthest", 0, 3, "DDDCL"},
        {"every room won: the catalogue starts over", 7, -99, "DDCDD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prefs::DeleteAll();
        if (c.storedFurthest != -99) Prefs::SetInt(game::LevelsBank::kFurthestKey, c.storedFurthest);
        Prefs::SetInt(game::LevelsBank::kLevelKey, c.current);
        Build({2, 3});
        home->Refresh();
        EXPECT_EQ(States(), c.states);
    }
}

TEST_F(HomeMapTest, OpeningTheMenuShowsTheMapAndSnapsToTheCurrentChapter) {
    Prefs::SetInt(game::LevelsBank::kLevelKey, 14);  // the fourth room of the second chapter
    Build({10, 12, 3});
    EXPECT_FALSE(home->scroll->gameObject().activeSelf()) << "hidden while playing";
    OpenMenu();
    ASSERT_TRUE(home->shown);
    EXPECT_EQ(home->rooms[14].state, RoomState::Current);
    const Vec3 at = home->scroll->transform().position();
    EXPECT_EQ(at.x, home->SnapPoint(1).x);
    EXPECT_EQ(at.z, home->SnapPoint(1).z);
    menu->Close();
    Frames(30);
    EXPECT_FALSE(home->shown);
    EXPECT_FALSE(home->scroll->gameObject().activeSelf());
}

TEST_F(HomeMapTest, TapsPlayTheCurrentRoomReplayAWonOneAndLeaveLockedOnesAndPansAlone) {
    Prefs::SetInt(game::LevelsBank::kLevelKey, 3);
    Build({2, 3});
    OpenMenu();
    // A locked room and a drag that starts on a won room play nothing.
    TapAt(Vec2(OnScreen(home->rooms[4])));
    // (The first chapter lies under the menu's bottom band, which takes presses: the won room
    // tapped is the current chapter's first.)
    const Vec2 won = Vec2(OnScreen(home->rooms[2]));
    const Vec3 rigBefore = home->scroll->transform().position();
    Input::PushPointer(won, true);
    for (int i = 1; i <= 10; ++i) {
        Frame();
        Input::PushPointer(won + Vec2{0.f, 12.f * float(i)}, true);
    }
    Frame();
    Input::PushPointer(won + Vec2{0.f, 120.f}, false);
    Frame();
    EXPECT_GT(glm::length(home->scroll->transform().position() - rigBefore), 0.5f) << "it was a pan";
    EXPECT_EQ(PlaysAfterTheCover(), 0);
    EXPECT_EQ(bank->CurrentLevelID(), 3);

    // A won room is replayed; the furthest room stays stored beside it.
    OpenMenu();
    TapAt(Vec2(OnScreen(home->rooms[2])));
    ASSERT_EQ(PlaysAfterTheCover(), 1);
    EXPECT_EQ(probe->played.back(), 2);
    EXPECT_EQ(Prefs::GetInt(game::LevelsBank::kFurthestKey), 3);
    EXPECT_TRUE(bank->IsReplay());
    // Winning it leads on to the furthest room, not to the one after the replayed room.
    auto* manager = scene->CreateGameObject("LevelManager").AddComponent<game::LevelManager>();
    manager->levelsBank = bank.get();
    manager->LevelEnded();
    EXPECT_EQ(bank->CurrentLevelID(), 3);
    EXPECT_FALSE(bank->IsReplay());

    // Leaving a replay for home brings the furthest room back too; the current room plays.
    bank->ReplayLevel(0);
    OpenMenu();
    EXPECT_EQ(bank->CurrentLevelID(), 3);
    TapAt(Vec2(OnScreen(home->rooms[3])));
    ASSERT_EQ(PlaysAfterTheCover(), 2);
    EXPECT_EQ(probe->played.back(), 3);
}

}  // namespace
