#pragma once
// A screen: a canvas shown by Open (which plays the open clip) and hidden once the close clip
// has had its length of frame time after Close. Every screen starts hidden.
#include <string>
#include "engine/anim/ClipPlayer.h"
#include "engine/routine/Routine.h"
#include "engine/ui/Canvas.h"
#include "game/ui/UIBehaviour.h"

namespace game {

class UIBehaviourBase : public UIBehaviour {
public:
    engine::Ref<engine::ClipPlayer> anim;  // plays the open and close clips
    engine::Ref<engine::Canvas> canvas;    // its enabled flag shows the screen
    std::string openClip = "Open";
    std::string closeClip = "Close";

    void Awake() override;
    // Shows the canvas and plays the open clip.
    void Open() override;
    // Plays the close clip and hides the canvas when the summed frame times since this call
    // reach the clip's length (at once for a clip of length 0).
    void Close() override;
    // Between Open and the next Close.
    bool IsOpen() const { return open_; }

protected:
    engine::Routine Closing();

private:
    bool open_ = false;
};

}  // namespace game
