// The money popups: the pool made on creation and used round-robin, the amount in cash
// units, the world-space mode that detaches a popup and hides it a second later, and the coin
// burst that is put away only once its coins have landed.
#include "MoneyFixture.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Text.h"
#include "game/money/MoneyFeedBack.h"

namespace {

using engine::json;
using engine::Vec3;
using game::MoneyFeedBack;

// Makes feedbacks with a chosen pool size and mode from a small popup template. The frame counts
// in these tests rest on 64 frames to a second: 32 are half a second.
class MoneyFeedBackTest : public money_test::MoneyTest {
protected:
    void SetUp() override {
        MoneyTest::SetUp();
        // The text sits two levels below the root, so the feedback has to search deeper than the
        // direct children to find it.
        popup = engine::Assets::Get().AddTemplateJson("test_cash_gain", json::parse(R"({
          "name": "CashGain",
          "components": [{"type": "ClipPlayer", "clips": [{"name": "Show", "length": 0.5}]}],
          "children": [{"name": "Body", "children": [{"name": "Amount", "components": [{"type": "Text"}]}]}]})"));
        ASSERT_NE(popup, nullptr) << ::testing::PrintToString(engine::Assets::Get().problems());
    }

    // A feedback at (1, 2, 3) with its coins on a child; `coinLifetime` seconds of flight.
    MoneyFeedBack& Feedback(int poolCount, bool worldSpace, float coinLifetime = 0.25f) {
        engine::GameObject& go = scene->CreateGameObject("Feedback");
        go.transform().SetPosition({1, 2, 3});
        // Kept off while the fields are filled, because the pool is made when the feedback starts
        // and needs the template, the count and the mode by then.
        go.SetActive(false);
        engine::GameObject& coins = scene->CreateGameObject("Coins", &go);
        auto* fx = coins.AddComponent<engine::ParticleSystem>();
        // The particles must not start by themselves, so a playing effect proves that ShowFeedback
        // started it.
        fx->playOnAwake = false;
        fx->looping = false;
        fx->duration = 0.1f;
        fx->rateOverTime = 0.f;
        fx->bursts = {engine::ParticleBurst{0.f, 5, 1, 0.1f}};
        // Both ends of the range are the same, so every coin flies for exactly coinLifetime
        // seconds.
        fx->startLifetime = {coinLifetime, coinLifetime};
        auto* f = go.AddComponent<MoneyFeedBack>();
        f->cashGain = engine::TemplateRef{"test_cash_gain", popup};
        f->coinFX = engine::Ref<engine::ParticleSystem>(fx);
        f->poolCount = poolCount;
        f->worldSpace = worldSpace;
        go.SetActive(true);
        return *f;
    }
    static int ActivePopups(const MoneyFeedBack& f) {
        int n = 0;
        // The null check comes first, so a popup that has been destroyed counts as inactive
        // instead of being read.
        for (const auto& p : f.cashGainGOs) n += p && p->activeSelf() ? 1 : 0;
        return n;
    }

    const engine::GameObject* popup = nullptr;
};

TEST_F(MoneyFeedBackTest, ThePoolIsMadeHiddenBelowTheFeedbackOnCreation) {
    // Both modes start the same way: world-space popups are detached only when shown, not when the
    // pool is made.
    for (bool worldSpace : {false, true}) {
        MoneyFeedBack& f = Feedback(3, worldSpace);
        ASSERT_EQ(f.cashGainGOs.size(), 3u);
        ASSERT_EQ(f.cashGainAnimators.size(), 3u);
        ASSERT_EQ(f.cashGainTexts.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            engine::GameObject& p = *f.cashGainGOs[i];
            EXPECT_FALSE(p.activeSelf());
            EXPECT_EQ(p.parent(), &f.gameObject());
            EXPECT_EQ(p.transform().position(), (Vec3{1, 2, 3}));
            EXPECT_EQ(f.cashGainAnimators[i].get(), p.GetComponent<engine::ClipPlayer>());
            EXPECT_EQ(f.cashGainTexts[i].get(), p.Find("Body/Amount")->GetComponent<engine::Text>());
        }
        EXPECT_EQ(f.coinFX->simulationSpace, worldSpace ? engine::ParticleSimulationSpace::World
                                                        : engine::ParticleSimulationSpace::Local);
        // The feedback of this round is destroyed and a frame run, so the next mode starts without
        // it.
        engine::Destroy(&f.gameObject());
        Frame();
    }
}

// A pool size and, for each of the four calls, the index of the popup that should appear.
struct RoundRobinRow {
    int poolCount;
    std::vector<int> used;  // popup shown by each call
};

class PoolRoundRobin : public MoneyFeedBackTest, public ::testing::WithParamInterface<RoundRobinRow> {};

TEST_P(PoolRoundRobin, EachCallShowsTheNextPopupWithTheAmountInCashUnits) {
    const RoundRobinRow& row = GetParam();
    MoneyFeedBack& f = Feedback(row.poolCount, false);
    const float amounts[] = {1500.f, 999.95f, 12345.f, 2.5e9f};
    // 999.95 is below a thousand, so it gets no K, yet rounding to one decimal turns it into 1000.
    // 12345 is cut to 12.3K.
    const char* texts[] = {"1.5K", "1000", "12.3K", "2.5B"};
    for (size_t call = 0; call < row.used.size(); ++call) {
        f.ShowFeedback(amounts[call]);
        const size_t used = static_cast<size_t>(row.used[call]);
        EXPECT_TRUE(f.cashGainGOs[used]->activeSelf()) << "call " << call;
        EXPECT_EQ(f.cashGainTexts[used]->text, texts[call]) << "call " << call;
        EXPECT_TRUE(f.cashGainAnimators[used]->IsPlaying("Show")) << "call " << call;
        // The index already points to the next popup: with a pool of 3 it reads 1, 2, 0 and 1
        // after the four calls.
        EXPECT_EQ(f.cashGainsIndex, (row.used[call] + 1) % row.poolCount);
        EXPECT_TRUE(f.coinFX->gameObject().activeSelf());
        EXPECT_TRUE(f.coinFX->isPlaying());
        Frame();
    }
    // About three seconds, well past the one second after which a world-space popup would be
    // hidden. Four calls on a pool of 3 leave three popups active, and on a pool of 1 just one.
    Frames(200);
    EXPECT_EQ(ActivePopups(f), std::min(row.poolCount, 4)) << "local popups are never hidden by code";
    for (const auto& p : f.cashGainGOs) EXPECT_EQ(p->parent(), &f.gameObject());
}

INSTANTIATE_TEST_SUITE_P(Pools, PoolRoundRobin,
                         ::testing::Values(RoundRobinRow{1, {0, 0, 0, 0}}, RoundRobinRow{3, {0, 1, 2, 0}}));

TEST_F(MoneyFeedBackTest, WorldSpacePopupsDetachWhereTheFeedbackIsAndHideAfterOneSecond) {
    MoneyFeedBack& f = Feedback(3, true);
    // Moving the feedback now shows that the position is taken at the call and not when the pool
    // was made.
    f.transform().SetPosition({5, 1, -2});  // the feedback moved since the pool was made
    f.ShowFeedback(1500.f);
    engine::GameObject& p = *f.cashGainGOs[0];
    EXPECT_EQ(p.parent(), nullptr) << "detached into the world";
    EXPECT_EQ(p.transform().position(), (Vec3{5, 1, -2}));
    f.transform().SetPosition({9, 9, 9});
    // One frame short of a second, so the popup is still up; the next frame is the 64th and hides
    // it.
    Frames(63);
    EXPECT_TRUE(p.activeSelf());
    EXPECT_EQ(p.transform().position(), (Vec3{5, 1, -2})) << "it stays where the money was won";
    Frame();
    EXPECT_FALSE(p.activeSelf()) << "hidden one second after it showed";
    EXPECT_EQ(p.parent(), nullptr) << "not re-attached";
    EXPECT_FALSE(f.cashGainGOs[1]->activeSelf());

    // The second call takes popup 1 and puts it where the feedback is now, while popup 0 remains
    // detached.
    f.ShowFeedback(10.f);
    EXPECT_EQ(f.cashGainGOs[1]->transform().position(), (Vec3{9, 9, 9}));
}

// Each call plans its own hide one second later, and the second showing does not cancel the first
// hide. The popup is shown at frames 0 and 32, so the hide planned for frame 64 ends the second
// showing after only 32 frames.
TEST_F(MoneyFeedBackTest, WithOnePopupTheFirstHideCutsTheSecondShowingShort) {
    MoneyFeedBack& f = Feedback(1, true);
    engine::GameObject& p = *f.cashGainGOs[0];
    f.ShowFeedback(100.f);
    Frames(32);  // half a second
    f.ShowFeedback(200.f);
    EXPECT_EQ(f.cashGainTexts[0]->text, "200");
    Frames(31);
    EXPECT_TRUE(p.activeSelf());
    Frame();
    EXPECT_FALSE(p.activeSelf()) << "the first call's hide, half a second into the second showing";
    // Runs past frame 96, when the second call's hide is due, to show that this late hide on a
    // hidden popup changes nothing.
    Frames(40);
    EXPECT_FALSE(p.activeSelf());
}

// How long the coins fly, and whether their object should still be active one second after the
// call.
struct CoinRow {
    float lifetime;
    bool activeAfterOneSecond;
};

class CoinBurst : public MoneyFeedBackTest, public ::testing::WithParamInterface<CoinRow> {};

TEST_P(CoinBurst, IsPutAwayOnlyWhenItsCoinsHaveLanded) {
    MoneyFeedBack& f = Feedback(1, true, GetParam().lifetime);
    // Switched off first, so the burst can only appear if ShowFeedback turns the coin object on
    // again.
    f.coinFX->gameObject().SetActive(false);
    f.ShowFeedback(5.f);
    Frames(2);
    EXPECT_GT(f.coinFX->particleCount(), 0) << "the burst";
    // With the two frames above this makes 64, the moment of the hide. Coins that live 0.25
    // seconds are gone and their object is switched off; coins that live 3 seconds are still in
    // the air, so it stays on.
    Frames(62);
    EXPECT_EQ(f.coinFX->gameObject().activeSelf(), GetParam().activeAfterOneSecond);
}

INSTANTIATE_TEST_SUITE_P(Coins, CoinBurst, ::testing::Values(CoinRow{0.25f, false}, CoinRow{3.f, true}));

TEST_F(MoneyFeedBackTest, AnEmptyPoolShowsNothingAndDetachedPopupsGoWithTheirFeedback) {
    MoneyFeedBack& empty = Feedback(0, true);
    EXPECT_TRUE(empty.cashGainGOs.empty());
    empty.ShowFeedback(1.f);  // nothing to show, and no crash
    // With no popup to show, the coins are not started either.
    EXPECT_FALSE(empty.coinFX->isPlaying());

    MoneyFeedBack& f = Feedback(2, true);
    f.ShowFeedback(1.f);
    // The references are copied out because the feedback and its lists are gone after the destroy;
    // each turns false once its popup no longer exists.
    const engine::Ref<engine::GameObject> detached = f.cashGainGOs[0];
    const engine::Ref<engine::GameObject> attached = f.cashGainGOs[1];
    // Popup 0 has no parent by now, so destroying the feedback object does not reach it through
    // the hierarchy and the feedback has to remove it itself. Popup 1 is still a child.
    engine::Destroy(&f.gameObject());
    Frame();
    EXPECT_FALSE(detached) << "a popup left in the world would outlive every level";
    EXPECT_FALSE(attached);
}

TEST_F(MoneyFeedBackTest, NoTemplateIsReportedByName) {
    engine::GameObject& go = scene->CreateGameObject("Bare");
    go.SetActive(false);
    go.AddComponent<MoneyFeedBack>();
    go.SetActive(true);
    EXPECT_TRUE(Logged("error", "MoneyFeedBack on \"Bare\" has no cashGain"));
    // After the error has been logged, a call without a template must still return normally.
    go.GetComponent<MoneyFeedBack>()->ShowFeedback(3.f);
}

}  // namespace
