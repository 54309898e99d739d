// Where a room stands in the shipped catalogue (assets/data/levels/LevelsBank.json), so the runs
// of the real binary name rooms, not saved indices that move whenever a room is inserted.
#pragma once

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace e2e {

// The saved level index of the level data asset `name` ("Heist01"), or -1 with a test failure
// when the catalogue does not hold it.
inline int ShippedLevelIndex(const std::string& name) {
    std::ifstream in(std::filesystem::path(LL_SOURCE_DIR) / "assets/data/levels/LevelsBank.json");
    const auto bank = nlohmann::json::parse(in);
    int index = 0;
    for (const auto& chapter : bank.at("chapters"))
        for (const auto& level : chapter.at("subLevels")) {
            // An entry is a reference ("@Name") or level data written in place ({"name": ...}).
            const bool named = level.is_string() ? level.get<std::string>() == "@" + name
                                                 : level.value("name", std::string()) == name;
            if (named) return index;
            ++index;
        }
    ADD_FAILURE() << name << " is not in the shipped catalogue";
    return -1;
}

inline std::string ShippedLevel(const std::string& name) {
    return std::to_string(ShippedLevelIndex(name));
}

}  // namespace e2e
