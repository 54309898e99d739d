/*
 * Counts events and asks by itself at most once until Reset; ShowNow skips both conditions, but
 * its showing counts too and so stops a later automatic one.
 */
#include "game/services/RatingPrompt.h"

#include "engine/core/Log.h"
#include "engine/platform/Analytics.h"

namespace game {

void RatingPrompt::SignificantEvent() {
    ++events_;
    if (events_ >= kEventsBeforeAsking && shown_ == 0) Show("events");
}

void RatingPrompt::ShowNow() {
    Show("asked");
}

void RatingPrompt::Show(const char* reason) {
    ++shown_;
    engine::Log::Info("rating prompt shown after " + std::to_string(events_) + " significant events");
    engine::Analytics::Event("rating_prompt", {{"reason", reason}, {"events", events_}});
}

}  // namespace game
