#pragma once
// The home screen's map: every chapter of the catalogue laid out as a small diorama in its own
// colours (floor, walls, wall tops, background), one marker per room along a winding path —
// done, current or locked — seen from above through the ScrollManager's orthographic rig. It
// is built from the catalogue at start, so any number of chapters and rooms fits: rooms go in
// rows of `columns`, each row the other way round, and a chapter is as deep as its rows.
//
// While the menu is open the map shows, the rig snaps to the current chapter, and a tap on a
// marker (not a pan) plays it: the current room as PLAY does, a room already won as a replay
// that keeps the furthest room reached (the game returns there after it). Locked rooms refuse.
#include <string>
#include <vector>
#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/MenuCanvas.h"
#include "game/ui/ScrollManager.h"

namespace game {

class LevelsBank;

enum class RoomState { Done = 0, Current = 1, Locked = 2 };

class HomeMap : public engine::Component {
public:
    LevelsBank* levelsBank = nullptr;
    engine::Ref<ScrollManager> scroll;          // the rig (shown with the map)
    engine::Ref<MenuCanvas> menu;               // the map shows while it is open; plays rooms
    engine::Ref<engine::GameObject> map;        // the dioramas are built under it
    engine::Ref<engine::RectTransform> labels;  // full-screen element for room numbers and titles
    engine::Material* material = nullptr;       // shared lit material, tinted per piece
    engine::Color doneColor{0.25f, 0.75f, 0.44f, 1.f};
    engine::Color currentColor{1.f, 0.83f, 0.3f, 1.f};
    engine::Color lockedColor{0.55f, 0.58f, 0.66f, 1.f};
    int columns = 3;           // rooms per row
    float roomSpacing = 2.4f;  // world units between rooms of a row
    float rowSpacing = 2.2f;   // between rows
    float chapterGap = 1.6f;   // between two chapters' floors
    float headerDepth = 1.8f;  // the strip at a chapter's far end that carries its title
    float snapSeconds = 0.5f;  // the rig's glide to the current chapter when the menu opens
    float tapRadius = 1.1f;    // world units around a marker that a tap hits
    float tapSlop = 40.f;      // pixels a finger may move and still tap
    // The part of the screen the menu leaves to the map: its height and how far its middle
    // lies above the screen's middle, as fractions of the screen's height.
    float visibleHeight = 0.5f;
    float visibleCentre = 0.f;

    struct Room {
        int index = 0;  // saved index that plays it
        int chapter = 0;
        engine::Vec3 position{0.f};  // marker centre, world
        engine::Ref<engine::MeshRenderer> marker;
        engine::Ref<engine::Text> label;
        RoomState state = RoomState::Locked;
    };
    struct ChapterArea {
        engine::Vec3 centre{0.f};  // world
        engine::Vec3 min{0.f}, max{0.f};
        engine::Ref<engine::Text> title;
        engine::Vec3 titleAt{0.f};
    };

    // Run-time state.
    std::vector<Room> rooms;
    std::vector<ChapterArea> chapters;
    bool shown = false;

    void Start() override;
    void Update() override;
    void LateUpdate() override;

    // Builds the dioramas (once; the catalogue does not change while the game runs).
    void Build();
    // Shows the map and snaps to the current chapter; the menu opening calls it.
    void Show();
    void Hide();
    // Marker colours from the progress.
    void Refresh();
    RoomState StateOf(int index) const;
    // What a tap on room `index` does (public for tests and the debug console).
    void TapRoom(int index);
    // The room whose marker is under a screen point (-1 for none).
    int RoomAt(engine::Vec2 screen) const;
    // The zoom that shows all of chapter `c` in the map's part of the screen, kept inside the
    // rig's rest band.
    float FitSize(int c) const;
    // Where the rig goes for chapter `c` at that zoom (world, rig height).
    engine::Vec3 SnapPoint(int c) const;

private:
    engine::MeshRenderer* Piece(const std::string& name, const char* mesh, engine::Vec3 at, engine::Vec3 size,
                                const engine::Color& color);
    engine::Text* Label(const std::string& name, const std::string& text, int fontSize,
                        const engine::Color& color);
    void PlaceLabel(engine::Text* label, engine::Vec3 world, float canvasScale);
    void KeepRigNearTheMap();

    bool built_ = false;
    bool pressValid_ = false;
    engine::Vec2 pressAt_{0.f};
};

}  // namespace game
