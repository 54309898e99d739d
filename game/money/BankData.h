#pragma once
// The player's money: one integer value of the data bank, shared by name like every value
// asset. Unlike the rest of the bank it outlives the run: with `prefsKey` set, the total is
// read from the settings store when the asset is enabled and written back there once per
// change of the total (the store skips unchanged writes, and a display that counts up never
// writes to the bank).
#include <optional>
#include <string>
#include "game/databank/DataBank.h"

namespace game {

class BankData : public IntData {
public:
    // The settings key the total is kept under; empty: the total lasts only for the run.
    std::string prefsKey;

    // Value becomes Value + count, held at the 32-bit limits instead of wrapping.
    void AddMoney(int count);
    // Value becomes Value - count, held at the 32-bit limits; going below zero is allowed.
    void SpendMoney(int count);
    // Back to 0, in the store too (a reset of the player's settings).
    void ResetMoney();
    // ResetMoney of every loaded money asset; the settings reset calls it after deleting the
    // stored keys, because the bank's values outlive a scene reload.
    static void ResetAll();

    // Seeds the value (the saved total first, else m_editorValue) and starts keeping it.
    void OnEnable() override;

    // a + b held at the limits of a 32-bit integer.
    static int SaturatingAdd(int a, long long b);
    // The total stored under `key` in a damaged settings file, when that entry can still be
    // read whole: `"key": <integer>` followed by a separator.
    static std::optional<int> SalvageFromText(const std::string& text, const std::string& key);

private:
    void Keep(const int& value);
    // The saved total: the store's, else what a corrupt file set aside still holds.
    std::optional<int> SavedTotal() const;
};

}  // namespace game
