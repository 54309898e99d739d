// The settings store: round trip across a reload, atomic replacement (a crash mid-write keeps
// the previous file), corrupt files set aside with a warning, leftover temp files ignored.
#include <sys/stat.h>
#include <climits>
#include <nlohmann/json.hpp>
#include "DataDirFixture.h"
#include "SyscallLog.h"
#include "engine/platform/Prefs.h"

namespace platformtest {
namespace {

using engine::Prefs;

class PrefsTest : public DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        Prefs::Load();  // nothing there yet: an empty store
    }
};

TEST_F(PrefsTest, ValuesSurviveAReload) {
    Prefs::SetInt("CurrentLevelID", 4);
    Prefs::SetInt("Sound", 0);
    Prefs::SetInt("Min", INT_MIN);
    Prefs::SetInt("Max", INT_MAX);
    Prefs::SetInt("Gone", 1);
    Prefs::DeleteKey("Gone");
    Prefs::Load();
    EXPECT_EQ(Prefs::GetInt("CurrentLevelID"), 4);
    EXPECT_TRUE(Prefs::HasKey("Sound"));
    EXPECT_EQ(Prefs::GetInt("Sound", 1), 0);
    EXPECT_EQ(Prefs::GetInt("Min"), INT_MIN);
    EXPECT_EQ(Prefs::GetInt("Max"), INT_MAX);
    EXPECT_FALSE(Prefs::HasKey("Gone"));
    EXPECT_EQ(Prefs::GetInt("Missing", 9), 9);
    EXPECT_EQ(nlohmann::json::parse(Read(Prefs::FilePath())).at("CurrentLevelID"), 4);
    EXPECT_EQ(Prefs::FilePath(), Path("settings.json"));

    Prefs::DeleteAll();
    Prefs::Load();
    EXPECT_FALSE(Prefs::HasKey("CurrentLevelID"));
    EXPECT_EQ(Logged("warning"), 0);
}

TEST_F(PrefsTest, CrashMidWriteLeavesThePreviousFileIntactAndReadable) {
    Prefs::SetInt("CurrentLevelID", 1);
    const std::string before = Read(Prefs::FilePath());
    Prefs::SimulateCrashOnNextSave();
    Prefs::SetInt("CurrentLevelID", 2);
    EXPECT_EQ(Read(Prefs::FilePath()), before);
    Prefs::Load();  // the next run
    EXPECT_EQ(Prefs::GetInt("CurrentLevelID"), 1);
    EXPECT_EQ(Logged("warning"), 0);
    // Saving works again afterwards and replaces the leftover temp file: the temp file is
    // synced before it replaces the settings, and the directory after, so the new file and
    // its name both survive a power cut.
    SyscallLog().clear();
    Prefs::SetInt("CurrentLevelID", 3);
    const std::string tmp = Prefs::FilePath() + ".tmp";
    auto real = [](const std::string& p) { return std::filesystem::weakly_canonical(p).string(); };
    EXPECT_EQ(SyscallLog(),
              (std::vector<std::string>{"fsync " + real(tmp), "rename " + tmp + " -> " + Prefs::FilePath(),
                                        "fsync " + real(dir.string())}));
    Prefs::Load();
    EXPECT_EQ(Prefs::GetInt("CurrentLevelID"), 3);
    EXPECT_TRUE(FilesStartingWith("settings.json.tmp").empty());
}

TEST_F(PrefsTest, LeftoverTempFileIsNeverRead) {
    Write(Path("settings.json"), R"({"CurrentLevelID": 5})");
    Write(Path("settings.json.tmp"), R"({"CurrentLevelID": 6})");
    Prefs::Load();
    EXPECT_EQ(Prefs::GetInt("CurrentLevelID"), 5);
    // Without a settings file, a temp file (even a half-written one) is not read either.
    std::filesystem::remove(Path("settings.json"));
    Write(Path("settings.json.tmp"), R"({"CurrentLev)");
    Prefs::Load();
    EXPECT_FALSE(Prefs::HasKey("CurrentLevelID"));
    EXPECT_EQ(Logged("warning"), 0);
}

class CorruptPrefsTest : public PrefsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CorruptPrefsTest, IsSetAsideReportedAndDefaultsAreUsed) {
    const std::string corrupt = GetParam();
    Write(Prefs::FilePath(), corrupt);
    Prefs::Load();
    EXPECT_EQ(Prefs::GetInt("CurrentLevelID", 7), 7);
    EXPECT_FALSE(std::filesystem::exists(Prefs::FilePath()));
    const auto aside = FilesStartingWith("settings.json.corrupt");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(Read(aside[0]), corrupt);
    ASSERT_EQ(Logged("warning"), 1);
    bool named = false;
    for (auto& l : engine::Log::Recorded()) named |= l.find(Prefs::FilePath()) != std::string::npos;
    EXPECT_TRUE(named);
    // The game goes on with a fresh store.
    Prefs::SetInt("CurrentLevelID", 2);
    Prefs::Load();
    EXPECT_EQ(Prefs::GetInt("CurrentLevelID"), 2);
    EXPECT_EQ(Logged("warning"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Contents, CorruptPrefsTest,
    ::testing::Values("garbage", "", "[1, 2]", R"({"CurrentLevelID": 1)", "\x01\x02\xff",
                      R"({"CurrentLevelID": 1e400})",
                      "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
                      "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["));

// One bad value must not cost the player their progress: every valid key is kept, the bad
// one is reset with a warning naming it, and the original file is kept aside.
struct BadKeyCase {
    const char* name;
    const char* badValue;
};

class BadPrefsKeyTest : public PrefsTest, public ::testing::WithParamInterface<BadKeyCase> {};

TEST_P(BadPrefsKeyTest, KeepsEveryValidKeyAndResetsOnlyTheBadOne) {
    const std::string original =
        std::string(R"({"CurrentLevelID": 12, "haptic": 0, "sound": )") + GetParam().badValue + "}";
    Write(Prefs::FilePath(), original);
    ASSERT_TRUE(Prefs::Load());
    EXPECT_EQ(Prefs::GetInt("CurrentLevelID"), 12);
    EXPECT_EQ(Prefs::GetInt("haptic", 1), 0);
    EXPECT_FALSE(Prefs::HasKey("sound"));
    ASSERT_EQ(Logged("warning"), 1);
    bool named = false;
    for (auto& l : engine::Log::Recorded()) named |= l.find("\"sound\"") != std::string::npos;
    EXPECT_TRUE(named) << ::testing::PrintToString(engine::Log::Recorded());
    const auto aside = FilesStartingWith("settings.json.corrupt");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(Read(aside[0]), original);
    // The next start reads the cleaned file without a warning.
    Prefs::Load();
    EXPECT_EQ(Prefs::GetInt("CurrentLevelID"), 12);
    EXPECT_EQ(Logged("warning"), 1);
}

INSTANTIATE_TEST_SUITE_P(Values, BadPrefsKeyTest,
                         ::testing::Values(BadKeyCase{"String", R"("on")"}, BadKeyCase{"Fraction", "1.5"},
                                           BadKeyCase{"TooBig", "99999999999"},
                                           BadKeyCase{"TooSmall", "-99999999999"},
                                           // One past either end of the 32-bit range.
                                           BadKeyCase{"OnePastMax", "2147483648"},
                                           BadKeyCase{"OnePastMin", "-2147483649"}, BadKeyCase{"List", "[1]"},
                                           BadKeyCase{"Null", "null"}, BadKeyCase{"Bool", "true"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A data directory whose settings path is not a file: a clear error at once, never a start
// that blocks on a FIFO or reads a device for ever.
TEST_F(PrefsTest, SettingsPathThatIsNotAFileIsAnErrorNotABlock) {
    for (const char* kind : {"fifo", "folder"}) {
        SCOPED_TRACE(kind);
        std::filesystem::remove_all(Prefs::FilePath());
        if (std::string(kind) == "fifo")
            ASSERT_EQ(::mkfifo(Prefs::FilePath().c_str(), 0644), 0);
        else
            std::filesystem::create_directory(Prefs::FilePath());
        std::string error;
        EXPECT_FALSE(Prefs::Load(&error));
        EXPECT_NE(error.find(Prefs::FilePath()), std::string::npos) << error;
        EXPECT_FALSE(Prefs::HasKey("CurrentLevelID"));
    }
}

TEST_F(PrefsTest, HugeFileIsSetAsideUnread) {
    Write(Prefs::FilePath(),
          R"({"CurrentLevelID": 3, "pad": ")" + std::string(Prefs::kMaxFileBytes, 'x') + "\"}");
    EXPECT_TRUE(Prefs::Load());
    EXPECT_FALSE(Prefs::HasKey("CurrentLevelID"));
    EXPECT_EQ(FilesStartingWith("settings.json.corrupt").size(), 1u);
    EXPECT_EQ(Logged("warning"), 1);
}

TEST_F(PrefsTest, EveryCorruptFileIsKeptAside) {
    Write(Prefs::FilePath(), "first");
    Prefs::Load();
    Write(Prefs::FilePath(), "second");
    Prefs::Load();
    const auto aside = FilesStartingWith("settings.json.corrupt");
    ASSERT_EQ(aside.size(), 2u);
    std::vector<std::string> contents{Read(aside[0]), Read(aside[1])};
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first", "second"}));
}

}  // namespace
}  // namespace platformtest
