// The reward of a won room: the level's authored reward or the default that grows with the
// room number, paid once, times the multiplier, with a bonus of the same base on top.
#include "EngineTest.h"
#include <climits>
#include "MoneyFixture.h"
#include "engine/ui/Text.h"
#include "game/levels/LevelData.h"
#include "game/levels/LevelsBank.h"
#include "game/money/LevelReward.h"
#include "game/money/MoneyFeedBack.h"

namespace {

using engine::json;
using game::LevelData;

// A room number, counted from 1 with 0 for the tutorial, and the default reward it should pay.
struct DefaultRow {
    int room;
    int reward;
};

class DefaultReward : public EngineTestWithParam<DefaultRow> {};

TEST_P(DefaultReward, GrowsWithTheRoomNumber) {
    EXPECT_EQ(LevelData::DefaultReward(GetParam().room), GetParam().reward) << "room " << GetParam().room;
}

// The default is 100 per room, so room 15 gives 1500. For INT_MAX the product does not fit in 32
// bits and is held at the limit.
INSTANTIATE_TEST_SUITE_P(Rooms, DefaultReward,
                         ::testing::Values(DefaultRow{0, 100},  // the tutorial pays like room 1
                                           DefaultRow{1, 100}, DefaultRow{2, 200}, DefaultRow{15, 1500},
                                           DefaultRow{INT_MAX, INT_MAX}));

class LevelRewardTest : public money_test::MoneyTest {
protected:
    void SetUp() override {
        // The base setup has to run first, because the assets below are added to the database it
        // prepares.
        MoneyTest::SetUp();
        engine::Assets& assets = engine::Assets::Get();
        authored = dynamic_cast<LevelData*>(
            assets.AddAssetJson({{"type", "LevelData"}, {"name", "Authored"}, {"reward", 250}}));
        plain = dynamic_cast<LevelData*>(assets.AddAssetJson({{"type", "LevelData"}, {"name", "Plain"}}));
        // The chapter names its levels by reference, so both are added before it. With two levels
        // in the catalogue, even indexes give Authored and odd ones Plain.
        levels = dynamic_cast<game::LevelsBank*>(assets.AddAssetJson(json::parse(
            R"({"type": "LevelsBank", "name": "Levels", "chapters": [{"subLevels": ["@Authored", "@Plain"]}]})")));
        ASSERT_TRUE(authored && plain && levels) << ::testing::PrintToString(assets.problems());
        // A minimal popup: a clip player on the root and a text on a child, where the amount is
        // shown.
        popup = assets.AddTemplateJson(
            "reward_popup", json::parse(R"({"name": "Popup", "components": [{"type": "ClipPlayer"}],
            "children": [{"name": "Amount", "components": [{"type": "Text"}]}]})"));
        ASSERT_NE(popup, nullptr);
    }

    game::LevelReward& Reward(game::BankData& money, int level) {
        // The level is chosen before the reward object exists, so the reward wakes with the right
        // level current.
        levels->SetCurrentLevelID(level);
        engine::GameObject& go = scene->CreateGameObject("Reward");
        // Kept off until the bank, the levels and the feedback are set, so that no component
        // starts with empty fields.
        go.SetActive(false);
        auto* fb = go.AddComponent<game::MoneyFeedBack>();
        fb->cashGain = engine::TemplateRef{"reward_popup", popup};
        auto* r = go.AddComponent<game::LevelReward>();
        r->bank = &money;
        r->levelsBank = levels;
        r->feedback = engine::Ref<game::MoneyFeedBack>(fb);
        go.SetActive(true);
        return *r;
    }
    // Reads the first popup of the pool, the one used by the first payment.
    std::string Shown(game::LevelReward& r) const { return r.feedback->cashGainTexts[0]->text; }

    LevelData* authored = nullptr;
    LevelData* plain = nullptr;
    game::LevelsBank* levels = nullptr;
    const engine::GameObject* popup = nullptr;
};

TEST_F(LevelRewardTest, TheWinPaysTheAuthoredRewardOnceAndShowsIt) {
    EXPECT_EQ(authored->reward, 250);
    EXPECT_EQ(plain->reward, -1) << "the default: paid by room number";
    game::BankData& money = Money(1000);
    game::LevelReward& r = Reward(money, 0);
    r.PayReward();
    EXPECT_EQ(money.Value(), 1250);
    EXPECT_EQ(Shown(r), "250");
    // The second call must change nothing: 1000 + 250 is paid once, however often the win is
    // reported.
    r.PayReward();
    EXPECT_EQ(money.Value(), 1250) << "a room pays once";
    EXPECT_EQ(engine::Prefs::GetInt("Money"), 1250);
}

TEST_F(LevelRewardTest, ALevelWithoutARewardPaysTheDefaultOfItsRoom) {
    game::BankData& money = Money();
    // The level and the room number are found separately: index 5 wraps to 5 rem 2 = 1, the plain
    // level, while the room is still 5 + 1 = 6 and pays 6 x 100 = 600.
    game::LevelReward& r = Reward(money, 5);  // room 6 is the second level again (wrapped)
    EXPECT_EQ(levels->GetCurrentLevelData(), plain);
    r.PayReward();
    EXPECT_EQ(money.Value(), 600);
}

// The base is 250. The multiplier 2 turns the win into 500, but paidBase keeps the plain 250, so a
// bonus of 1 adds 250 and not 500, for 750 in all.
TEST_F(LevelRewardTest, TheMultiplierAndTheBonusPayMoreOfTheSameBase) {
    game::BankData& money = Money();
    game::LevelReward& r = Reward(money, 0);
    // A bonus is a share of what was paid, so before the win there is no base to take it from.
    r.PayBonus(1);
    EXPECT_EQ(money.Value(), 0) << "no bonus before the win";
    r.SetRewardMultiplier(2);
    r.PayReward();
    EXPECT_EQ(money.Value(), 500);
    EXPECT_EQ(r.paidBase, 250);
    r.PayBonus(1);
    EXPECT_EQ(money.Value(), 750);
    EXPECT_EQ(Shown(r), "250");
    // A negative bonus must not take money back.
    r.PayBonus(-3);
    EXPECT_EQ(money.Value(), 750);
    // Scaling stops at the 32-bit limit instead of wrapping to a negative reward.
    EXPECT_EQ(game::LevelReward::Scaled(INT_MAX, 3), INT_MAX);
}

// InLevel accepts a null level as well as one that exists only as data, and returns null for both.
TEST_F(LevelRewardTest, ALevelThatIsNotLoadedHasNoRewardToFind) {
    EXPECT_EQ(game::LevelReward::InLevel(nullptr), nullptr);
    EXPECT_EQ(game::LevelReward::InLevel(authored), nullptr) << "no live copy";
}

TEST_F(LevelRewardTest, WithoutItsBankItSaysSoAndPaysNothing) {
    game::BankData& money = Money(5);
    game::LevelReward& r = Reward(money, 0);
    // The bank is taken away after the object has started, so it is PayReward that has to notice
    // it is missing.
    r.bank = nullptr;
    r.PayReward();
    EXPECT_TRUE(Logged("error", "LevelReward on \"Reward\" needs bank and levelsBank"));
    EXPECT_EQ(money.Value(), 5);
}

}  // namespace
