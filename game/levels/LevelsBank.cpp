/*
 * Maps one stored index to a chapter and a level, and keeps the furthest index beside it during
 * replays. Changes of the current index go through SetCurrentLevelID, which writes the store and
 * then refreshes the two cached positions. The level and chapter getters use those cached
 * positions but recognise the tutorial from the store itself, so Init has to run before them in a
 * new session. A validator registered at the end looks for gaps in the assets that would leave the
 * getters without a level.
 */
#include "game/levels/LevelsBank.h"

#include <algorithm>
#include <climits>
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/platform/Prefs.h"
#include "game/levels/LevelData.h"
#include "game/levels/LevelRoot.h"

namespace game {

void LevelsBank::Init() {
    // The fallback is spelled out here because CurrentLevelID alone would read a missing key as 0
    // and skip the tutorial.
    SetCurrentLevelID(engine::Prefs::HasKey(kLevelKey) ? engine::Prefs::GetInt(kLevelKey) : kTutorialIndex);
}

int LevelsBank::CurrentLevelID() const {
    return engine::Prefs::GetInt(kLevelKey, 0);
}

void LevelsBank::SetCurrentLevelID(int index) {
    engine::Prefs::SetInt(kLevelKey, index);
    ComputeIndices(CurrentLevelID());
}

void LevelsBank::ComputeIndices(int index) {
    currentChapterID = 0;
    currentSubLevelID = 0;
    const int total = GetTotalLevelsCount();
    // With no levels both positions stay 0, and the remainder below would divide by zero.
    if (total <= 0) return;
    // Empty chapters are a configuration fault (the check reports them); step over them.
    auto skipEmpty = [this] {
        // This is a loop because several empty chapters can follow one another. It also carries
        // the walk out of a chapter whose last level has been passed.
        while (currentChapterID < static_cast<int>(chapters.size()) &&
               currentSubLevelID >=
                   static_cast<int>(chapters[static_cast<size_t>(currentChapterID)].subLevels.size())) {
            ++currentChapterID;
            currentSubLevelID = 0;
        }
    };
    // The first chapter may itself be empty, so the start is moved to the first real level before
    // any steps are counted.
    skipEmpty();
    // The remainder keeps the index's sign: the tutorial and indices below it stay at 0, 0.
    const int m = index % total;
    // With chapters of 2, 0 and 3 levels, total is 5 and index 7 gives m = 2: the walk goes from
    // 0, 0 to 0, 1, then over the empty chapter to 2, 0. As m is below total, it cannot run past
    // the last level.
    for (int i = 0; i < m; ++i) {
        ++currentSubLevelID;
        skipEmpty();
    }
}

int LevelsBank::FurthestLevelID() const {
    const int current = CurrentLevelID();
    // A missing key is handled apart, since a default of 0 would outrank the tutorial's -1.
    if (!engine::Prefs::HasKey(kFurthestKey)) return current;
    return std::max(current, engine::Prefs::GetInt(kFurthestKey));
}

// The furthest index must be worked out before the current one drops: with no furthest key stored
// yet, it is derived from the current index alone.
void LevelsBank::ReplayLevel(int index) {
    // Written first, so progress is safe on disk before the current index goes back.
    engine::Prefs::SetInt(kFurthestKey, FurthestLevelID());
    SetCurrentLevelID(index);
}

void LevelsBank::ReturnToFurthest() {
    const int furthest = FurthestLevelID();
    // After an ordinary win the current index is already the furthest, so nothing is recomputed
    // and only the write below records the new mark.
    if (CurrentLevelID() != furthest) SetCurrentLevelID(furthest);
    engine::Prefs::SetInt(kFurthestKey, furthest);
}

// Overwrites the furthest index instead of taking the larger value, so progress can also be moved
// backwards. ReplayLevel would keep the old mark.
void LevelsBank::SetProgress(int index) {
    engine::Prefs::SetInt(kFurthestKey, index);
    SetCurrentLevelID(index);
}

int LevelsBank::GetTotalLevelsCount() const {
    int total = 0;
    for (const Chapter& c : chapters) total += static_cast<int>(c.subLevels.size());
    return total;
}

LevelData* LevelsBank::GetCurrentLevelData() const {
    // Tested before the cached positions, because those are 0, 0 for the tutorial as well and
    // would pick the first ordinary level.
    if (IsTutorial()) {
        if (!tutoLevel) engine::Log::Error("the catalogue \"" + name() + "\" has no tutoLevel");
        return tutoLevel;
    }
    // A catalogue without chapters stops here, since 0 is already out of range. One whose chapters
    // are all empty passes this test and stops at the next.
    if (currentChapterID < 0 || currentChapterID >= static_cast<int>(chapters.size())) {
        engine::Log::Error("the catalogue \"" + name() + "\" holds no level");
        return nullptr;
    }
    const auto& levels = chapters[static_cast<size_t>(currentChapterID)].subLevels;
    if (currentSubLevelID < 0 || currentSubLevelID >= static_cast<int>(levels.size())) {
        engine::Log::Error("the catalogue \"" + name() + "\" holds no level");
        return nullptr;
    }
    LevelData* data = levels[static_cast<size_t>(currentSubLevelID)];
    if (!data)
        engine::Log::Error("the catalogue \"" + name() + "\" has an empty entry at chapters[" +
                           std::to_string(currentChapterID) + "].subLevels[" +
                           std::to_string(currentSubLevelID) + "]");
    return data;
}

const Chapter& LevelsBank::ChapterAt(int index) const {
    if (index >= 0 && index < static_cast<int>(chapters.size())) return chapters[static_cast<size_t>(index)];
    // A default-built chapter answers a bad index, so callers can use the result unchecked. It is
    // static because a reference to it is returned.
    static const Chapter kNone;
    engine::Log::Error("the catalogue \"" + name() + "\" has no chapter " + std::to_string(index));
    return kNone;
}

const Chapter& LevelsBank::GetCurrentChapter() const {
    return ChapterAt(currentChapterID);
}

const Chapter& LevelsBank::GetNextChapter() const {
    int next = currentChapterID + 1;
    // With three chapters, 2 wraps to 0. With none, next is 1 and ChapterAt reports the error.
    if (next == static_cast<int>(chapters.size())) next = 0;
    return ChapterAt(next);
}

TutorialStep LevelsBank::GetTutorialStep() const {
    if (!IsTutorial() || !tutoLevel) return TutorialStep::None;
    return tutoLevel->tutorialStep;
}

// Counts in the order ComputeIndices walks, empty chapters adding nothing, so a found index leads
// back to the same level. A level listed twice gives its first place.
int LevelsBank::IndexOf(const LevelData* level) const {
    if (!level) return kNotCatalogued;
    if (level == tutoLevel) return kTutorialIndex;
    int index = 0;
    for (const Chapter& c : chapters)
        for (const LevelData* l : c.subLevels) {
            if (l == level) return index;
            ++index;
        }
    return kNotCatalogued;
}

namespace {

// `lootloop --check`: a catalogue that can always hand out a level, and level data whose
// selected template has the right root.
void ValidateCatalogues(engine::Assets& assets, std::vector<std::string>& problems) {
    for (const LevelsBank* bank : assets.All<LevelsBank>()) {
        const std::string where = "@" + bank->name() + ": ";
        if (bank->GetTotalLevelsCount() == 0)
            problems.push_back(where + "chapters: the catalogue holds no level");
        for (size_t i = 0; i < bank->chapters.size(); ++i) {
            const std::string field = "chapters[" + std::to_string(i) + "].subLevels";
            const auto& levels = bank->chapters[i].subLevels;
            if (levels.empty()) problems.push_back(where + field + ": a chapter needs at least one level");
            for (size_t j = 0; j < levels.size(); ++j)
                if (!levels[j])
                    problems.push_back(where + field + "[" + std::to_string(j) + "]: no level data");
        }
        if (!bank->tutoLevel)
            problems.push_back(where + "tutoLevel: no tutorial level (a first run plays it)");
    }
    for (const LevelData* data : assets.All<LevelData>()) {
        const std::string where = "@" + data->name() + ": " + data->SelectedTemplateField() + ": ";
        const engine::TemplateRef& t = data->SelectedTemplate();
        if (!t.prototype) {
            // A named template that failed to load is reported by the loader already.
            if (t.name.empty()) problems.push_back(where + "no template set; the level cannot be loaded");
            // There is no root to inspect without a prototype, so the check below is skipped.
            continue;
        }
        // (A tutorial's root is checked by the tutorial, which owns LevelSystemTuto.)
        if (!t.prototype->GetComponent<LevelRoot>())
            problems.push_back(where + "the root of template \"" + t.name + "\" has no LevelSystem");
    }
}

// Initialising this constant registers the validator during static initialisation, with no call
// needed elsewhere. Its value is not read, hence the attribute.
[[maybe_unused]] const bool kValidatorAdded = [] {
    engine::Assets::AddValidator(&ValidateCatalogues);
    return true;
}();

}  // namespace

LL_REGISTER_TYPE(LevelsBank, "LevelsBank") {
    t.Field("chapters", &LevelsBank::chapters, "the chapters in play order");
    t.Field("tutoLevel", &LevelsBank::tutoLevel, "the tutorial level, played while the index is -1");
    t.State("currentChapterID", &LevelsBank::currentChapterID, "chapter of the current level");
    t.State("currentSubLevelID", &LevelsBank::currentSubLevelID, "level within that chapter");
}

}  // namespace game
