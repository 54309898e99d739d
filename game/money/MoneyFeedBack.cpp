/*
 * Shows gained money through a fixed pool of popups and a shared coin effect. Awake builds the
 * pool as three parallel lists, and ShowFeedback takes the next entry, fills its label, plays its
 * clip and moves the index on. In world-space mode it also detaches the popup and starts
 * ResetParent, which hides it after the delay.
 */
#include "game/money/MoneyFeedBack.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "game/money/UnitConversion.h"

namespace game {

void MoneyFeedBack::Awake() {
    if (poolCount > 0 && !cashGain.prototype)
        engine::Log::Error("MoneyFeedBack on \"" + gameObject().path() +
                           "\" has no cashGain; no popup can show");
    const engine::Transform& here = transform();
    for (int i = 0; i < poolCount && cashGain.prototype; ++i) {
        engine::GameObject* popup =
            scene()->Instantiate(*cashGain.prototype, here.position(), here.rotation(), &gameObject());
        // A failed copy ends the loop and leaves a shorter pool. ShowFeedback therefore counts the
        // list and not poolCount.
        if (!popup) break;
        popup->SetActive(false);
        cashGainGOs.emplace_back(popup);
        // Added even when the popup has no ClipPlayer, as is a null label below, so that one index
        // fits all three lists.
        cashGainAnimators.emplace_back(popup->GetComponent<engine::ClipPlayer>());
        engine::Text* label = nullptr;
        // The search starts at the children, so a Text on the popup's own root is not found; the
        // first child that yields one wins.
        for (int c = 0; c < popup->childCount() && !label; ++c)
            label = popup->child(c)->GetComponentInChildren<engine::Text>(true);
        cashGainTexts.emplace_back(label);
    }
    if (engine::ParticleSystem* fx = coinFX.get())
        fx->simulationSpace =
            worldSpace ? engine::ParticleSimulationSpace::World : engine::ParticleSimulationSpace::Local;
}

void MoneyFeedBack::OnDestroy() {
    // Only popups that have left this object need destroying here; a null entry is one that is
    // already gone.
    for (const auto& popup : cashGainGOs)
        if (popup && popup->parent() != &gameObject()) engine::Destroy(popup.get());
}

void MoneyFeedBack::ShowFeedback(float cash) {
    const int count = static_cast<int>(cashGainGOs.size());
    if (count == 0) return;  // configured without popups: nothing to show
    // The index is a public field, so a value outside the pool is brought back to 0 before it is
    // used.
    if (cashGainsIndex < 0 || cashGainsIndex >= count) cashGainsIndex = 0;
    const int index = cashGainsIndex;
    engine::GameObject* popup = cashGainGOs[static_cast<size_t>(index)].get();
    if (popup) {
        popup->SetActive(true);
        if (engine::Text* label = cashGainTexts[static_cast<size_t>(index)].get())
            label->SetText(UnitConversion::CashUnit(cash, false));
        if (worldSpace) {
            // Needed on every use: once detached, the popup no longer follows this object and
            // would reappear at its previous spot.
            popup->transform().SetPosition(transform().position());
            popup->SetParent(nullptr, true);
            StartCoroutine(ResetParent(index));
        }
        if (engine::ClipPlayer* clip = cashGainAnimators[static_cast<size_t>(index)].get()) clip->Play();
    }
    if (engine::ParticleSystem* fx = coinFX.get()) {
        // ResetParent may have switched the effect's object off after an earlier popup.
        fx->gameObject().SetActive(true);
        fx->Play();
    }
    // With three popups the order is 0, 1, 2, 0. The index moves on even if the popup at this
    // entry no longer exists.
    cashGainsIndex = index + 1 == count ? 0 : index + 1;
}

// Only hides; the popup stays without a parent. It takes an index instead of a pointer, so the
// reference is looked up after the wait and a popup destroyed meanwhile is skipped.
engine::Routine MoneyFeedBack::ResetParent(int index) {
    co_await delay;
    if (engine::GameObject* popup = cashGainGOs[static_cast<size_t>(index)].get()) popup->SetActive(false);
    if (engine::ParticleSystem* fx = coinFX.get(); fx && !fx->IsAlive(true))
        fx->gameObject().SetActive(false);
}

LL_REGISTER_TYPE(MoneyFeedBack, "MoneyFeedBack") {
    t.Base<engine::Component>();
    t.Field("cashGain", &MoneyFeedBack::cashGain,
            "popup template: a ClipPlayer on its root (its default clip plays) and a Text below");
    t.Field("coinFX", &MoneyFeedBack::coinFX, "the coin burst, played with every popup");
    t.Field("poolCount", &MoneyFeedBack::poolCount, "popups made on creation, used in turn").Min(0);
    t.Field("worldSpace", &MoneyFeedBack::worldSpace,
            "popups detach into the world and hide after a second; coins simulate in world space");
    t.State("cashGainGOs", &MoneyFeedBack::cashGainGOs, "the popup pool, in creation order");
    t.State("cashGainsIndex", &MoneyFeedBack::cashGainsIndex, "the popup used next");
    t.Op("ShowFeedback", &MoneyFeedBack::ShowFeedback);
}

}  // namespace game
