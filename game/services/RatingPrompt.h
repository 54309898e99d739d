#pragma once
// Our stand-in for the store's rating prompt: it counts the significant events the game reports
// and, from the third on, asks once per run (the real prompt applies its own limits on top).
// Asking is logged and sent to analytics; there is no store to rate in.
namespace game {

class RatingPrompt {
public:
    static constexpr int kEventsBeforeAsking = 3;

    // One significant event (a won level, a rating button); may ask.
    static void SignificantEvent();
    // Asks now, whatever the count (the test buttons).
    static void ShowNow();

    static int events() { return events_; }
    static int timesShown() { return shown_; }
    static void Reset() { events_ = shown_ = 0; }

private:
    static void Show(const char* reason);
    static inline int events_ = 0;
    static inline int shown_ = 0;
};

}  // namespace game
