#pragma once
// Holds the data bank's value provider so that it stays loaded for the whole scene.
#include "engine/core/Component.h"

namespace game {

class RuntimeReferenceProviderBase;

class SavingManager : public engine::Component {
public:
    RuntimeReferenceProviderBase* runtimeReferenceProviderBase = nullptr;
};

}  // namespace game
