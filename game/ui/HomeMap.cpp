/*
 * Builds a floor plan of the level catalogue from primitives, one walled area per chapter along
 * +z, and lets the player tap a room to play it. Build runs once and fills rooms and chapters,
 * which the other methods read; Refresh then derives each room's state and colour from the saved
 * progress. Update follows the menu, calling Show or Hide when it opens or closes, and turns a
 * clean press and release into RoomAt, TapRoom and the menu's PLAY. LateUpdate projects the world
 * positions to the screen to keep the labels over their rooms.
 */
#include "game/ui/HomeMap.h"

#include <algorithm>
#include <cmath>
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/MeshFilter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UI.h"
#include "engine/ui/UiLayout.h"
#include "game/levels/LevelsBank.h"

namespace game {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

LL_REGISTER_ENUM(RoomState, "Done", "Current", "Locked");

namespace {

constexpr float kMarkerTop = 0.45f;  // height of a marker's face above the floor
const Color kLabelColor{0.12f, 0.13f, 0.2f, 1.f};
const Color kTitleColor{1.f, 1.f, 1.f, 0.92f};

}  // namespace

void HomeMap::Start() {
    // Show may have run before Start. Build then returns at once, and shown is already true, so
    // the map stays up.
    Build();
    // Hidden until the menu opens.
    if (!shown) Hide();
}

// Creates one primitive under map, with position and size in map's local space, so map must be set
// first. Without a material the renderer is still returned, only untinted.
engine::MeshRenderer* HomeMap::Piece(const std::string& name, const char* mesh, Vec3 at, Vec3 size,
                                     const Color& color) {
    engine::GameObject& go = scene()->CreateGameObject(name, map.get());
    go.transform().SetLocalPosition(at);
    go.transform().SetLocalScale(size);
    go.AddComponent<engine::MeshFilter>()->SetPrimitive(mesh);
    auto* r = go.AddComponent<engine::MeshRenderer>();
    if (material) {
        r->SetSharedMaterial(material);
        // The main colour travels per instance: every piece stays in one batch.
        if (engine::Material* own = r->material()) own->color = color;
    }
    return r;
}

engine::Text* HomeMap::Label(const std::string& name, const std::string& text, int fontSize,
                             const Color& color) {
    if (!labels) return nullptr;
    engine::GameObject& go = scene()->CreateGameObject(name, &labels->gameObject());
    auto* rt = go.AddComponent<engine::RectTransform>();
    // Both anchors sit at the parent's zero corner, so anchoredPosition counts from there;
    // PlaceLabel relies on this when it writes screen coordinates.
    rt->anchorMin = rt->anchorMax = Vec2{0.f};
    rt->sizeDelta = Vec2{float(fontSize) * 8.f, float(fontSize) * 1.4f};
    auto* t = go.AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->alignment = engine::TextAnchor::MiddleCenter;
    t->color = color;
    return t;
}

void HomeMap::Build() {
    if (built_) return;
    // Set before the catalogue check, so a missing levelsBank is reported once and not again on
    // every Show.
    built_ = true;
    if (!levelsBank) {
        engine::Log::Error("HomeMap on \"" + gameObject().path() +
                           "\" has no levelsBank; the home map stays empty");
        return;
    }
    if (!map) map = engine::Ref<engine::GameObject>(&gameObject());
    if (!material)
        engine::Log::Warning("HomeMap on \"" + gameObject().path() +
                             "\" has no material; the map is drawn white");
    // Pieces are placed in map's local space, while rooms and chapter areas store world positions
    // as origin plus the local offset. Only the translation is added, so map has to be unrotated
    // and unscaled for taps and labels to match the pieces.
    const Vec3 origin = map->transform().position();
    const int cols = std::max(1, columns);
    // The outer columns get 1.3 units of floor on each side: 3 columns spaced 2 apart give 2 * 2 +
    // 2.6 = 6.6.
    const float width = float(cols - 1) * roomSpacing + 2.6f;
    float z = 0.f;
    int index = 0;
    for (size_t c = 0; c < levelsBank->chapters.size(); ++c) {
        const Chapter& chapter = levelsBank->chapters[c];
        const int n = static_cast<int>(chapter.subLevels.size());
        // Division rounded up: 7 rooms in 3 columns give (7 + 2) / 3 = 3 rows. A chapter with no
        // rooms still gets one row of floor.
        const int rows = std::max(1, (n + cols - 1) / cols);
        const float depth = float(rows - 1) * rowSpacing + 2.6f + headerDepth;
        const float zMin = z, zMax = z + depth, zMid = z + depth * 0.5f;
        const std::string tag = "Chapter" + std::to_string(c + 1);

        // Reaches half of chapterGap beyond the floor at each end, so neighbouring backgrounds
        // meet in the middle of the gap; the extra 0.01 makes them overlap slightly instead of
        // leaving a seam.
        Piece(tag + "/Background", "Box", {0.f, -0.9f, zMid}, {80.f, 0.2f, depth + chapterGap + 0.01f},
              chapter.backgroundColor);
        Piece(tag + "/Floor", "Box", {0.f, -0.15f, zMid}, {width, 0.3f, depth}, chapter.groundColor);
        const float wallH = 0.7f, wallT = 0.3f;
        const struct {
            Vec3 at, size;
        } walls[] = {
            {{-width * 0.5f, wallH * 0.5f, zMid}, {wallT, wallH, depth + wallT}},
            {{width * 0.5f, wallH * 0.5f, zMid}, {wallT, wallH, depth + wallT}},
            {{0.f, wallH * 0.5f, zMin}, {width + wallT, wallH, wallT}},
            {{0.f, wallH * 0.5f, zMax}, {width + wallT, wallH, wallT}},
            // The title strip's edge.
            {{0.f, 0.1f, zMax - headerDepth}, {width - wallT, 0.2f, 0.12f}},
        };
        for (const auto& w : walls) {
            Piece(tag + "/Wall", "Box", w.at, w.size, chapter.wallColor);
            // The size offset cancels the wall's own height, leaving a cap 0.06 thick whatever the
            // wall. On a 0.7 wall centred at 0.35 the cap is centred at 0.73, resting on the top
            // and jutting out 0.02 on each side.
            Piece(tag + "/WallTop", "Box", w.at + Vec3{0.f, w.size.y * 0.5f + 0.03f, 0.f},
                  w.size + Vec3{0.04f, 0.06f - w.size.y, 0.04f}, chapter.wallTopColor);
        }

        ChapterArea area;
        area.min = origin + Vec3{-width * 0.5f, 0.f, zMin};
        area.max = origin + Vec3{width * 0.5f, 0.f, zMax};
        area.centre = origin + Vec3{0.f, 0.f, zMid};
        area.titleAt = origin + Vec3{0.f, 0.f, zMax - headerDepth * 0.5f};
        area.title = engine::Ref<engine::Text>(
            Label(tag + "Title", "CHAPTER " + std::to_string(c + 1), 64, kTitleColor));
        chapters.push_back(area);

        Vec3 previous{0.f};
        // j restarts in each chapter and sets the place in the grid; index runs on through the
        // whole catalogue and is what StateOf and ReplayLevel use. After a chapter of 5 rooms, the
        // next one starts at index 5, labelled 6.
        for (int j = 0; j < n; ++j, ++index) {
            const int row = j / cols;
            int col = j % cols;
            // With 3 columns, room j = 3 falls in row 1, column 0, and is mirrored to column 2,
            // right behind room j = 2.
            if (row % 2 == 1) col = cols - 1 - col;  // the path winds back on every other row
            const float x = (float(col) - float(cols - 1) * 0.5f) * roomSpacing;
            const float rz = zMin + 1.3f + float(row) * rowSpacing;
            const Vec3 at{x, 0.f, rz};
            if (j > 0) {
                // Consecutive rooms share a row or a column: the path is one straight piece.
                const Vec3 mid = (previous + at) * 0.5f;
                const Vec3 d = glm::abs(at - previous);
                // One component of d is zero, and the 0.28 minimum gives the path its width on
                // that axis.
                Piece(tag + "/Path", "Box", mid + Vec3{0.f, 0.03f, 0.f},
                      {std::max(d.x, 0.28f), 0.06f, std::max(d.z, 0.28f)}, chapter.wallTopColor);
            }
            previous = at;
            Piece(tag + "/Room" + std::to_string(j + 1), "Box", at + Vec3{0.f, 0.1f, 0.f}, {1.5f, 0.2f, 1.5f},
                  chapter.wallColor);
            Room room;
            room.index = index;
            room.chapter = static_cast<int>(c);
            room.position = origin + at + Vec3{0.f, kMarkerTop, 0.f};
            // The locked colour is provisional: the Refresh at the end of Build sets the real one.
            room.marker = engine::Ref<engine::MeshRenderer>(Piece(tag + "/Marker" + std::to_string(j + 1),
                                                                  "Cylinder", at + Vec3{0.f, 0.32f, 0.f},
                                                                  {1.1f, 0.1f, 1.1f}, lockedColor));
            room.label = engine::Ref<engine::Text>(
                Label("Room" + std::to_string(index + 1), std::to_string(index + 1), 44, kLabelColor));
            rooms.push_back(room);
        }
        z = zMax + chapterGap;
    }
    Refresh();
}

// With 10 rooms and furthest at 4, rooms 0 to 3 are Done, 4 is Current and the rest are Locked.
// With furthest at 12 the index wraps to 12 % 10 = 2: room 2 is Current and the others are Done,
// none Locked.
RoomState HomeMap::StateOf(int index) const {
    if (!levelsBank) return RoomState::Locked;
    const int furthest = levelsBank->FurthestLevelID();
    const int total = levelsBank->GetTotalLevelsCount();
    if (total > 0 && furthest >= total)  // every room won: the catalogue starts over
        return index == furthest % total ? RoomState::Current : RoomState::Done;
    if (index < furthest) return RoomState::Done;
    return index == furthest ? RoomState::Current : RoomState::Locked;
}

// The state is cached in each room for Show and LateUpdate, so this has to run again after the
// saved progress changes. Rooms without a marker or label are tolerated.
void HomeMap::Refresh() {
    for (Room& r : rooms) {
        r.state = StateOf(r.index);
        const Color& c = r.state == RoomState::Done      ? doneColor
                         : r.state == RoomState::Current ? currentColor
                                                         : lockedColor;
        if (engine::MeshRenderer* m = r.marker.get())
            if (engine::Material* own = m->material()) own->color = c;
        if (engine::Text* t = r.label.get())
            t->color = r.state == RoomState::Locked ? Color{0.3f, 0.32f, 0.4f, 0.8f} : kLabelColor;
    }
}

namespace {

// Ground units per unit of screen height: the camera's pitch foreshortens the floor.
float GroundPerScreenUnit(const engine::Camera* cam) {
    if (!cam) return 1.f;
    // The y of the view direction is the sine of the downward pitch. At 30 degrees it is 0.5, so
    // one unit of screen height covers 2 units of floor. Near-level or upward views are capped at
    // 10, which avoids a huge or negative factor.
    const float down = -cam->transform().forward().y;
    return down > 0.1f ? 1.f / down : 10.f;
}

}  // namespace

// Gives the camera size, half the view's height in units, at which chapter c fits the part of the
// screen left to the map. A depth of 10 with a ground factor of 1.25 and visibleHeight 0.5 needs
// (8 + 0.6) / (2 * 0.5) = 8.6, then clamped to the rig's limits. An index outside the list keeps
// the current zoom target.
float HomeMap::FitSize(int c) const {
    if (!scroll) return 8.f;
    // The limits run opposite to their names: zoomMax, the closest zoom, is the smallest size. The
    // smoothing margin is taken off both ends so the target stays clear of the soft zone.
    const float lo = scroll->zoomMax + scroll->zoomLimitsSmoothSize;
    const float hi = scroll->zoomMin - scroll->zoomLimitsSmoothSize;
    if (c < 0 || c >= static_cast<int>(chapters.size())) return std::clamp(scroll->zoomTarget, lo, hi);
    const ChapterArea& a = chapters[static_cast<size_t>(c)];
    const float k = GroundPerScreenUnit(scroll->camComponent.get());
    // Half the chapter's depth on screen, with a little margin, fills half the map's part.
    const float need = ((a.max.z - a.min.z) / k + 0.6f) / (2.f * std::max(0.1f, visibleHeight));
    return std::clamp(need, lo, std::max(lo, hi));
}

Vec3 HomeMap::SnapPoint(int c) const {
    if (c < 0 || c >= static_cast<int>(chapters.size()))
        return scroll ? scroll->transform().position() : Vec3{0.f};
    const float k = GroundPerScreenUnit(scroll ? scroll->camComponent.get() : nullptr);
    // The rig looks at the screen's middle; the chapter's middle goes to the map's middle.
    const float shift = 2.f * FitSize(c) * visibleCentre * k;
    // With a size of 8, visibleCentre 0.1 and a ground factor of 1.25 the shift is 2 * 8 * 0.1 *
    // 1.25 = 2 units. Moving the rig towards -z raises the chapter on the screen.
    return chapters[static_cast<size_t>(c)].centre - Vec3{0.f, 0.f, shift};
}

// The order matters: Build has to create the rooms before Refresh can set their states, and the
// loop below reads those states to find the chapter to glide to.
void HomeMap::Show() {
    Build();
    shown = true;
    // Leaving a replay for home (the pause panel) brings the furthest room back.
    if (levelsBank) levelsBank->ReturnToFurthest();
    Refresh();
    if (map && map.get() != &gameObject()) map->SetActive(true);
    if (labels) labels->gameObject().SetActive(true);
    if (!scroll) return;
    // Hide switched the rig off, so it is woken before it is given its zoom and glide.
    scroll->gameObject().SetActive(true);
    int chapter = 0;
    for (const Room& r : rooms)
        if (r.state == RoomState::Current) chapter = r.chapter;
    scroll->GoToZoom(FitSize(chapter), snapSeconds);
    scroll->GoToSnap(SnapPoint(chapter), snapSeconds);
    // A press begun before the map appeared must not count as a tap on it.
    pressValid_ = false;
}

void HomeMap::Hide() {
    shown = false;
    // This component's own object is never switched off: Update runs on it and is what brings the
    // map back when the menu opens.
    if (map && map.get() != &gameObject()) map->SetActive(false);
    if (labels) labels->gameObject().SetActive(false);
    if (scroll) scroll->gameObject().SetActive(false);
    pressValid_ = false;
}

// Returns the catalogue index of the room nearest to the tap, or -1 when none lies within
// tapRadius. The distance is measured on the floor plane, so the camera's tilt does not distort
// the hit area.
int HomeMap::RoomAt(Vec2 screen) const {
    if (!scroll || !scroll->camComponent) return -1;
    const engine::Ray ray = scroll->camComponent->ScreenPointToRay(Vec3{screen.x, screen.y, 0.f});
    // A ray almost parallel to the floor would make the division below blow up.
    if (std::abs(ray.direction.y) < 1e-4f) return -1;
    int best = -1;
    // Distances stay squared, which spares a square root per room. Starting at the squared radius
    // makes one test check both the reach and the nearest so far.
    float bestD = tapRadius * tapRadius;
    for (const Room& r : rooms) {
        // Solves for where the ray crosses the marker's height: from y = 10.45 down to 0.45 with a
        // direction of -0.5 per unit, t = -10 / -0.5 = 20.
        const float t = (r.position.y - ray.origin.y) / ray.direction.y;
        const Vec3 p = ray.GetPoint(t);
        const float d =
            (p.x - r.position.x) * (p.x - r.position.x) + (p.z - r.position.z) * (p.z - r.position.z);
        if (d <= bestD) {
            bestD = d;
            best = r.index;
        }
    }
    return best;
}

// Picks the level in the catalogue first and only then calls PLAY. The state is worked out afresh
// rather than taken from the room's cached one, and a locked room does nothing.
void HomeMap::TapRoom(int index) {
    if (!levelsBank || !menu || !menu->isOpen()) return;
    switch (StateOf(index)) {
        case RoomState::Locked:
            return;
        case RoomState::Current:
            levelsBank->ReturnToFurthest();
            break;
        case RoomState::Done:
            levelsBank->ReplayLevel(index);
            break;
    }
    menu->PLAY();
}

void HomeMap::Update() {
    const bool open = menu && menu->isOpen();
    if (open != shown) open ? Show() : Hide();
    if (!shown) return;
    using engine::Input;
    // A second finger means a pinch, so the press is spoiled until a new one begins.
    if (Input::touchCount() > 1) pressValid_ = false;
    if (Input::GetMouseButtonDown(0)) {
        pressValid_ = !engine::UI::IsPointerOverUI();
        pressAt_ = Input::mousePosition();
    }
    // Checked before the release, so a drag that scrolled the map is not a tap even if the finger
    // comes back to where it started.
    if (scroll && scroll->isScrolling) pressValid_ = false;
    if (Input::GetMouseButtonUp(0)) {
        const Vec2 at = Input::mousePosition();
        if (pressValid_ && glm::length(at - pressAt_) <= tapSlop)
            if (const int room = RoomAt(at); room >= 0) TapRoom(room);
        pressValid_ = false;
    }
    KeepRigNearTheMap();
}

// Leaves the rig alone while the player is scrolling. The first chapter's min and the last one's
// max bound the whole map, because chapters are laid out along +z and share one width.
void HomeMap::KeepRigNearTheMap() {
    if (!scroll || chapters.empty() || scroll->isScrolling) return;
    engine::Rigidbody* rb = scroll->rb.get();
    if (!rb) return;
    const Vec3 pos = scroll->transform().position();
    const Vec3 lo = chapters.front().min, hi = chapters.back().max;
    Vec3 clamped = pos;
    clamped.x = std::clamp(pos.x, lo.x, hi.x);
    clamped.z = std::clamp(pos.z, lo.z, hi.z);
    if (clamped == pos) return;
    // Past the edge of the map: drawn back, gently, instead of gliding off into the void.
    Vec3 v = rb->velocity();
    // The pull grows with the overshoot: 0.5 units past the right edge gives -2 units per second.
    // An axis still within bounds keeps its own velocity.
    if (clamped.x != pos.x) v.x = (clamped.x - pos.x) * 4.f;
    if (clamped.z != pos.z) v.z = (clamped.z - pos.z) * 4.f;
    rb->SetVelocity(v);
}

// Converts screen pixels to canvas units: a point 600 pixels across on a canvas scaled by 2 goes
// to 300. Without a camera the label stays where it was.
void HomeMap::PlaceLabel(engine::Text* label, Vec3 world, float canvasScale) {
    if (!label) return;
    const engine::Camera* cam = scroll && scroll->camComponent ? scroll->camComponent.get() : nullptr;
    if (!cam) return;
    const Vec3 s = cam->WorldToScreenPoint(world);
    if (auto* rt = label->GetComponent<engine::RectTransform>())
        rt->anchoredPosition = Vec2{s.x, s.y} / canvasScale;
}

void HomeMap::LateUpdate() {
    if (!shown) return;
    float scale = 1.f;
    if (labels)
        if (const engine::Canvas* c = engine::Canvas::RootCanvasOf(labels->gameObject()))
            scale = c->ScaleFactor(engine::UiLayout::ScreenSize());
    // PlaceLabel divides by this scale, so a zero or negative factor is replaced by 1.
    if (scale <= 0.f) scale = 1.f;
    // The current room's marker bobs, so the eye finds it.
    const float pulse = 1.f + 0.08f * std::sin(engine::Time::unscaledTime * 5.f);
    // The current marker's width swings between about 1.01 and 1.19. The others are set back to
    // 1.1 each time, so a room that stops being current does not stay frozen in mid-pulse.
    for (Room& r : rooms) {
        PlaceLabel(r.label.get(), r.position, scale);
        if (engine::MeshRenderer* m = r.marker.get())
            m->transform().SetLocalScale(r.state == RoomState::Current
                                             ? Vec3{1.1f * pulse, 0.1f, 1.1f * pulse}
                                             : Vec3{1.1f, 0.1f, 1.1f});
    }
    for (ChapterArea& a : chapters) PlaceLabel(a.title.get(), a.titleAt, scale);
}

LL_REGISTER_TYPE(HomeMap, "HomeMap") {
    t.Base<engine::Component>();
    t.Field("levelsBank", &HomeMap::levelsBank, "the catalogue the map is built from");
    t.Field("scroll", &HomeMap::scroll, "the camera rig that pans and zooms the map");
    t.Field("menu", &HomeMap::menu, "the menu: the map shows while it is open, and plays rooms through it");
    t.Field("map", &HomeMap::map, "the object the dioramas are built under (default: this one)");
    t.Field("labels", &HomeMap::labels, "full-screen UI element for the room numbers and chapter titles");
    t.Field("material", &HomeMap::material, "shared lit material, tinted per piece");
    t.Field("doneColor", &HomeMap::doneColor, "marker of a room already won");
    t.Field("currentColor", &HomeMap::currentColor, "marker of the room to play now");
    t.Field("lockedColor", &HomeMap::lockedColor, "marker of a room not reached yet");
    t.Field("columns", &HomeMap::columns, "rooms per row").Min(1);
    t.Field("roomSpacing", &HomeMap::roomSpacing, "world units between rooms of a row").Min(0.5);
    t.Field("rowSpacing", &HomeMap::rowSpacing, "world units between rows").Min(0.5);
    t.Field("chapterGap", &HomeMap::chapterGap, "world units between two chapters").Min(0);
    t.Field("headerDepth", &HomeMap::headerDepth, "depth of a chapter's title strip").Min(0);
    t.Field("snapSeconds", &HomeMap::snapSeconds, "glide to the current chapter when the menu opens").Min(0);
    t.Field("tapRadius", &HomeMap::tapRadius, "world units around a marker that a tap hits").Min(0);
    t.Field("tapSlop", &HomeMap::tapSlop, "pixels a finger may move and still tap").Min(0);
    t.Field("visibleHeight", &HomeMap::visibleHeight,
            "fraction of the screen's height the menu leaves to the map")
        .Range(0.1, 1);
    t.Field("visibleCentre", &HomeMap::visibleCentre,
            "how far the map's part of the screen lies above the middle (fraction of the height)");
    t.State("shown", &HomeMap::shown);
    t.Op("Show", &HomeMap::Show);
    t.Op("Hide", &HomeMap::Hide);
    t.Op("TapRoom", &HomeMap::TapRoom);
}

}  // namespace game
