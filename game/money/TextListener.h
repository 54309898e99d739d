#pragma once
// A label that shows the money total in plain digits ("1250", "-750"; no separators, no
// units) and follows every change of it. A write that leaves the total as it was does not
// refresh the label.
#include <string>
#include "engine/core/Component.h"
#include "engine/ui/Text.h"

namespace game {

class BankData;

class TextListener : public engine::Component {
public:
    BankData* data = nullptr;        // the money shown; none leaves the label as authored
    engine::Ref<engine::Text> text;  // the label

    // Subscribes to the total and shows it at once.
    void Awake() override;
    // The label must not hear of changes once it is gone.
    void OnDestroy() override;

    // The change handler: the label shows `value`.
    void UpdateText(const int& value);

private:
    std::string registeredName_;  // by name: the asset may be gone before this component is
    bool registered_ = false;
};

}  // namespace game
