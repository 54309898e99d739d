/*
 * Exposes the provider pointer as a scene field; the component adds no behaviour, and the pointer
 * stays null until set.
 */
#include "game/services/SavingManager.h"

#include "engine/core/Registry.h"
#include "game/databank/RuntimeReferenceProviderBase.h"

namespace game {

LL_REGISTER_TYPE(SavingManager, "SavingManager") {
    t.Base<engine::Component>();
    t.Field("runtimeReferenceProviderBase", &SavingManager::runtimeReferenceProviderBase,
            "the data bank's value provider, kept loaded for the whole scene");
}

}  // namespace game
