#pragma once
// The menu: a title and a play button. Playing starts a transition and raises `onPlay` while
// the screen is covered (the scene loads the current level there), then the menu closes.
#include "engine/core/SceneEvent.h"
#include "game/ui/UIBehaviourBase.h"

namespace game {

class MenuCanvas : public UIBehaviourBase {
public:
    engine::SceneEvent onPlay;
    engine::SceneEvent onOpen;  // raised every time the menu shows (the progress row refreshes)

    // Bound to the play button.
    void PLAY();
    bool isOpen() const { return open_; }
    void Open() override;
    void Close() override;

private:
    bool open_ = false;
    bool starting_ = false;
};

}  // namespace game
