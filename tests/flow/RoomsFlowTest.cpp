// The shipped rooms played headless: in every catalogued room every robber spawns on the floor,
// clear of the walls, for several seeds; and a one-tap restart gives the room back within half a second of
// game time.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/GraphicsContext.h"
#include "engine/ui/RectTransform.h"
#include "engine/platform/Analytics.h"
#include "flow/FlowFixture.h"
#include "game/crowd/FlockAgent.h"
#include "game/drawing/DrawingSystem.h"

namespace flow {
namespace {

using engine::Vec3;
namespace fs = std::filesystem;

int StartsSent() {
    int n = 0;
    for (const auto& e : engine::Analytics::Sent()) n += e.name.rfind("Level_Start_", 0) == 0;
    return n;
}

class RoomsFlow : public FlowTest {};

// Every room of the shipped catalogue, and the tutorial, by its level data asset's name.
struct CataloguedRoom {
    std::string name;
    int level;       // saved index
    size_t robbers;  // its robbersCount
};

std::vector<CataloguedRoom> CataloguedRooms() {
    const fs::path data = fs::path(LL_SOURCE_DIR) / "assets/data/levels";
    auto read = [](const fs::path& p) {
        std::ifstream in(p);
        return nlohmann::json::parse(in);
    };
    const auto bank = read(data / "LevelsBank.json");
    std::vector<std::pair<std::string, int>> names{{bank.at("tutoLevel").get<std::string>().substr(1), -1}};
    int index = 0;
    for (const auto& chapter : bank.at("chapters"))
        for (const auto& l : chapter.at("subLevels"))
            names.emplace_back(l.get<std::string>().substr(1), index++);
    std::vector<CataloguedRoom> rooms;
    for (const auto& [name, level] : names)
        rooms.push_back({name, level, read(data / (name + ".json")).value("robbersCount", 10u)});
    return rooms;
}

class RoomSpawnFlow : public FlowTest, public ::testing::WithParamInterface<CataloguedRoom> {};

TEST_P(RoomSpawnFlow, EveryRobberSpawnsOnTheFloorClearOfTheWalls) {
    const CataloguedRoom& room = GetParam();
    const engine::LayerMask floor = engine::Layers::GetMask({"Ground"});
    const engine::LayerMask walls = engine::Layers::GetMask({"Walls"});
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        Start(room.level, seed);
        if (HasFatalFailure()) return;
        Frames(2);
        const auto alive = Alive();
        EXPECT_EQ(alive.size(), room.robbers) << room.name << ", seed " << seed;
        for (const game::FlockAgent* r : alive) {
            const Vec3 p = r->transform().position();
            engine::RaycastHit hit;
            const bool under =
                engine::Physics::Raycast(p + Vec3{0.f, 5.f, 0.f}, Vec3{0.f, -1.f, 0.f}, hit, 10.f,
                                         floor | walls, engine::QueryTriggerInteraction::Ignore);
            EXPECT_TRUE(under && hit.gameObject() && floor.Contains(hit.gameObject()->layer()))
                << room.name << ", seed " << seed << ": " << r->gameObject().name() << " at (" << p.x << ", "
                << p.z << ") is not on the floor";
            EXPECT_TRUE(engine::Physics::OverlapSphere(p + Vec3{0.f, 0.7f, 0.f}, 0.3f, walls,
                                                       engine::QueryTriggerInteraction::Ignore)
                            .empty())
                << room.name << ", seed " << seed << ": " << r->gameObject().name() << " at (" << p.x << ", "
                << p.z << ") stands in a wall";
        }
        session_->Shutdown();
        session_.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, RoomSpawnFlow, ::testing::ValuesIn(CataloguedRooms()),
                         [](const auto& info) { return info.param.name; });

// R, then a press on the floor every other frame: the frames until the reloaded room follows a
// lasso, transition included. Frames are fixed, so this counts game time, not wall time.
TEST_F(RoomsFlow, RestartGivesTheRoomBackWithinHalfASecond) {
    Start(0);
    if (HasFatalFailure()) return;
    Play({{{"waitUntil", "settled"}, {"timeout", 15}}});
    const int startsBefore = StartsSent();
    const auto at = world_->ToScreen(Vec3{0.f, 0.f, -10.5f});
    ASSERT_TRUE(at);
    engine::InputFrame r;
    r.keysDown = {engine::Key::R};
    r.keysHeld = {engine::Key::R};
    engine::Input::PushScriptedFrame(r);
    Frames(1);
    int frames = 1;
    bool back = false;
    for (; frames < 120 && !back; ++frames) {
        const bool press = frames % 2 == 1;
        // The same spot of the floor, wherever the camera's start move has it on screen.
        const auto spot = world_->ToScreen(Vec3{0.f, 0.f, -10.5f});
        engine::Input::PushPointer(spot ? *spot : *at, press);
        Frames(1);
        back = press && StartsSent() > startsBefore && drawing().downed;
    }
    ASSERT_TRUE(back) << "the room never took a lasso again";
    EXPECT_LE(frames, 30) << "the room came back after " << frames << " frames";
}

}  // namespace
}  // namespace flow

namespace flow {
namespace {

// The HUD keeps to a thin bar across the top: the room label, RETRY and the pause button never
// cover the room.
TEST_F(RoomsFlow, TheHudStaysInsideTheTopBar) {
    Start(1);
    if (HasFatalFailure()) return;
    Frames(2);
    auto rect = [&](const char* path, engine::Vec2& lo, engine::Vec2& hi) {
        const engine::GameObject* go = session_->scene().Find(path);
        ASSERT_TRUE(go) << path;
        const auto* r = go->GetComponent<engine::RectTransform>();
        ASSERT_TRUE(r) << path;
        r->GetScreenRect(lo, hi);
    };
    engine::Vec2 barLo, barHi;
    rect("UI/InGameCanvas/TopBar", barLo, barHi);
    if (HasFatalFailure()) return;
    const float height = engine::GraphicsContext::height();
    EXPECT_NEAR(barHi.y, height, 1.f) << "the bar hangs from the top";
    EXPECT_LE(barHi.y - barLo.y, 0.08f * height) << "the bar takes more than a thin strip";
    for (const char* path : {"UI/InGameCanvas/RoomLabel", "UI/InGameCanvas/RestartButton",
                             "UI/InGameCanvas/PauseButton", "UI/InGameCanvas/MoneyLabel"}) {
        engine::Vec2 lo, hi;
        rect(path, lo, hi);
        EXPECT_GE(lo.y, barLo.y - 0.5f) << path << " reaches below the bar into the room";
    }
}

}  // namespace
}  // namespace flow
