// Procedural meshes: sizes, winding (clockwise seen from outside, facing their normals) and
// index safety; ribbons of lines and trails.
#include "RenderFixture.h"

#include "engine/render/LineRenderer.h"
#include "engine/render/Ribbon.h"
#include "engine/render/TrailRenderer.h"

namespace rendertest {
namespace {

TEST(MeshTest, PrimitivesHaveTheirSizesAndFaceOutwards) {
    struct Case {
        const char* name;
        Vec3 size;
    };
    const Case cases[] = {{"Box", {1, 1, 1}},      {"Plane", {10, 0, 10}},  {"Quad", {1, 1, 0}},
                          {"FlatQuad", {1, 0, 1}}, {"Cylinder", {1, 2, 1}}, {"Disc", {1, 0.1f, 1}},
                          {"Capsule", {1, 2, 1}},  {"Sphere", {1, 1, 1}},   {"Cone", {1, 1, 1}}};
    for (const Case& c : cases) {
        std::shared_ptr<Mesh> m = Mesh::Primitive(c.name);
        ASSERT_TRUE(m) << c.name;
        const Vec3 size = m->bounds().extents * 2.f;
        EXPECT_NEAR(size.x, c.size.x, 1e-4f) << c.name;
        EXPECT_NEAR(size.y, c.size.y, 1e-4f) << c.name;
        EXPECT_NEAR(size.z, c.size.z, 1e-4f) << c.name;
        const auto& v = m->vertices();
        const auto& n = m->normals();
        const auto& t = m->triangles();
        ASSERT_FALSE(t.empty()) << c.name;
        for (size_t i = 0; i < t.size(); i += 3) {
            const Vec3 face = glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
            ASSERT_GT(glm::dot(face, n[t[i]] + n[t[i + 1]] + n[t[i + 2]]), 0.f)
                << c.name << " triangle " << i / 3;
            // Every shape is convex around its centre: faces point away from it.
            const Vec3 centroid = (v[t[i]] + v[t[i + 1]] + v[t[i + 2]]) / 3.f - m->bounds().center;
            if (std::string(c.name) != "Plane" && std::string(c.name) != "Quad" &&
                std::string(c.name) != "FlatQuad") {
                ASSERT_GE(glm::dot(face, centroid), -1e-6f) << c.name << " triangle " << i / 3;
            }
        }
    }
    EXPECT_EQ(Mesh::Primitive("Cube"), Mesh::Primitive("Box"));
    EXPECT_EQ(Mesh::Primitive("Teapot"), nullptr);
}

TEST(MeshTest, TrianglesPastTheVertexListAreDropped) {
    Mesh m;
    m.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
    m.SetTriangles({0, 2, 1, 0, 1, 7, 2, 1});  // one good, one bad, two stray indices
    EXPECT_EQ(m.triangles(), (std::vector<uint32_t>{0, 2, 1}));
    EXPECT_TRUE(m.triangles(3).empty());
}

CameraView ViewFromAbove() {
    CameraView v;
    v.position = {0, 10, 0};
    v.forward = {0, -1, 0};
    v.orthographic = true;
    return v;
}

TEST(RibbonTest, WidthColourAndTextureRunAlongTheLine) {
    Mesh m;
    RibbonStyle s;
    s.startWidth = 1.f;
    s.endWidth = 0.f;
    s.startColor = Color{1, 0, 0, 1};
    s.endColor = Color{0, 0, 1, 1};
    s.textureMode = LineTextureMode::Tile;
    s.alignment = LineAlignment::Flat;
    BuildRibbon({{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {4, 0, 0}}, s, ViewFromAbove(), m);  // a repeated point
    ASSERT_EQ(m.vertexCount(), 6);
    EXPECT_EQ(m.triangles().size(), 12u);
    EXPECT_NEAR(glm::length(m.vertices()[0] - m.vertices()[1]), 1.f, 1e-5f);   // start width
    EXPECT_NEAR(glm::length(m.vertices()[2] - m.vertices()[3]), 0.5f, 1e-5f);  // half way
    EXPECT_NEAR(m.vertices()[0].y, 0.f, 1e-6f);                                // flat on the ground
    EXPECT_FLOAT_EQ(m.uvs()[4].x, 4.f);                                        // one repeat per unit
    EXPECT_EQ(m.colors()[2], (Color{0.5f, 0, 0.5f, 1}));
    BuildRibbon({{1, 1, 1}}, s, ViewFromAbove(), m);
    EXPECT_EQ(m.vertexCount(), 0);
}

TEST(RibbonTest, ViewAlignedStripsFaceTheCamera) {
    Mesh m;
    BuildRibbon({{0, 0, 0}, {0, 0, 5}}, RibbonStyle{}, ViewFromAbove(), m);
    // Seen from above, the strip spreads along x: its width lies across the screen.
    EXPECT_NEAR(std::fabs(m.vertices()[0].x - m.vertices()[1].x), 0.1f, 1e-5f);
    EXPECT_NEAR(m.vertices()[0].y, m.vertices()[1].y, 1e-6f);
}

TEST_F(RenderTest, TrailRecordsPointsAndForgetsOldOnes) {
    GameObject& g = scene->CreateGameObject("Mover");
    auto* trail = g.AddComponent<TrailRenderer>();
    trail->time = 0.5f;
    trail->minVertexDistance = 0.5f;
    for (int i = 0; i < 32; ++i) {  // half a second, a quarter unit a frame
        g.transform().SetPosition({0.25f * static_cast<float>(i), 0, 0});
        scene->Step(1.f / 64.f);
    }
    // Every other frame moves far enough; points older than half a second are gone.
    EXPECT_EQ(trail->positionCount(), 16);
    for (auto& p : trail->points()) EXPECT_LT(Time::time - p.birth, 0.5f);
    trail->emitting = false;
    scene->Step(0.25f);
    EXPECT_LT(trail->positionCount(), 16);
    trail->Clear();
    EXPECT_EQ(trail->positionCount(), 0);
}

TEST_F(RenderTest, LinePositionsAndLocalSpace) {
    Camera& cam = TopDownCamera();
    GameObject& g = scene->CreateGameObject("Line");
    auto* line = g.AddComponent<LineRenderer>();
    line->SetPositionCount(2);
    line->SetPosition(1, {1, 0, 0});
    line->SetPosition(7, {9, 9, 9});  // out of range: ignored
    EXPECT_EQ(line->GetPosition(1), (Vec3{1, 0, 0}));
    EXPECT_EQ(line->GetPosition(7), Vec3{0.f});
    line->useWorldSpace = false;
    g.transform().SetPosition({0, 0, 3});
    const DrawList list = Build(cam);
    ASSERT_EQ(list.items().size(), 1u);
    EXPECT_NEAR(list.items()[0].mesh->bounds().center.z, 3.f, 1e-5f);
}

}  // namespace
}  // namespace rendertest
