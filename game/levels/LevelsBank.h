#pragma once
// The level catalogue. Progress is one integer, the level index kept in the settings store under
// "CurrentLevelID": -1 is the tutorial, 0 the first level of the first chapter, and the index
// grows by one per won level without bound; past the last level the catalogue starts over.
#include <string>
#include <vector>
#include "engine/core/DataAsset.h"
#include "game/levels/Chapter.h"
#include "game/levels/TutorialStep.h"

namespace game {

class LevelData;

class LevelsBank : public engine::DataAsset {
public:
    static constexpr const char* kLevelKey = "CurrentLevelID";
    // The furthest index reached, kept while an earlier room is replayed.
    static constexpr const char* kFurthestKey = "FurthestLevelID";
    static constexpr int kTutorialIndex = -1;

    std::vector<Chapter> chapters;   // in play order; at least one level in total
    LevelData* tutoLevel = nullptr;  // played while the index is -1
    int currentChapterID = 0;        // index into chapters of the current level
    int currentSubLevelID = 0;       // index of the current level in its chapter

    // Reads the stored index (a first run starts with the tutorial). Called on every scene start.
    void Init();

    // The stored index, read on every call (0 when the store has none).
    int CurrentLevelID() const;
    // Stores the index and recomputes the chapter and level it maps to.
    void SetCurrentLevelID(int index);
    // The furthest index the player has reached: the stored one or the current, whichever is
    // further (-1 before the tutorial is won).
    int FurthestLevelID() const;
    // Plays an earlier room again: the furthest index is kept aside and `index` becomes the
    // current one. An index at or past the furthest simply becomes the current one.
    void ReplayLevel(int index);
    // True while the current room is an earlier one than the furthest reached.
    bool IsReplay() const { return CurrentLevelID() < FurthestLevelID(); }
    // Ends a replay: the furthest room becomes the current one again.
    void ReturnToFurthest();
    // Makes `index` the progress itself (the debug jump): current and furthest alike.
    void SetProgress(int index);
    int GetCurrentChapterID() const { return currentChapterID; }
    int GetCurrentSubLevelID() const { return currentSubLevelID; }

    // The level to play now: the tutorial exactly when IsTutorial(), otherwise the level the
    // index wraps to (indices below -1 give the first level). Null only for a broken catalogue.
    LevelData* GetCurrentLevelData() const;
    const Chapter& GetCurrentChapter() const;
    // The chapter after the current one; the first after the last.
    const Chapter& GetNextChapter() const;
    // Levels of every chapter (the tutorial does not count).
    int GetTotalLevelsCount() const;
    bool IsTutorial() const { return CurrentLevelID() == kTutorialIndex; }
    TutorialStep GetTutorialStep() const;
    // The saved index that plays `level`: -1 for the tutorial, else its place in play order;
    // -2 when the catalogue does not hold it.
    static constexpr int kNotCatalogued = -2;
    int IndexOf(const LevelData* level) const;

private:
    void ComputeIndices(int index);
    const Chapter& ChapterAt(int index) const;
};

}  // namespace game
