/*
 * Builds small level catalogues in memory and checks how a bank turns one running index into the
 * tutorial or a chapter and a level inside it. Catalogue creates the levels and wires them into
 * its bank; a test then sets an index and reads back the chapter, the position and the level name.
 * Indexes past the last level wrap round, -1 alone means the tutorial, and anything lower falls
 * back to the first level. One test also sends the index through the settings store and back into
 * a second bank.
 */
#include "game/levels/LevelsBank.h"

#include <climits>
#include <memory>
#include "LevelsFixture.h"
#include "game/levels/LevelData.h"

namespace {

using game::LevelData;
using game::LevelsBank;

// A catalogue of chapters with the given lengths; levels are named "L<chapter>_<level>".
class Catalogue {
public:
    explicit Catalogue(std::vector<int> lengths) {
        tuto.SetName("Tuto");
        tuto.tutorial = true;
        tuto.tutorialStep = game::TutorialStep::ControlsAndKey;
        bank.SetName("Bank");
        // The bank keeps a raw pointer to a member of this object, so a Catalogue has to stay
        // where it was built for as long as its bank is used.
        bank.tutoLevel = &tuto;
        for (size_t c = 0; c < lengths.size(); ++c) {
            game::Chapter chapter;
            chapter.backgroundColor = engine::Color(static_cast<float>(c) / 10.f, 0, 0);
            for (int l = 0; l < lengths[c]; ++l) {
                // Each level has its own heap allocation, so the raw pointers stored in the
                // chapters stay valid when the vector grows and moves its elements.
                auto& d = levels.emplace_back(std::make_unique<LevelData>());
                d->SetName("L" + std::to_string(c) + "_" + std::to_string(l));
                chapter.subLevels.push_back(d.get());
            }
            bank.chapters.push_back(chapter);
        }
    }
    std::string Current() const {
        LevelData* d = bank.GetCurrentLevelData();
        return d ? d->name() : "(none)";
    }

    LevelsBank bank;
    LevelData tuto;
    std::vector<std::unique_ptr<LevelData>> levels;
};

using LevelsBankTest = LevelsFixture;

// Index 4 skips the three levels of chapter 0 and lands on position 1 of chapter 1. Index 11 is
// first reduced to 11 rem 8 = 3, which is the start of chapter 1.
TEST_F(LevelsBankTest, IndexMapsToChapterAndLevel) {
    Catalogue cat({3, 5});  // T = 8
    ASSERT_EQ(cat.bank.GetTotalLevelsCount(), 8);
    const struct {
        int index;
        bool tutorial;
        int chapter, sub;
        const char* level;
    } cases[] = {
        {-1, true, 0, 0, "Tuto"},
        {0, false, 0, 0, "L0_0"},
        {2, false, 0, 2, "L0_2"},
        {3, false, 1, 0, "L1_0"},
        {4, false, 1, 1, "L1_1"},
        {7, false, 1, 4, "L1_4"},
        {8, false, 0, 0, "L0_0"},  // the catalogue starts over
        {11, false, 1, 0, "L1_0"},
        // Below -1 is the first level, never the tutorial (-9 rem 8 would read as -1).
        {-2, false, 0, 0, "L0_0"},
        {-9, false, 0, 0, "L0_0"},
        {INT_MIN, false, 0, 0, "L0_0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("index " + std::to_string(c.index));
        cat.bank.SetCurrentLevelID(c.index);
        // The bank reports the index as it was set, not the wrapped one: 11 stays 11 although it
        // shows L1_0.
        EXPECT_EQ(cat.bank.CurrentLevelID(), c.index);
        EXPECT_EQ(cat.bank.IsTutorial(), c.tutorial);
        EXPECT_EQ(cat.bank.GetCurrentChapterID(), c.chapter);
        EXPECT_EQ(cat.bank.GetCurrentSubLevelID(), c.sub);
        EXPECT_EQ(cat.Current(), c.level);
        EXPECT_EQ(cat.bank.GetTutorialStep(),
                  c.tutorial ? game::TutorialStep::ControlsAndKey : game::TutorialStep::None);
    }
}

TEST_F(LevelsBankTest, OneLevelCatalogueStillHasItsTutorial) {
    Catalogue cat({1});  // -1 rem 1 is 0: the remainder alone would skip the tutorial
    cat.bank.SetCurrentLevelID(-1);
    EXPECT_TRUE(cat.bank.IsTutorial());
    EXPECT_EQ(cat.Current(), "Tuto");
    for (int index : {0, 1, 5}) {
        cat.bank.SetCurrentLevelID(index);
        EXPECT_EQ(cat.Current(), "L0_0") << index;
    }
}

TEST_F(LevelsBankTest, NextChapterWrapsToTheFirst) {
    Catalogue cat({3, 5});
    cat.bank.SetCurrentLevelID(0);
    EXPECT_EQ(&cat.bank.GetNextChapter(), &cat.bank.chapters[1]);
    cat.bank.SetCurrentLevelID(7);
    EXPECT_EQ(&cat.bank.GetCurrentChapter(), &cat.bank.chapters[1]);
    EXPECT_EQ(&cat.bank.GetNextChapter(), &cat.bank.chapters[0]);
}

TEST_F(LevelsBankTest, InitReadsTheStoreAndAFirstRunStartsWithTheTutorial) {
    Catalogue cat({3, 5});
    // The first-run check means something only if no index is stored yet.
    ASSERT_FALSE(engine::Prefs::HasKey("CurrentLevelID"));
    cat.bank.Init();
    EXPECT_TRUE(cat.bank.IsTutorial());
    // The fallback 99 differs from -1, so reading -1 proves that Init wrote the key.
    EXPECT_EQ(engine::Prefs::GetInt("CurrentLevelID", 99), -1);

    // The index survives a restart (the store is read back from its file).
    cat.bank.SetCurrentLevelID(4);
    engine::Prefs::Load();
    Catalogue restarted({3, 5});
    restarted.bank.Init();
    EXPECT_EQ(restarted.bank.CurrentLevelID(), 4);
    EXPECT_EQ(restarted.bank.GetCurrentChapterID(), 1);
    EXPECT_EQ(restarted.bank.GetCurrentSubLevelID(), 1);
}

TEST_F(LevelsBankTest, BrokenCataloguesNeverIndexOutOfRange) {
    // Index 2 uses up the two levels of chapter 0, passes the empty chapter 1 and falls on the
    // only level of chapter 2.
    Catalogue gap({2, 0, 1});  // an empty chapter is stepped over
    gap.bank.SetCurrentLevelID(2);
    EXPECT_EQ(gap.bank.GetCurrentChapterID(), 2);
    EXPECT_EQ(gap.Current(), "L2_0");

    Catalogue none({});
    none.bank.SetCurrentLevelID(3);
    EXPECT_EQ(none.bank.GetCurrentLevelData(), nullptr);
    EXPECT_TRUE(engine::Log::WasLogged("error", "the catalogue \"Bank\" holds no level"));
    // Even with no chapters, GetCurrentChapter must return something that can be read, here a
    // chapter without levels.
    EXPECT_TRUE(none.bank.GetCurrentChapter().subLevels.empty());
}

}  // namespace
