// The vision cone as a component: its mesh against physics walls, the robber search and Stop.
#include <gtest/gtest.h>

#include <cmath>
#include "GuardsFixture.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/guards/FieldOfViewDistBase.h"

namespace {

using engine::Vec3;
using game::FieldOfViewDistBase;
using guards_test::kDt;

// Every cone here lives in the scene of GuardsTest and is driven by whole frames of 1/64 s. The
// tests set up components first and step afterwards, because the mesh and the robber lists change
// as frames run, not when a field is assigned.
class FieldOfViewTest : public guards_test::GuardsTest {
protected:
    // A cone at `eye` facing `yaw`, radius 5, opening 90 degrees, one ray per degree.
    FieldOfViewDistBase& Cone(const Vec3& eye = Vec3{0.f}, float yaw = 0.f) {
        // The scene owns the object, so the returned reference holds until TearDown drops the
        // scene. Filter, renderer and crowd are wired by hand and must be set before the first
        // frame. refreshRate is left at its default, which UntilSearched counts on being 0.5 s.
        engine::GameObject& go = scene->CreateGameObject("Vision");
        go.transform().SetPosition(eye);
        go.transform().SetEulerAngles(Vec3{0.f, yaw, 0.f});
        auto* filter = go.AddComponent<engine::MeshFilter>();
        auto* renderer = go.AddComponent<engine::MeshRenderer>();
        auto* fov = go.AddComponent<FieldOfViewDistBase>();
        fov->viewMeshFilter = filter;
        fov->meshRenderer = renderer;
        fov->viewRadius = 5.f;
        fov->viewAngle = 90.f;
        fov->meshResolution = 1.f;
        fov->edgeResolveIterations = 6;
        fov->edgeDstThreshold = 0.5f;
        fov->obstacleMask = guards_test::WallsMask();
        fov->crowdRuntimeReference = &crowd;
        return *fov;
    }

    // Frames until the first search has run (0.5 s, then one frame more).
    void UntilSearched() { Frames(33); }
};

// The eye stands off the origin and is turned by 30 degrees, so vertices left in world space would
// fail the checks. 90 degrees at one ray per degree give 90 steps and 91 rim points; with the apex
// that makes 92 vertices and 90 triangles.
TEST_F(FieldOfViewTest, ConeWithNothingInReachIsASectorOfStepsPlusTwoVertices) {
    FieldOfViewDistBase& fov = Cone(Vec3{2.f, 0.05f, -1.f}, 30.f);
    Frame();
    ASSERT_TRUE(fov.viewMesh);
    const engine::Mesh& mesh = *fov.viewMesh;
    EXPECT_EQ(mesh.name(), "View Mesh");
    EXPECT_EQ(fov.viewMeshFilter->mesh(), &mesh);
    ASSERT_EQ(mesh.vertexCount(), 90 + 2);
    EXPECT_EQ(mesh.triangles().size(), 90u * 3u);
    // Local space: the cone opens around the object's own +z.
    EXPECT_EQ(mesh.vertices()[0], Vec3{0.f});
    // Starts at 1 because vertex 0 is the apex. Each rim point must lie a full radius away, at the
    // height of the eye, since no ray meets a wall.
    for (int k = 1; k < mesh.vertexCount(); ++k) {
        const Vec3& v = mesh.vertices()[static_cast<size_t>(k)];
        EXPECT_NEAR(glm::length(v), 5.f, 1e-4f) << k;
        EXPECT_NEAR(v.y, 0.f, 1e-5f) << k;
    }
    // The rim runs from left to right: the first point is at -45 degrees, x = -5 * sin 45 = -3.54,
    // and the last is its mirror image.
    EXPECT_NEAR(mesh.vertices()[1].x, -5.f * std::sin(45.f * engine::math::kDeg2Rad), 1e-3f);
    EXPECT_NEAR(mesh.vertices().back().x, 5.f * std::sin(45.f * engine::math::kDeg2Rad), 1e-3f);
}

// Both walls have their near face at z = 3.25 - 0.25 = 3. The outermost ray, at 45 degrees, meets
// such a face after 3 / cos 45 = 4.24, still inside the radius of 5; on the Default layer the same
// wall must leave the full 5.
TEST_F(FieldOfViewTest, WallsClipTheConeOnlyOnTheObstacleLayers) {
    struct Case {
        const char* layer;
        float farthest;
    };
    // One cone per case, side by side in one scene, each with its own wall in front.
    const Case cases[] = {{"Walls", 3.f / std::cos(45.f * engine::math::kDeg2Rad)}, {"Default", 5.f}};
    std::vector<FieldOfViewDistBase*> cones;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // 100 units between the cases keep a cone of radius 5 and a wall of width 20 from reaching
        // the neighbouring case.
        const float x = 100.f * static_cast<float>(i);
        Wall(Vec3{x, 0.5f, 3.25f}, Vec3{20.f, 1.f, 0.5f}, engine::Layers::NameToLayer(cases[i].layer));
        cones.push_back(&Cone(Vec3{x, 0.5f, 0.f}));
    }
    Frame();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const FieldOfViewDistBase& fov = *cones[i];
        float farthest = 0.f;
        for (const Vec3& v : fov.viewMesh->vertices()) farthest = std::max(farthest, glm::length(v));
        EXPECT_NEAR(farthest, cases[i].farthest, 1e-3f) << cases[i].layer;
        // Neighbouring rays differ by at most about 0.07 in length (4.24 at 45 degrees, 4.17 at
        // 44), well under edgeDstThreshold = 0.5, so no extra edge points join the 92 vertices.
        EXPECT_EQ(fov.viewMesh->vertexCount(), 92) << cases[i].layer;  // one straight wall: no edge
    }
}

// Three directions are told apart: the mesh and the base search follow transformRef, while the
// robber search follows the cone object. Body is turned to +x and the cone object stays at +z, so
// a mix-up shows in the results.
TEST_F(FieldOfViewTest, ConeFollowsTheTurnOfTransformRef) {
    FieldOfViewDistBase& fov = Cone();
    engine::GameObject& body = scene->CreateGameObject("Body");
    body.transform().SetEulerAngles(Vec3{0.f, 90.f, 0.f});
    fov.transformRef = &body;
    Frame();
    // The cone object itself faces +z, so the cone drawn towards world +x lies along local +x.
    const Vec3 middle = fov.viewMesh->vertices()[1 + 45];
    // Index 1 + 45 skips the apex and 45 steps from the left border, which lands on the central
    // ray.
    EXPECT_NEAR(middle.x, 5.f, 1e-3f);
    EXPECT_NEAR(middle.z, 0.f, 1e-3f);
    // With false the angle is added to the turn of transformRef, so 0 gives +x; with true it is
    // taken as a world angle, so 0 gives +z.
    EXPECT_NEAR(fov.DirFromAngle(0.f, false).x, 1.f, 1e-6f);
    EXPECT_NEAR(fov.DirFromAngle(0.f, true).z, 1.f, 1e-6f);

    // The robber search looks along the cone object's own forward (+z), not transformRef's.
    game::FlockAgent& ahead = Robber(Vec3{0.f, 0.f, 2.f});
    // About 81 degrees off +z, outside the half angle of 45, but only about 9 degrees off +x. It
    // would be listed if the search used transformRef.
    Robber(Vec3{2.f, 0.f, 0.3f});  // where transformRef looks
    UntilSearched();
    ASSERT_EQ(fov.visibleAgents.size(), 1u);
    EXPECT_EQ(fov.visibleAgents[0], &ahead);

    // The base target search looks along transformRef's forward (+x).
    engine::GameObject& eye = scene->CreateGameObject("Camera");
    // 20 units away from the first cone, so the two searches with radius 5 cannot share a target.
    eye.transform().SetPosition(Vec3{20.f, 0.f, 0.f});
    auto* base = eye.AddComponent<game::FieldOfView>();
    base->viewRadius = 5.f;
    base->viewAngle = 90.f;
    base->targetMask = engine::LayerMask::Of(engine::Layers::NameToLayer("Robbers"));
    base->obstacleMask = guards_test::WallsMask();
    base->transformRef = &body;
    // Targets are made with Wall because Robber adds no collider. East lies about 6 degrees off
    // +x; North lies straight along the camera's own forward and would be found if transformRef
    // were ignored.
    engine::GameObject& east =
        Wall(Vec3{23.f, 0.f, 0.3f}, Vec3{0.2f}, engine::Layers::NameToLayer("Robbers"), "East");
    Wall(Vec3{20.f, 0.f, 3.f}, Vec3{0.2f}, engine::Layers::NameToLayer("Robbers"), "North");
    UntilSearched();
    ASSERT_EQ(base->visibleTargets.size(), 1u);
    EXPECT_EQ(base->visibleTargets[0], &east);
}

TEST_F(FieldOfViewTest, SeesRobbersStrictlyInsideTheRadiusAndHalfAngle) {
    struct Case {
        const char* what;
        Vec3 position;
        bool seen;
    };
    // A half-open cone (half angle 90 degrees), so that "exactly at half the angle" is exact
    // in floats too.
    const Case cases[] = {
        {"straight ahead", {0.f, 0.f, 2.f}, true},
        {"exactly at the radius", {3.f, 0.f, 4.f}, false},
        {"just inside the radius", {3.f, 0.f, 3.99f}, true},
        {"exactly at half the angle on the right", {2.f, 0.f, 0.f}, false},
        {"exactly at half the angle on the left", {-2.f, 0.f, 0.f}, false},
        {"just inside half the angle", {2.f, 0.f, 0.05f}, true},
        {"behind the cop", {0.f, 0.f, -2.f}, false},
    };
    FieldOfViewDistBase& fov = Cone();
    fov.viewAngle = 180.f;
    // Robber appends to crowd.agents, which starts empty, so agents[i] belongs to cases[i]. Keep
    // the cases in step with the indices 0, 2 and 5 checked at the end.
    for (const Case& c : cases) Robber(c.position);
    UntilSearched();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const bool seen = std::find(fov.visibleAgents.begin(), fov.visibleAgents.end(), crowd.agents[i]) !=
                          fov.visibleAgents.end();
        EXPECT_EQ(seen, cases[i].seen) << cases[i].what;
    }
    // In the crowd's order of the living.
    ASSERT_EQ(fov.visibleAgents.size(), 3u);
    EXPECT_EQ(fov.visibleAgents[0], crowd.agents[0]);
    EXPECT_EQ(fov.visibleAgents[1], crowd.agents[2]);
    EXPECT_EQ(fov.visibleAgents[2], crowd.agents[5]);
    // Robbers are reported in visibleAgents alone; the list of the base search stays empty.
    EXPECT_TRUE(fov.visibleTargets.empty());
}

TEST_F(FieldOfViewTest, WallsBlockTheSightOnlyOnTheObstacleLayers) {
    // The sight line to a robber at x = -1, z = 3 passes x = -0.67 at z = 2, inside this wall's
    // span from -1.5 to -0.5. The right side is its mirror image, so only the layer of the wall
    // decides.
    Wall(Vec3{-1.f, 0.5f, 2.f}, Vec3{1.f, 1.f, 0.2f}, guards_test::WallsLayer());
    Wall(Vec3{1.f, 0.5f, 2.f}, Vec3{1.f, 1.f, 0.2f}, engine::Layers::NameToLayer("Default"));
    FieldOfViewDistBase& fov = Cone(Vec3{0.f, 0.5f, 0.f});
    game::FlockAgent& hidden = Robber(Vec3{-1.f, 0.5f, 3.f});
    game::FlockAgent& behindGlass = Robber(Vec3{1.f, 0.5f, 3.f});
    UntilSearched();
    ASSERT_EQ(fov.visibleAgents.size(), 1u);
    EXPECT_EQ(fov.visibleAgents[0], &behindGlass);
    EXPECT_NE(fov.visibleAgents[0], &hidden);
}

// 32 frames of 1/64 s add up to exactly 0.5 s, and that is not yet enough: the 33rd frame
// searches.
TEST_F(FieldOfViewTest, SearchesOnTheFirstFrameAfterEachInterval) {
    FieldOfViewDistBase& fov = Cone();
    fov.refreshRate = 0.5f;
    game::FlockAgent& robber = Robber(Vec3{0.f, 0.f, 2.f});
    Frames(32);  // exactly 0.5 s
    EXPECT_TRUE(fov.visibleAgents.empty());
    Frame();
    EXPECT_EQ(fov.visibleAgents.size(), 1u);
    // The counter is back at exactly zero after a search, so the next interval takes 33 frames
    // again, as the second half of the test counts.
    EXPECT_EQ(fov.currentTime, 0.f);
    // Leaving the cone shows only at the next search.
    robber.transform().SetPosition(Vec3{0.f, 0.f, -2.f});
    Frames(32);
    EXPECT_EQ(fov.visibleAgents.size(), 1u);
    Frame();
    EXPECT_TRUE(fov.visibleAgents.empty());
}

TEST_F(FieldOfViewTest, StopHidesTheConeAndFreezesTheLists) {
    FieldOfViewDistBase& fov = Cone();
    game::FlockAgent& robber = Robber(Vec3{0.f, 0.f, 2.f});
    UntilSearched();
    ASSERT_EQ(fov.visibleAgents.size(), 1u);
    // Kept to compare after Stop: an unchanged version shows that the mesh was not written again.
    const uint64_t drawn = fov.viewMesh->version();

    fov.Stop();
    EXPECT_FALSE(fov.enabled());
    EXPECT_FALSE(fov.meshRenderer->enabled());
    robber.transform().SetPosition(Vec3{0.f, 0.f, -2.f});
    // With the first robber moved behind the cone and a new one in front, one more search would
    // change the list in both ways.
    Robber(Vec3{0.f, 0.f, 3.f});
    // 80 frames are 1.25 s, long enough for two searches if Stop had left the component running.
    Frames(80);
    ASSERT_EQ(fov.visibleAgents.size(), 1u);
    EXPECT_EQ(fov.visibleAgents[0], &robber);
    EXPECT_EQ(fov.viewMesh->version(), drawn);
}

// 1 degree at 0.25 rays per degree is 0.25 of a step, which rounds to 0. Three frames are run to
// show that the message does not repeat with each of them; SetUp has emptied the log beforehand.
TEST_F(FieldOfViewTest, AConeTooThinToDrawIsReportedOnceAndDrawsNothing) {
    FieldOfViewDistBase& fov = Cone();
    fov.viewAngle = 1.f;
    fov.meshResolution = 0.25f;
    Frames(3);
    EXPECT_EQ(fov.viewMesh->vertexCount(), 0);
    int reports = 0;
    for (const std::string& line : engine::Log::Recorded())
        if (line.find("rounds to no ray") != std::string::npos) ++reports;
    EXPECT_EQ(reports, 1);
}

// transformRef is not set here, so the search uses the forward of its own object. Each rejected
// target fails one condition and meets the others.
TEST_F(FieldOfViewTest, BaseSearchFindsTargetsByLayerAngleAndSight) {
    engine::GameObject& go = scene->CreateGameObject("Camera");
    auto* fov = go.AddComponent<game::FieldOfView>();
    fov->viewRadius = 5.f;
    fov->viewAngle = 90.f;
    fov->targetMask = engine::LayerMask::Of(engine::Layers::NameToLayer("Robbers"));
    fov->obstacleMask = guards_test::WallsMask();
    auto target = [&](const Vec3& p, const char* layer) -> engine::GameObject& {
        engine::GameObject& t = Wall(p, Vec3{0.2f}, engine::Layers::NameToLayer(layer), "Target");
        return t;
    };
    engine::GameObject& seen = target(Vec3{0.f, 0.f, 3.f}, "Robbers");
    target(Vec3{0.f, 0.f, -3.f}, "Robbers");  // behind
    target(Vec3{1.f, 0.f, 3.f}, "Default");   // not a target
    target(Vec3{-1.f, 0.f, 4.f}, "Robbers");  // behind the wall
    // The line to the target at (-1, 0, 4) reaches x = -0.5 at z = 2, the right edge of this wall,
    // and runs on inside it. Moving either one slightly could open the view.
    Wall(Vec3{-1.f, 0.f, 2.f}, Vec3{1.f, 1.f, 0.2f});
    Frames(33);
    ASSERT_EQ(fov->visibleTargets.size(), 1u);
    EXPECT_EQ(fov->visibleTargets[0], &seen);
}

}  // namespace
