// The components that feed shader globals: the displacement points in slot order with empty
// slots at radius 0, the ring of NewGarbage, the worm hole's three globals, and the depth
// texture asked of the camera.
#include "RenderingFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/ShaderGlobals.h"
#include "game/rendering/DepthTexture.h"
#include "engine/nav/NavMeshSurface.h"
#include "game/rendering/GroundDynamicColliderSystem.h"
#include "game/rendering/SendDatas_MultiDisplacementShader.h"
#include "game/rendering/WormHoleWORLD.h"

namespace rendering_test {
namespace {

using engine::ShaderGlobals;
using game::SendDatas_MultiDisplacementShader;

class ShaderGlobalsTest : public RenderingTest {
protected:
    const std::vector<Vec4>& Points() const { return ShaderGlobals::GetVectorArray("GLOBAL_Points"); }
};

TEST_F(ShaderGlobalsTest, DisplacementPointsArePublishedInSlotOrderAndPaddedWithEmptySlots) {
    auto* pub = Object("Floor").AddComponent<SendDatas_MultiDisplacementShader>();
    ASSERT_EQ(pub->pointsTransform.size(), 20u);
    ASSERT_EQ(pub->points.size(), 20u);
    // Three slots filled out of order, one of them at the origin.
    GameObject& a = Object("A", {1, 0, 2});
    GameObject& b = Object("B", {-3, 0.5f, 4});
    GameObject& origin = Object("Origin", {0, 0, 0});
    a.transform().SetLocalScale(Vec3{2.f});
    b.transform().SetLocalScale(Vec3{0.5f, 9.f, 9.f});  // only x counts
    pub->pointsTransform[0] = &a;
    pub->pointsTransform[3] = &b;
    pub->pointsTransform[7] = &origin;
    Step();
    const auto& p = Points();
    ASSERT_EQ(p.size(), 20u) << "the array keeps its fixed length";
    EXPECT_EQ(p[0], (Vec4{1, 0, 2, 1}));  // scale 2 under a publisher of scale 1: radius 1
    EXPECT_EQ(p[3], (Vec4{-3, 0.5f, 4, 0.25f}));
    EXPECT_EQ(p[7], (Vec4{0, 0, 0, 0})) << "a point at the origin is published empty";
    for (size_t j : {1u, 2u, 4u, 5u, 6u, 8u, 19u}) EXPECT_EQ(p[j].w, 0.f) << "slot " << j;
    EXPECT_EQ(ShaderGlobals::GetInt("GLOBAL_PointsNumber"), 20) << "the slot count, not the filled ones";
    // The publisher's own scale scales every radius.
    pub->transform().SetLocalScale(Vec3{3.f});
    Step();
    EXPECT_FLOAT_EQ(Points()[0].w, 3.f);
    // A destroyed object leaves its last position with radius 0.
    a.transform().SetPosition({5, 0, 6});
    Step();
    scene->Destroy(&a);
    Step(2);
    EXPECT_EQ(Points()[0], (Vec4{5, 0, 6, 0}));
    EXPECT_FLOAT_EQ(Points()[3].w, 0.75f);
}

TEST_F(ShaderGlobalsTest, NewGarbageFillsTheSlotsAsARingAndScalesWhatItIsGiven) {
    auto* pub = Object("Floor").AddComponent<SendDatas_MultiDisplacementShader>();
    std::vector<GameObject*> markers;
    for (int i = 0; i < 21; ++i) markers.push_back(&Object("M" + std::to_string(i), {float(i) + 1.f, 0, 1}));
    for (int i = 0; i < 20; ++i) pub->NewGarbage(*markers[static_cast<size_t>(i)], 0.8f);
    EXPECT_EQ(pub->currentPointTransformIndex, 0);
    EXPECT_EQ(markers[5]->transform().localScale(), Vec3{0.8f});
    Step();
    for (size_t j = 0; j < 20; ++j) EXPECT_EQ(Points()[j], (Vec4{float(j) + 1.f, 0, 1, 0.4f})) << j;
    // The 21st replaces slot 0, the oldest.
    pub->NewGarbage(*markers[20], 1.f);
    EXPECT_EQ(pub->pointsTransform[0].get(), markers[20]);
    EXPECT_EQ(pub->currentPointTransformIndex, 1);
    Step();
    EXPECT_EQ(Points()[0], (Vec4{21, 0, 1, 0.5f}));
    // No slots: nothing is published.
    ShaderGlobals::Clear();
    pub->pointsTransform.clear();
    Step();
    EXPECT_TRUE(Points().empty());
}

TEST_F(ShaderGlobalsTest, TheWormHolePublishesItsPlaceRangeAndPower) {
    GameObject& parent = Object("EndRoom", {0, 0, 7});
    GameObject& hole = Object("WormHole", {0, 0, 0}, &parent);
    hole.transform().SetLocalPosition({1, 0.5f, 1.3f});
    auto* w = hole.AddComponent<game::WormHoleWORLD>();
    w->wormHoleRange = 1.7f;
    w->wormHolePower = 2.5f;
    Step();
    EXPECT_EQ(ShaderGlobals::GetVector("GLOBAL_WormHolePos"), (Vec4{1, 0.5f, 8.3f, 0}));
    EXPECT_FLOAT_EQ(ShaderGlobals::GetFloat("GLOBAL_WormHoleRange"), 1.7f);
    EXPECT_FLOAT_EQ(ShaderGlobals::GetFloat("GLOBAL_WormHolePower"), 2.5f);
}

TEST_F(ShaderGlobalsTest, DepthTextureAsksItsOwnCameraForOne) {
    GameObject& withIt = Object("Main Camera");
    auto* cam = withIt.AddComponent<engine::Camera>();
    auto* depth = withIt.AddComponent<game::DepthTexture>();
    auto* other = Object("Other Camera").AddComponent<engine::Camera>();
    EXPECT_FALSE(cam->depthTexture) << "nothing before the first frame";
    Step();
    EXPECT_TRUE(cam->depthTexture);
    EXPECT_EQ(depth->cam.get(), cam);
    EXPECT_FALSE(other->depthTexture);
    // The reference-only component carries its surface and does nothing.
    auto* ground = Object("Ground").AddComponent<game::GroundDynamicColliderSystem>();
    Step();
    EXPECT_FALSE(ground->surface);
}

}  // namespace
}  // namespace rendering_test
