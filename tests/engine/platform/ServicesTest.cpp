// Analytics lines in the data directory, haptic pulses only while enabled, the data directory.
#include <nlohmann/json.hpp>
#include "EngineTest.h"
#include "DataDirFixture.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Haptics.h"
#include "engine/core/Random.h"

namespace platformtest {
namespace {

using namespace engine;

class AnalyticsTest : public DataDirTest {
protected:
    void SetUp() override { DataDirTest::SetUp(); }
};

// Parses every line on its own, so a blank or cut-off line makes parse throw and fails the test.
// The newline that ends the last record adds no empty entry, because getline yields nothing after
// it.
std::vector<nlohmann::json> Lines(const std::string& text) {
    std::vector<nlohmann::json> out;
    std::stringstream ss(text);
    for (std::string line; std::getline(ss, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

TEST_F(AnalyticsTest, ProgressionEventsAreAppendedAsJsonLines) {
    // The seeded record ends with a newline; without it the first appended record would share its
    // line and Lines() could not parse the result.
    Write(Path("analytics.jsonl"),
          R"({"event": "progression", "status": "Start", "name": "Earlier", "score": 0})"
          "\n");
    Analytics::Progression(ProgressionStatus::Start, "Level_1");
    Analytics::Progression(ProgressionStatus::Complete, "Level_1", 250);
    Analytics::Progression(ProgressionStatus::Fail, "Level_2");
    EXPECT_EQ(Analytics::FilePath(), Path("analytics.jsonl"));
    const auto lines = Lines(Read(Analytics::FilePath()));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].at("name"), "Earlier");  // earlier runs are kept
    EXPECT_EQ(lines[1].at("event"), "progression");
    EXPECT_EQ(lines[1].at("status"), "Start");
    EXPECT_EQ(lines[1].at("name"), "Level_1");
    EXPECT_EQ(lines[2].at("status"), "Complete");
    EXPECT_EQ(lines[2].at("score"), 250);
    EXPECT_EQ(lines[3].at("status"), "Fail");
    // Sent() holds the three calls made here and not the seeded record, so its index 1 is the
    // Complete event found at lines[2] in the file.
    ASSERT_EQ(Analytics::Sent().size(), 3u);
    EXPECT_EQ(Analytics::Sent()[1].score, 250);
    // Also in the debug log.
    bool logged = false;
    // rfind with position 0 can match only at the start, which makes it a prefix test. Both
    // conditions must hold for the same log entry.
    for (auto& l : Log::Recorded())
        logged |= l.rfind("info: analytics: ", 0) == 0 && l.find("Level_2") != l.npos;
    EXPECT_TRUE(logged);
}

TEST_F(AnalyticsTest, EveryLineCarriesTimeAndSession) {
    Analytics::Progression(ProgressionStatus::Start, "Level_1");
    Analytics::Event("level_complete", {{"victory", true}, {"levelsplayed", 3}});
    // These fields collide with keys the logger writes itself. The caller's values must lose: the
    // event name is checked below, and the session in the loop over all lines.
    Analytics::Event("ad_shown", {{"event", "spoofed"}, {"session", "spoofed"}});
    Analytics::Event("broken", nlohmann::json::array());  // not an object: dropped, reported
    const auto lines = Lines(Read(Analytics::FilePath()));
    // One progression and two named events make three lines; the array payload leaves no line and
    // accounts for the single warning checked at the end.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].at("event"), "level_complete");
    EXPECT_EQ(lines[1].at("levelsplayed"), 3);
    EXPECT_EQ(lines[2].at("event"), "ad_shown") << "reserved keys are ours";
    const std::string session = Analytics::SessionId();
    EXPECT_EQ(session.size(), 16u);
    EXPECT_EQ(session.find_first_not_of("0123456789abcdef"), std::string::npos);
    for (auto& l : lines) {
        EXPECT_EQ(l.at("session"), session);
        const std::string t = l.at("time");
        // 2026-12-24T11:27:39.123Z
        ASSERT_EQ(t.size(), 24u) << t;
        // Positions follow the sample above: the date fills 0 to 9, T is at 10, the time fills 11
        // to 18, the dot is at 19, three millisecond digits follow, and Z is at 23.
        EXPECT_EQ(t[4], '-');
        EXPECT_EQ(t[10], 'T');
        EXPECT_EQ(t[19], '.');
        EXPECT_EQ(t.back(), 'Z');
    }
    EXPECT_EQ(Logged("warning"), 1);
    // Only names passed to Event() are listed here, so the progression call is absent although it
    // did write a line.
    EXPECT_EQ(Analytics::SentEvents(), (std::vector<std::string>{"level_complete", "ad_shown"}));
}

// Session ids come from a random source of their own: drawing one leaves the gameplay
// generator where it was, so replays stay the same.
TEST_F(AnalyticsTest, SessionIdsDoNotTouchTheGameplayGenerator) {
    Random::InitState(7);
    const float first = Random::Range(0.f, 1.f);
    // Seeding again with 7 rewinds the generator, so the next draw must equal first. A single draw
    // taken by NewSession() would shift the sequence and break the equality below.
    Random::InitState(7);
    const std::string before = Analytics::SessionId();
    Analytics::NewSession();
    Analytics::NewSession();
    EXPECT_EQ(Random::Range(0.f, 1.f), first);
    EXPECT_NE(Analytics::SessionId(), before);
}

TEST_F(AnalyticsTest, UnwritableFileIsReportedNotFatal) {
    // A directory at this path cannot be opened for writing, whatever rights the test runs with,
    // which makes the failure dependable.
    std::filesystem::create_directories(Path("analytics.jsonl"));  // a folder in the way
    Analytics::Progression(ProgressionStatus::Start, "Level_1");
    EXPECT_EQ(Logged("warning"), 1);
    // The in-memory record keeps the event even though writing it failed.
    EXPECT_EQ(Analytics::Sent().size(), 1u);
}

class HapticsTest : public EngineTest {
protected:
    void SetUp() override { Haptics::enabled = true; }
    // The device callback and the enabled flag are static and outlive the test. The callback below
    // captures a local vector by reference, so it must be dropped before a later test sends a
    // pulse.
    void TearDown() override {
        Haptics::SetDevice(nullptr);
        Haptics::enabled = true;
    }
};

TEST_F(HapticsTest, PulsesAreRecordedAndSentOnlyWhileEnabled) {
    std::vector<HapticPulse> device;
    Haptics::SetDevice([&](HapticPulse p) { device.push_back(p); });
    Haptics::Medium();
    Haptics::Heavy();
    Haptics::enabled = false;
    Haptics::Heavy();
    Haptics::Medium();
    Haptics::enabled = true;
    Haptics::Medium();
    // Five calls leave three pulses: the two made while disabled are dropped, not held back until
    // haptics are enabled again.
    const std::vector<HapticPulse> expected{HapticPulse::Medium, HapticPulse::Heavy, HapticPulse::Medium};
    EXPECT_EQ(Haptics::Recorded(), expected);
    EXPECT_EQ(device, expected);
    Haptics::ClearRecorded();
    EXPECT_TRUE(Haptics::Recorded().empty());
}

TEST_F(HapticsTest, RecordedWithoutADevice) {
    Haptics::Heavy();
    EXPECT_EQ(Haptics::Recorded(), std::vector<HapticPulse>{HapticPulse::Heavy});
}

class PlatformTest : public DataDirTest {};

TEST_F(PlatformTest, DataDirIsCreatedAndABadOneRefused) {
    const std::string nested = Path("a/b/c");
    ASSERT_TRUE(Platform::SetDataDir(nested));
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    EXPECT_EQ(Platform::DataDir(), nested);
    Write(Path("file"), "x");
    // A regular file stands where a parent folder is needed, so the directory cannot be created.
    // The refusal must leave the previous directory in force and log one error.
    EXPECT_FALSE(Platform::SetDataDir(Path("file/sub")));
    EXPECT_EQ(Platform::DataDir(), nested);
    EXPECT_EQ(Logged("error"), 1);
}

TEST_F(PlatformTest, RequestsAreTakenOnce) {
    // Requests are process-wide, so one left by earlier code would upset the first check.
    Platform::ResetRequests();
    EXPECT_FALSE(Platform::TakeSceneReloadRequest());
    Platform::RequestSceneReload();
    EXPECT_TRUE(Platform::TakeSceneReloadRequest());
    // Taking a request also clears it, so one request causes at most one reload.
    EXPECT_FALSE(Platform::TakeSceneReloadRequest());
    Platform::Quit();
    EXPECT_TRUE(Platform::quitRequested());
    Platform::ResetRequests();
    EXPECT_FALSE(Platform::quitRequested());
}

}  // namespace
}  // namespace platformtest
