#pragma once
// Base of every asset of the data bank.
#include "engine/core/DataAsset.h"

namespace game {

// Abstract through its destructor: it declares no operation of its own.
class ReferenceBase : public engine::DataAsset {
public:
    ~ReferenceBase() override = 0;

protected:
    ReferenceBase() = default;
};

inline ReferenceBase::~ReferenceBase() = default;

}  // namespace game
