// The progression rows of the menu and the ending: which markers read done, current and not yet
// played for where the player stands in a seven-room chapter, the won marker's animation and
// the beckon that follows it, the tutorial hiding both, and the chapter pictures.
#include "UiFixture.h"
#include "engine/assets/Assets.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"
#include "game/levels/LevelsBank.h"
#include "game/ui/ProgressionDisplay.h"

namespace {

using engine::Color;
using engine::Image;
using game::EndingProgressionDisplay;
using game::ProgressionDisplay;

constexpr int kRooms = 7;

class ProgressionDisplayTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        auto& assets = engine::Assets::Get();
        assets.Reset();
        nlohmann::json first = nlohmann::json::array(), second = nlohmann::json::array();
        for (int i = 0; i < kRooms; ++i) {
            assets.AddAssetJson({{"type", "LevelData"}, {"name", "Room" + std::to_string(i)}});
            first.push_back("@Room" + std::to_string(i));
        }
        second.push_back("@Room0");
        bank = dynamic_cast<game::LevelsBank*>(
            assets.AddAssetJson({{"type", "LevelsBank"},
                                 {"name", "TestBank"},
                                 {"tutoLevel", "@Room0"},
                                 {"chapters",
                                  {{{"subLevels", first}, {"groundColor", {0.2, 0.4, 0.8, 1}}},
                                   {{"subLevels", second}, {"groundColor", {0.8, 0.3, 0.2, 1}}}}}}));
        ASSERT_NE(bank, nullptr);
    }
    void TearDown() override {
        engine::Assets::Get().Reset();
        UiFixture::TearDown();
    }
    // A row of kRooms markers and the two pictures, under a display of type T.
    template <class T>
    T& Row() {
        engine::GameObject& root = scene->CreateGameObject("Progression");
        auto* d = root.AddComponent<T>();
        d->levelsBank = bank;
        for (int i = 0; i < kRooms; ++i) {
            auto* img = scene->CreateGameObject("Marker" + std::to_string(i), &root).AddComponent<Image>();
            d->levelImages.emplace_back(img);
        }
        d->currentChapterEnvironment =
            engine::Ref<Image>(scene->CreateGameObject("Here", &root).AddComponent<Image>());
        d->nextChapterEnvironment =
            engine::Ref<Image>(scene->CreateGameObject("Next", &root).AddComponent<Image>());
        return *d;
    }
    void At(int savedIndex) { bank->SetCurrentLevelID(savedIndex); }
    static Color ColorOf(const ProgressionDisplay& d, int i) {
        return d.levelImages[static_cast<size_t>(i)]->color;
    }
    static float ScaleOf(const ProgressionDisplay& d, int i) {
        return d.levelImages[static_cast<size_t>(i)]->transform().localScale().x;
    }
    static bool Near(Color a, Color b, float eps = 0.02f) {
        return std::abs(a.r - b.r) < eps && std::abs(a.g - b.g) < eps && std::abs(a.b - b.b) < eps;
    }
    // Tweens on the marker (colour) and on its object (scale, shake), counted by killing them.
    int TweensOn(const ProgressionDisplay& d, int i) {
        Image* m = d.levelImages[static_cast<size_t>(i)].get();
        return scene->tweens().Kill(m) + scene->tweens().Kill(&m->gameObject());
    }
    void Seconds(float s) { Frames(static_cast<int>(s * 64.f)); }

    game::LevelsBank* bank = nullptr;
};

TEST_F(ProgressionDisplayTest, TheTutorialHidesBothRowsAndTouchesNothingElse) {
    At(game::LevelsBank::kTutorialIndex);
    auto& menu = Row<ProgressionDisplay>();
    auto& ending = Row<EndingProgressionDisplay>();
    menu.UpdateMenuDisplay();
    ending.InitEndingDisplay();
    EXPECT_FALSE(menu.gameObject().activeSelf());
    EXPECT_FALSE(ending.gameObject().activeSelf());
    for (int i = 0; i < kRooms; ++i) EXPECT_EQ(ColorOf(menu, i), (Color{1, 1, 1, 1}));
    EXPECT_TRUE(menu.currentChapterEnvironment->sprite.empty());
}

TEST_F(ProgressionDisplayTest, TheMenuMarksWhatIsDoneAndPulsesTheCurrentRoom) {
    for (const int s : {0, 3}) {
        SCOPED_TRACE(s);
        At(s);
        auto& d = Row<ProgressionDisplay>();
        d.UpdateMenuDisplay();
        d.UpdateMenuDisplay();  // a second refresh leaves one pulse, not two
        for (int i = 0; i < kRooms; ++i) EXPECT_EQ(ColorOf(d, i), i < s ? d.done : d.unDone) << i;
        Seconds(0.5f);  // the pulse's top
        EXPECT_TRUE(Near(ColorOf(d, s), d.current));
        EXPECT_NEAR(ScaleOf(d, s), 1.1f, 0.01f);
        Seconds(0.5f);  // and back
        EXPECT_TRUE(Near(ColorOf(d, s), d.unDone));
        EXPECT_NEAR(ScaleOf(d, s), 1.f, 0.01f);
        for (int i = 0; i < kRooms; ++i)
            if (i != s) {
                EXPECT_FLOAT_EQ(ScaleOf(d, i), 1.f) << i;
            }
        EXPECT_EQ(TweensOn(d, s), 2);
        scene->Clear();
    }
}

TEST_F(ProgressionDisplayTest, TheEndingAnimatesTheWonRoomThenBeckonsToTheNext) {
    struct Case {
        int s;
        bool beckons;
    };
    // 4 in a seven-room chapter: only marker 4 is won; 5 and 6 are still to play.
    for (const Case c : {Case{2, true}, Case{4, true}, Case{kRooms - 1, false}}) {
        SCOPED_TRACE(c.s);
        At(c.s);
        auto& d = Row<EndingProgressionDisplay>();
        d.InitEndingDisplay();
        EXPECT_EQ(ColorOf(d, c.s), d.current);
        for (int i = 0; i < kRooms; ++i)
            if (i != c.s) {
                EXPECT_EQ(ColorOf(d, i), i < c.s ? d.done : d.unDone) << i;
            }
        Seconds(1.5f);  // waited 1 s, swelled for 0.5 s
        EXPECT_NEAR(ScaleOf(d, c.s), 1.5f, 0.01f);
        Seconds(0.75f);  // shaking, the won colour reached, shrinking
        EXPECT_EQ(ColorOf(d, c.s), d.done);
        EXPECT_LT(ScaleOf(d, c.s), 1.5f);
        Seconds(0.3f);  // 2.55 s: back to size, straight again, and the next one beckons
        EXPECT_NEAR(ScaleOf(d, c.s), 1.f, 1e-4f);
        const engine::Quat r = d.levelImages[static_cast<size_t>(c.s)]->transform().localRotation();
        EXPECT_NEAR(std::abs(r.w), 1.f, 1e-4f) << "the shake ends where it began";
        if (c.beckons) {
            EXPECT_FALSE(Near(ColorOf(d, c.s + 1), d.unDone, 0.01f));
            EXPECT_GT(ScaleOf(d, c.s + 1), 1.f);
        }
        for (int i = c.s + (c.beckons ? 2 : 1); i < kRooms; ++i) {
            EXPECT_EQ(ColorOf(d, i), d.unDone) << i;
            EXPECT_FLOAT_EQ(ScaleOf(d, i), 1.f) << i;
        }
        scene->Clear();
    }
}

TEST_F(ProgressionDisplayTest, EachChapterHasAPictureItsMarkersAndTheLastOnesNextIsTheFirst) {
    At(kRooms);  // the second (last) chapter
    auto& d = Row<ProgressionDisplay>();
    d.UpdateMenuDisplay();
    // A one-room chapter on a row authored for seven: one marker shows.
    EXPECT_TRUE(d.levelImages[0]->gameObject().activeSelf());
    for (int i = 1; i < kRooms; ++i)
        EXPECT_FALSE(d.levelImages[static_cast<size_t>(i)]->gameObject().activeSelf()) << i;
    const std::string here = d.currentChapterEnvironment->sprite;
    const std::string next = d.nextChapterEnvironment->sprite;
    EXPECT_NE(here, next);
    EXPECT_EQ(next, ProgressionDisplay::EnvironmentSprite(bank->chapters[0]));
    ASSERT_TRUE(engine::Textures::Exists(here));
    // The picture is the chapter's floor colour at its middle.
    const auto tex = engine::Textures::Find(here);
    const uint8_t* mid = &tex->pixels()[static_cast<size_t>((30 * tex->width() + 32) * 4)];
    EXPECT_NEAR(mid[0], 204, 1);
    EXPECT_NEAR(mid[1], 77, 1);
    EXPECT_NEAR(mid[2], 51, 1);
}

}  // namespace

namespace {

// A row authored at 150 units between 96-unit markers: a seven-room chapter closes up to fit
// the row's width without markers overlapping, a one-room chapter sits in the middle.
TEST_F(ProgressionDisplayTest, ALongChapterClosesUpItsMarkersWithinTheRow) {
    struct Case {
        int savedIndex;
        int rooms;
        float firstX, spacing;
    };
    for (const Case c : {Case{0, kRooms, -300.f, 100.f}, Case{kRooms, 1, 0.f, 0.f}}) {
        SCOPED_TRACE(c.rooms);
        At(c.savedIndex);
        auto& d = Row<ProgressionDisplay>();
        for (int i = 0; i < kRooms; ++i) {
            auto* rt =
                d.levelImages[static_cast<size_t>(i)]->gameObject().AddComponent<engine::RectTransform>();
            rt->anchoredPosition = {-300.f + 150.f * static_cast<float>(i), 0.f};
            rt->sizeDelta = {96.f, 96.f};
        }
        d.UpdateMenuDisplay();
        for (int i = 0; i < c.rooms; ++i) {
            auto* rt =
                d.levelImages[static_cast<size_t>(i)]->gameObject().GetComponent<engine::RectTransform>();
            EXPECT_NEAR(rt->anchoredPosition.x, c.firstX + c.spacing * static_cast<float>(i), 1e-3f) << i;
            if (c.rooms > 1) {
                EXPECT_LT(rt->sizeDelta.x, c.spacing) << "markers overlap";
            }
        }
        scene->Clear();
    }
}

}  // namespace
