/*
 * Keeps a label equal to a money asset's value. Awake subscribes UpdateText to the asset and shows
 * the current total, and OnDestroy removes the same handler by the name stored in Awake.
 */
#include "game/money/TextListener.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "game/money/BankData.h"

namespace game {

namespace {
// Subscribing and unsubscribing both build their callback here, so both name the same method and
// object.
Callback<const int&> Handler(TextListener& l) {
    return Callback<const int&>::Bind<&TextListener::UpdateText>(l);
}
}  // namespace

void TextListener::Awake() {
    if (!data) {
        engine::Log::Error("TextListener on \"" + gameObject().path() +
                           "\" has no data; the label shows nothing");
        return;
    }
    if (!text)
        engine::Log::Error("TextListener on \"" + gameObject().path() +
                           "\" has no text; the total is not shown");
    registeredName_ = data->name();
    registered_ = true;
    data->AddOnValueChange(Handler(*this));
    // The subscription reports changes, so the starting total has to be shown by a direct call.
    UpdateText(data->Value());
}

void TextListener::OnDestroy() {
    if (registered_) EventProviderTyped<int>::UnregisterEvent(registeredName_, Handler(*this));
    registered_ = false;
}

void TextListener::UpdateText(const int& value) {
    if (engine::Text* label = text.get()) label->SetText(std::to_string(value));
}

LL_REGISTER_TYPE(TextListener, "TextListener") {
    t.Base<engine::Component>();
    t.Field("data", &TextListener::data, "the money asset shown");
    t.Field("text", &TextListener::text, "the label that shows it, in plain digits");
}

}  // namespace game
