// The money value: adding and spending held at the 32-bit limits, the label that follows it,
// and the total kept in the settings across runs, a damaged settings file and a reset.
#include <climits>
#include "MoneyFixture.h"
#include "engine/ui/Text.h"
#include "game/money/TextListener.h"

namespace {

using money_test::MoneyTest;

// One sum: the total at the start, whether count is spent or added, and the total expected
// afterwards.
struct MoneyRow {
    int start;
    bool spend;
    int count;
    int expected;
};

class BankArithmetic : public MoneyTest, public ::testing::WithParamInterface<MoneyRow> {};

TEST_P(BankArithmetic, AddsAndSpendsHeldAtTheLimits) {
    const MoneyRow& row = GetParam();
    game::BankData& money = Money(row.start);
    // Checks that the bank took the row's start value, so a later mismatch can only come from the
    // sum itself.
    ASSERT_EQ(money.Value(), row.start);
    row.spend ? money.SpendMoney(row.count) : money.AddMoney(row.count);
    EXPECT_EQ(money.Value(), row.expected);
}

// Results that do not fit in 32 bits stop at the nearest limit: INT_MAX - 5 plus 10 gives INT_MAX,
// and 0 minus INT_MIN would be 2147483648, one too many. Sums that do fit are left exact even at
// the extremes, as INT_MIN + INT_MAX = -1 shows. Spending a negative count adds: 5 - (-10) = 15.
INSTANTIATE_TEST_SUITE_P(
    Money, BankArithmetic,
    ::testing::Values(MoneyRow{1000, false, 250, 1250},
                      MoneyRow{1250, true, 2000, -750},  // below zero is allowed
                      MoneyRow{5, false, 0, 5}, MoneyRow{5, true, -10, 15},
                      MoneyRow{INT_MAX - 5, false, 10, INT_MAX}, MoneyRow{INT_MIN + 5, true, 10, INT_MIN},
                      MoneyRow{0, true, INT_MIN, INT_MAX},  // -INT_MIN does not fit either
                      MoneyRow{-1, false, INT_MIN, INT_MIN}, MoneyRow{INT_MAX, true, INT_MAX, 0},
                      MoneyRow{INT_MIN, false, INT_MAX, -1}));

class MoneyLabel : public MoneyTest {
protected:
    // A label listening to `money`, created as a scene copies it in.
    engine::Text& Label(game::BankData& money, const std::string& name = "Label") {
        engine::GameObject& go = scene->CreateGameObject(name);
        // The object is off while the listener gets its data and text, so both are in place when
        // SetActive(true) starts it. Added to an active object, the listener would start with
        // empty fields and report them as missing.
        go.SetActive(false);
        auto* text = go.AddComponent<engine::Text>();
        auto* listener = go.AddComponent<game::TextListener>();
        listener->data = &money;
        listener->text = engine::Ref<engine::Text>(text);
        go.SetActive(true);
        return *text;
    }
};

TEST_F(MoneyLabel, ShowsTheTotalAtOnceAndFollowsEveryChange) {
    game::BankData& money = Money(1000);
    engine::Text& label = Label(money);
    EXPECT_EQ(label.text, "1000") << "the present total on creation";
    money.AddMoney(250);
    EXPECT_EQ(label.text, "1250");
    money.SpendMoney(2000);
    EXPECT_EQ(label.text, "-750");
    money.SetValue(INT_MAX);
    EXPECT_EQ(label.text, "2147483647") << "plain digits: no separators, no units";
}

TEST_F(MoneyLabel, AnUnchangedTotalDoesNotRefreshTheLabel) {
    game::BankData& money = Money(1000);
    engine::Text& label = Label(money);
    // The text set by hand is a marker: a refresh would overwrite it with the number, so it
    // survives only if the listener was not called.
    label.SetText("marked");
    money.AddMoney(0);
    money.SpendMoney(0);
    money.SetValue(1000);
    EXPECT_EQ(label.text, "marked") << "no write changed the total";
    // Shows that the label was still listening, so the quiet before came from the unchanged total.
    money.AddMoney(1);
    EXPECT_EQ(label.text, "1001");
}

TEST_F(MoneyLabel, AGoneLabelHearsNothingMore) {
    game::BankData& money = Money(10);
    engine::Text& kept = Label(money, "Kept");
    engine::Text& gone = Label(money, "Gone");
    engine::Destroy(&gone.gameObject());
    // Lets the destruction take effect before the listeners are counted.
    Frame();
    EXPECT_EQ(game::EventProviderTyped<int>::Count("Money"), 2u) << "the kept label and the settings";
    money.AddMoney(5);
    // 10 + 5 reaches the remaining label, so removing one listener leaves the other subscribed.
    EXPECT_EQ(kept.text, "15");
}

TEST_F(MoneyLabel, WithoutDataOrTextItSaysWhatIsMissing) {
    engine::GameObject& go = scene->CreateGameObject("Broken");
    go.SetActive(false);
    go.AddComponent<game::TextListener>();
    go.SetActive(true);
    EXPECT_TRUE(Logged("error", "TextListener on \"Broken\" has no data"))
        << ::testing::PrintToString(engine::Log::Recorded());
    game::BankData& money = Money(3);
    // The second case has data but no text, so it gets past the first check and must give the
    // other message.
    engine::GameObject& g2 = scene->CreateGameObject("NoText");
    g2.SetActive(false);
    g2.AddComponent<game::TextListener>()->data = &money;
    g2.SetActive(true);
    EXPECT_TRUE(Logged("error", "TextListener on \"NoText\" has no text"));
    money.AddMoney(1);  // nothing to show it in, and no crash
}

class MoneyKept : public MoneyTest {};

TEST_F(MoneyKept, TheTotalSurvivesARestart) {
    game::BankData& money = Money();
    money.AddMoney(150);
    money.AddMoney(250);
    // The fallback -1 can't be mistaken for a saved total, so 400 must come from the store.
    EXPECT_EQ(engine::Prefs::GetInt("Money", -1), 400);
    // The editor value 7 differs from the saved 400, which shows which of the two wins after a
    // restart.
    game::BankData& again = Restart(7);
    EXPECT_EQ(again.Value(), 400) << "the saved total, not the editor value";
    again.SpendMoney(100);
    EXPECT_EQ(Restart().Value(), 300);
}

// With no saved total the editor value is used. A missing key is normal on a first run, so neither
// an error nor a warning about the money may appear, unlike with a damaged file.
TEST_F(MoneyKept, AFirstRunStartsAtTheEditorValueWithoutComplaint) {
    EXPECT_EQ(Money(25).Value(), 25);
    EXPECT_FALSE(Logged("error", "money")) << ::testing::PrintToString(engine::Log::Recorded());
    EXPECT_FALSE(Logged("warning", "money"));
}

TEST_F(MoneyKept, OnlyAChangeOfTheTotalIsWritten) {
    game::BankData& money = Money(40);
    money.AddMoney(2);
    // The file is deleted after the first write, so its return would reveal another write. Adding
    // 0 and setting 42, which 40 + 2 already reached, must both leave it absent.
    ASSERT_TRUE(std::filesystem::remove(SettingsPath()));
    money.AddMoney(0);
    money.SetValue(42);
    EXPECT_FALSE(std::filesystem::exists(SettingsPath())) << "an unchanged total wrote the settings";
    money.AddMoney(8);
    // The next real change, 42 + 8, brings the file back with the new total.
    EXPECT_NE(SettingsText().find("\"Money\": 50"), std::string::npos) << SettingsText();
}

TEST_F(MoneyKept, ASecondEnableOfTheAssetKeepsTheRunsValue) {
    game::BankData& money = Money();
    money.AddMoney(70);
    money.OnEnable();  // a scene reload enables the asset again
    EXPECT_EQ(money.Value(), 70);
    // There is no label in this test, so the one listener is the link to the settings. A second
    // one would mean that enabling again had subscribed it twice.
    EXPECT_EQ(game::EventProviderTyped<int>::Count("Money"), 1u) << "kept once, not twice";
}

// One damaged settings file, the total that should come out of it, and the message that tells the
// player's log about it.
struct CorruptRow {
    const char* file;
    int expected;
    const char* level;    // what the player's log is told
    const char* about;    // ... and what the message names
    bool wholeFileAside;  // unreadable as a whole (else only bad keys are reset, the rest kept)
};

class CorruptSettings : public MoneyTest, public ::testing::WithParamInterface<CorruptRow> {};

TEST_P(CorruptSettings, TheTotalIsReadBackOrItsLossIsReported) {
    const CorruptRow& row = GetParam();
    WriteSettings(row.file);
    // Clears earlier messages, so the check below finds only what the restart itself reports.
    engine::Log::ClearRecorded();
    game::BankData& money = Restart();
    EXPECT_EQ(!engine::Prefs::SetAsidePath().empty(), row.wholeFileAside) << "the damaged file was set aside";
    EXPECT_EQ(money.Value(), row.expected) << row.file;
    EXPECT_TRUE(Logged(row.level, row.about)) << ::testing::PrintToString(engine::Log::Recorded());
    // A recovered total must also be written back, or the next start would lose it; the second
    // restart proves that it was. Rows that end at 0 have no recovered total to check.
    if (row.expected != 0) {
        EXPECT_EQ(engine::Prefs::GetInt("Money", -1), row.expected) << "saved again in the new file";
        EXPECT_EQ(Restart().Value(), row.expected);
    }
}

// In the first file the text breaks off after the total, and the comma behind 4200 shows that the
// number is complete, so it is recovered. In the third the text ends right after 42, which could
// be the front of a longer number such as 4200, so the total counts as lost and starts at 0.
// 99999999999 is above INT_MAX, so that key alone is reset.
INSTANTIATE_TEST_SUITE_P(
    Files, CorruptSettings,
    ::testing::Values(
        CorruptRow{"{\"CurrentLevelID\": 3, \"Money\": 4200, \"haptic\": tr", 4200, "warning", "money total",
                   true},
        // One bad key: the store keeps the total itself and resets only that key.
        CorruptRow{"{\n \"Money\": -35,\n \"sound\": 1,\n \"CurrentLevelID\": \"x\"\n}\n", -35, "warning",
                   "\"CurrentLevelID\"", false},
        CorruptRow{"{\"sound\": 1, \"Money\": 42", 0, "error", "money total", true},  // cut in the number
        CorruptRow{"{\"Money\": 99999999999}", 0, "warning", "\"Money\"", false},     // no 32-bit total
        CorruptRow{"\x01\x02 garbage", 0, "error", "money total", true}));

TEST_F(MoneyKept, ASettingsResetSetsTheBankToZero) {
    game::BankData& money = Money();
    engine::GameObject& go = scene->CreateGameObject("Label");
    go.SetActive(false);
    auto* text = go.AddComponent<engine::Text>();
    auto* listener = go.AddComponent<game::TextListener>();
    listener->data = &money;
    listener->text = engine::Ref<engine::Text>(text);
    go.SetActive(true);
    money.AddMoney(500);

    engine::Prefs::DeleteAll();
    EXPECT_EQ(money.Value(), 500) << "the bank's value outlives the stored keys";
    // Deleting the keys leaves the bank in memory untouched, so this separate step is needed. It
    // also reaches the label and stores a 0.
    game::BankData::ResetAll();
    EXPECT_EQ(money.Value(), 0);
    EXPECT_EQ(text->text, "0");
    EXPECT_EQ(engine::Prefs::GetInt("Money", -1), 0);
    // The stored 0 counts as a saved total; if the key were absent, the bank would start at 9.
    EXPECT_EQ(Restart(9).Value(), 0) << "a reset is kept, not undone by the editor value";
}

// This bank is built without a settings key, so 3 + 4 = 7 is held in memory and no settings file
// appears.
TEST_F(MoneyKept, WithoutAKeyTheTotalLastsOnlyForTheRun) {
    engine::Assets& assets = engine::Assets::Get();
    // The provider is added first, so the \"@Provider\" reference below names an asset that
    // already exists.
    assets.AddAssetJson({{"type", "SimpleReferenceDataProvider"}, {"name", "Provider"}});
    auto* score =
        dynamic_cast<game::BankData*>(assets.AddAssetJson({{"type", "BankData"},
                                                           {"name", "Score"},
                                                           {"runtimeReferenceProvider", "@Provider"},
                                                           {"m_editorValue", 3}}));
    ASSERT_NE(score, nullptr);
    score->AddMoney(4);
    EXPECT_EQ(score->Value(), 7);
    EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
}

}  // namespace
