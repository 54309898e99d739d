/*
 * Feeds Input with hand-built SDL events, scripted pointer states and recorded frames, then checks
 * what a game would read after each scene step. Events are queued between frames and become
 * visible only once Frame has run, so the tests follow a pattern of send, step, read. The pointer,
 * touches, keys and named axes are covered, along with focus loss, replay through JSON and
 * rejection of malformed frames. The screen is 720 by 1280 with one pixel per point unless a test
 * changes it, and the expected coordinates are worked out from that.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include "EngineTest.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"

using namespace engine;

namespace {

// What the game can read of the pointer in one frame.
struct PointerRead {
    bool down, held, up;
    Vec2 position;
    int touches;
    // Compares the floats of the position exactly, so the tests use coordinates that come out
    // exact.
    bool operator==(const PointerRead&) const = default;
};

PointerRead ReadPointer() {
    // The values are listed in the order of PointerRead's members; the three flags are all bool,
    // so a swap would still compile.
    return {Input::GetMouseButtonDown(0), Input::GetMouseButton(0), Input::GetMouseButtonUp(0),
            Input::mousePosition(), Input::touchCount()};
}

class InputTest : public EngineTest {
protected:
    void SetUp() override {
        Input::SetScreenSize(720, 1280, 1.f);
        // The returned system is not used; the call is made for its effect on the scene, since the
        // tests reach Input by stepping that scene.
        scene.GetSystem<InputSystem>();
    }
    void Frame() { scene.Step(1.f / 60.f); }

    // SDL_Event is a union, so the coordinates must go into the member that matches the type.
    // `button` is ignored for motion.
    static SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = button;
        }
        return e;
    }
    // `nx` and `ny` are fractions of the window measured from the top left, as SDL reports
    // touches, not pixels.
    static SDL_Event Finger(Uint32 type, SDL_FingerID id, float nx, float ny) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = nx;
        e.tfinger.y = ny;
        return e;
    }
    // Only the keycode is filled in; the scancode stays zero, so key lookup has to work from the
    // keycode.
    static SDL_Event KeyEvent(Uint32 type, SDL_Keycode k) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = k;
        return e;
    }

    Scene scene;
};

// Each push supplies one frame. Repeating a position while pressed gives Stationary, and the
// second released push shows that the up flag and the ended touch last a single frame.
TEST_F(InputTest, ScriptedPointerGoesDownHeldAndUpOverFrames) {
    Input::PushPointer({10, 20}, true);
    Input::PushPointer({15, 20}, true);
    Input::PushPointer({15, 20}, true);
    Input::PushPointer({30, 40}, false);
    Input::PushPointer({30, 40}, false);
    const std::vector<PointerRead> expected = {
        {true, true, false, {10, 20}, 1},   // pressed this frame, also held
        {false, true, false, {15, 20}, 1},  // moved
        {false, true, false, {15, 20}, 1},  // stationary
        {false, false, true, {30, 40}, 1},  // released: the touch is listed once more, Ended
        {false, false, false, {30, 40}, 0},
    };
    const TouchPhase phases[] = {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Stationary,
                                 TouchPhase::Ended};
    for (size_t i = 0; i < expected.size(); ++i) {
        Frame();
        EXPECT_EQ(ReadPointer(), expected[i]) << "frame " << i;
        // The fifth frame has no touch, so there is no phase to compare.
        if (i < 4) {
            EXPECT_EQ(Input::GetTouch(0).phase, phases[i]) << "frame " << i;
        }
    }
    EXPECT_EQ(Input::GetTouch(0).fingerId, -1);  // out of range reads as no touch
}

TEST_F(InputTest, ScriptedTouchDeltasFollowThePositions) {
    Input::PushPointer({100, 100}, true);
    Input::PushPointer({110, 95}, true);
    Frame();
    // A new touch has no earlier position to measure from, so its delta is zero rather than the
    // distance from the origin.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2(0, 0));
    Frame();
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2(10, -5));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
}

TEST_F(InputTest, MouseCoordinatesHaveTheirOriginAtTheBottomLeft) {
    struct Case {
        int x, y;
        float pixelsPerPoint;
        Vec2 expected;
    };
    const Case cases[] = {
        {0, 0, 1.f, {0, 1280}},  // SDL's top left
        {0, 1280, 1.f, {0, 0}},  // bottom left
        {700, 80, 1.f, {700, 1200}},
        {350, 0, 2.f, {700, 1280}},  // high-DPI: window points to drawable pixels
    };
    // The expected value is x times the scale, and 1280 minus y times the scale: (700, 80) at
    // scale 1 gives (700, 1200), and (350, 0) at scale 2 gives (700, 1280).
    for (const Case& c : cases) {
        Input::Reset();
        Input::SetScreenSize(720, 1280, c.pixelsPerPoint);
        Input::HandleSdlEvent(Mouse(SDL_MOUSEMOTION, c.x, c.y));
        // Input is advanced directly here, without stepping the scene.
        Input::BeginFrame(1.f / 60.f);
        EXPECT_EQ(Input::mousePosition(), c.expected) << c.x << "," << c.y;
    }
}

TEST_F(InputTest, FingerCoordinatesAreScaledToTheDrawable) {
    Input::HandleSdlEvent(Finger(SDL_FINGERDOWN, 77, 0.25f, 0.75f));
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    // x is 0.25 * 720 = 180; y is flipped first, so (1 - 0.75) * 1280 = 320.
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(180, 320));
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);  // SDL's id becomes a small one
    EXPECT_TRUE(Input::GetMouseButtonDown(0));  // the first touch is the pointer
}

// Both events arrive before the first step, yet the release is held over to the second, so code
// that polls once per frame cannot miss the click. The y of 1180 is 1280 - 100.
TEST_F(InputTest, AClickBetweenTwoFramesStillShowsOneHeldFrame) {
    Input::HandleSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 100, 100));
    Input::HandleSdlEvent(Mouse(SDL_MOUSEBUTTONUP, 100, 100));
    Frame();
    EXPECT_EQ(ReadPointer(), (PointerRead{true, true, false, {100, 1180}, 1}));
    Frame();
    EXPECT_EQ(ReadPointer(), (PointerRead{false, false, true, {100, 1180}, 1}));
    Frame();
    EXPECT_EQ(ReadPointer(), (PointerRead{false, false, false, {100, 1180}, 0}));
}

TEST_F(InputTest, MouseDragIsTheFirstFinger) {
    Input::HandleSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 100, 100));
    Frame();
    Input::HandleSdlEvent(Mouse(SDL_MOUSEMOTION, 120, 90));
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // The mouse went from y 100 to 90 in window coordinates, which is upwards, so with the origin
    // at the bottom the y delta is +10.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2(20, 10));
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_TRUE(Input::GetMouseButton(0));
}

TEST_F(InputTest, TouchListKeepsEveryFingerWhenMultiTouchIsOn) {
    Input::multiTouchEnabled = true;
    Input::HandleSdlEvent(Finger(SDL_FINGERDOWN, 5, 0.1f, 0.5f));
    Input::HandleSdlEvent(Finger(SDL_FINGERDOWN, 9, 0.9f, 0.5f));
    Frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    // The first finger lifts; the second moves. A new finger takes the freed id 0.
    Input::HandleSdlEvent(Finger(SDL_FINGERUP, 5, 0.1f, 0.5f));
    Input::HandleSdlEvent(Finger(SDL_FINGERMOTION, 9, 0.8f, 0.5f));
    Frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Moved);
    // (0.8 - 0.9) * 720 = -72; the fractions are not exact in binary, hence the tolerant
    // comparison.
    EXPECT_FLOAT_EQ(Input::GetTouch(1).deltaPosition.x, -72.f);
    Input::HandleSdlEvent(Finger(SDL_FINGERDOWN, 11, 0.5f, 0.5f));
    Frame();
    ASSERT_EQ(Input::touchCount(), 2);
    // The ended touch has left the list, so finger 9 moves to index 0 but keeps id 1, while the
    // newcomer is appended at index 1 with id 0. An index therefore does not identify a finger
    // from one frame to the next.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    // FindTouch looks up by finger id rather than by index, and gives null for an id that is not
    // in use.
    ASSERT_NE(Input::FindTouch(0), nullptr);
    EXPECT_EQ(Input::FindTouch(2), nullptr);
}

TEST_F(InputTest, WithoutMultiTouchOnlyTheFirstFingerIsReported) {
    // The setting is static and another test switches it on, so the rest of this test depends on
    // it being off here.
    ASSERT_FALSE(Input::multiTouchEnabled);
    Input::HandleSdlEvent(Finger(SDL_FINGERDOWN, 5, 0.1f, 0.5f));
    Frame();
    Input::HandleSdlEvent(Finger(SDL_FINGERDOWN, 9, 0.9f, 0.5f));
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    // The first lifts: the second finger, put down meanwhile, stays ignored until it lifts too.
    Input::HandleSdlEvent(Finger(SDL_FINGERUP, 5, 0.1f, 0.5f));
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
    Input::HandleSdlEvent(Finger(SDL_FINGERUP, 9, 0.9f, 0.5f));
    Frame();
    Frame();
    // No finger is down any more, so this one counts as a first finger and becomes the pointer.
    Input::HandleSdlEvent(Finger(SDL_FINGERDOWN, 12, 0.9f, 0.5f));
    Frame();
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
}

TEST_F(InputTest, KeysGoDownHeldAndUp) {
    Input::HandleSdlEvent(KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE));
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
    EXPECT_TRUE(Input::GetKey(Key::Escape));
    // The named button "Cancel" is bound to Escape and reports the press in the same frame.
    EXPECT_TRUE(Input::GetButtonDown("Cancel"));
    Frame();
    EXPECT_FALSE(Input::GetKeyDown(Key::Escape));
    EXPECT_TRUE(Input::GetKey(Key::Escape));
    Input::HandleSdlEvent(KeyEvent(SDL_KEYUP, SDLK_ESCAPE));
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(Key::Escape));
    EXPECT_FALSE(Input::GetKey(Key::Escape));
    // A tap between two frames: down and held, then up.
    Input::HandleSdlEvent(KeyEvent(SDL_KEYDOWN, SDLK_r));
    Input::HandleSdlEvent(KeyEvent(SDL_KEYUP, SDLK_r));
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(Key::R));
    EXPECT_TRUE(Input::GetKey(Key::R));
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(Key::R));
}

TEST_F(InputTest, LosingFocusReleasesEverything) {
    Input::HandleSdlEvent(KeyEvent(SDL_KEYDOWN, SDLK_SPACE));
    Input::HandleSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10));
    Frame();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Input::HandleSdlEvent(e);
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(Key::Space));
    ASSERT_EQ(Input::touchCount(), 1);
    // The touch is listed once more as Canceled, not Ended, so a game can tell an interruption
    // from a real lift; the mouse button still reports an ordinary release.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
}

TEST_F(InputTest, AxesAndButtonsByName) {
    Input::HandleSdlEvent(KeyEvent(SDL_KEYDOWN, SDLK_RIGHT));
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseY = 2.f;
    Input::HandleSdlEvent(wheel);
    Input::HandleSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT));
    Frame();
    // The raw axis jumps straight to 1, while the smoothed one below climbs by 3 per second,
    // reaching 3 / 60 = 0.05 after one frame.
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 3.f / 60.f);  // eases in like a stick
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0.f);
    // Each wheel unit counts as 0.1, so a preciseY of 2 reads as 0.2.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.2f);
    EXPECT_TRUE(Input::GetButtonDown("Fire2"));
    // Input numbers the right button 1, unlike SDL's own constant, which is 3.
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_FALSE(Input::GetButton("Fire1"));
    Frame();
    EXPECT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.f);  // the wheel counts per frame
    // Unknown names read as neutral values instead of failing.
    EXPECT_EQ(Input::GetAxis("No Such Axis"), 0.f);
    EXPECT_FALSE(Input::GetButton("No Such Button"));
}

// The state the game reads is the same whether it came from SDL or from a script.
TEST_F(InputTest, ReplayingRecordedFramesReproducesTheReads) {
    // Each inner list is what arrives before one frame; the empty ones check that frames without
    // events are recorded and replayed too. The middle button is pressed and never released.
    std::vector<std::vector<SDL_Event>> events = {
        {Mouse(SDL_MOUSEBUTTONDOWN, 100, 100)},
        {Mouse(SDL_MOUSEMOTION, 130, 110), KeyEvent(SDL_KEYDOWN, SDLK_w)},
        {},
        {Mouse(SDL_MOUSEBUTTONUP, 140, 120), KeyEvent(SDL_KEYUP, SDLK_w)},
        {Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f), Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_MIDDLE)},
        {Finger(SDL_FINGERUP, 3, 0.6f, 0.5f)},
        {},
    };
    std::vector<InputFrame> recorded;
    std::vector<PointerRead> live;
    std::vector<float> liveAxis;
    for (auto& frameEvents : events) {
        for (auto& e : frameEvents) Input::HandleSdlEvent(e);
        Frame();
        recorded.push_back(Input::currentFrame());
        live.push_back(ReadPointer());
        liveAxis.push_back(Input::GetAxis("Vertical"));
    }
    // The eased axis depends on earlier frames, so the replay has to start from a cleared state to
    // give the same values.
    Input::Reset();
    Input::SetScriptedOnly(true);
    Input::HandleSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 5, 5));  // ignored while a replay runs
    for (auto& f : recorded) {
        std::string error;
        InputFrame back;
        // Goes through JSON text, not just the JSON object, so the numbers must survive being
        // printed and parsed for the equality below to hold.
        ASSERT_TRUE(InputFrame::FromJson(nlohmann::json::parse(f.ToJson().dump()), back, error)) << error;
        EXPECT_EQ(back, f);
        Input::PushScriptedFrame(back);
    }
    for (size_t i = 0; i < recorded.size(); ++i) {
        Frame();
        EXPECT_EQ(ReadPointer(), live[i]) << "frame " << i;
        // Compared exactly: the same frames and the same time step must ease the axis through
        // identical floats.
        EXPECT_EQ(Input::GetAxis("Vertical"), liveAxis[i]) << "frame " << i;
    }
    // With the script used up, a replay holds what was held and adds nothing.
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
    // The middle button was still held when the recording ended; holding it on must not count as a
    // new press.
    EXPECT_FALSE(Input::GetMouseButtonDown(2));
}

TEST_F(InputTest, MalformedFramesAreRejectedWithAReason) {
    // Every string is valid JSON, so parsing succeeds and the refusal has to come from FromJson.
    // The cases are a top level that is not an object, an unknown phase, a touch without a
    // position, a mouse list of the wrong form, an unknown key name and a wheel that is a bare
    // number.
    const char* bad[] = {
        R"([1, 2])",
        R"({"touches": [{"id": 0, "phase": "Sideways", "pos": [0, 0]}]})",
        R"({"touches": [{"id": 0, "phase": "Began"}]})",
        R"({"mouse": [1]})",
        R"({"keysDown": ["NoSuchKey"]})",
        R"({"wheel": 1})",
    };
    for (const char* text : bad) {
        InputFrame f;
        // Fresh for each case, so a reason left by an earlier one cannot satisfy the check.
        std::string error;
        EXPECT_FALSE(InputFrame::FromJson(nlohmann::json::parse(text), f, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

}  // namespace
