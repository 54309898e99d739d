// The navigation of the shipped rooms, as the desktop's backend builds it: every cop stands on
// the mesh and has a whole path to every robber (an alert sends a cop where the robbers are)
// and to the key.
#include "engine/core/Scene.h"
#include "engine/nav/NavMeshWorld.h"
#include "flow/FlowFixture.h"
#include "game/crowd/FlockAgent.h"
#include "game/devices/SafeDoorKey.h"
#include "game/guards/Cop.h"

namespace flow {
namespace {

using engine::Vec3;

class RoomsNav : public FlowTest {};

TEST_F(RoomsNav, CopsHaveWholePathsToTheRobbersAndTheKey) {
    struct Room {
        const char* name;
        const char* levelData;  // the room's level data asset
    };
    const Room rooms[] = {
        {"road room", "LevelRoad01"},  {"night watch", "NightWatch"},     {"rush hour", "RushHour"},
        {"split shift", "SplitShift"}, {"long corridor", "LongCorridor"}, {"crosstown", "Crosstown"},
        {"bank job", "BankJob"}};
    for (const Room& room : rooms) {
        const int level = CataloguedLevel(room.levelData);
        if (HasFailure()) return;
        Start(level, 1);
        if (HasFatalFailure()) return;
        Frames(2);
        engine::Scene& scene = session_->scene();
        auto* world = scene.FindSystem<engine::NavMeshWorld>();
        ASSERT_NE(world, nullptr) << room.name;
        std::vector<Vec3> targets;
        for (const game::FlockAgent* r : Alive()) targets.push_back(r->transform().position());
        const auto keys = scene.FindObjectsOfType<game::SafeDoorKey>(true);
        EXPECT_EQ(keys.size(), 1u) << room.name;
        for (const game::SafeDoorKey* key : keys) targets.push_back(key->transform().position());
        int cops = 0;
        scene.ForEachActive([&](engine::Component& c) {
            auto* cop = dynamic_cast<game::Cop*>(&c);
            if (!cop) return;
            ++cops;
            const Vec3 from = cop->transform().position();
            const auto mesh = world->MeshAt(from);
            ASSERT_NE(mesh, nullptr) << room.name << ": " << cop->gameObject().name() << " is off the mesh";
            for (const Vec3& to : targets) {
                std::vector<Vec3> corners;
                bool partial = true;
                EXPECT_TRUE(mesh->CalculatePath(from, to, corners, &partial) && !partial)
                    << room.name << ": no whole path from " << cop->gameObject().name() << " to (" << to.x
                    << ", " << to.z << ")";
            }
        });
        EXPECT_GT(cops, 0) << room.name;
        session_->Shutdown();
        session_.reset();
    }
}

}  // namespace
}  // namespace flow
