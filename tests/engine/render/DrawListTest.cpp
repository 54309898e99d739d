// What a camera draws and in which order: render queues, distance sorting, instancing
// groups, private material copies, culling. All without a GL context.
#include <memory>
#include "RenderFixture.h"

#include "engine/render/Shader.h"
#include "engine/render/ShadowBlob.h"

namespace rendertest {
namespace {

// The materials of the draw list in drawing order, named by their colour's red channel x 100.
std::vector<int> Order(const DrawList& list) {
    std::vector<int> out;
    for (const DrawItem& d : list.items())
        out.push_back(static_cast<int>(std::lround(d.instance.color.x * 100.f)));
    return out;
}
Color Tag(int n) {
    return Color{static_cast<float>(n) / 100.f, 0, 0, 1};
}

TEST_F(RenderTest, OpaqueQueuesFirstThenSortedQueuesByQueueThenFarToNear) {
    Camera& cam = TopDownCamera();
    cam.gameObject().transform().SetPosition({0, 0, -30});
    cam.gameObject().transform().SetEulerAngles({0, 0, 0});  // looking along +z: depth is z + 30
    struct Case {
        int tag;
        const char* shader;
        int queue;
        float z;
    };
    // Listed in the order they are created, not the order they draw.
    const Case cases[] = {
        {1, "Transparent", 3000, 0},  // sorted: far to near within queue 3000
        {2, "Transparent", 3000, 10},
        {3, "Lit", 2000, 5},          // opaque
        {4, "Transparent", 2500, 0},  // first sorted queue
        {5, "Lit", 1000, 20},         // earliest opaque queue
        {6, "Transparent", 3010, 20},
        {7, "Lit", 3010, 0},         // depth-tested, unblended: ahead of the blended of its queue
        {8, "ShadowBlob", 2450, 0},  // still in the opaque range
    };
    for (const Case& c : cases) MakeMesh("Box", {0, 0, c.z}, {&MakeMaterial(c.shader, c.queue, Tag(c.tag))});
    EXPECT_EQ(Order(Build(cam)), (std::vector<int>{5, 3, 8, 4, 2, 1, 7, 6}));
}

TEST_F(RenderTest, OpaqueItemsOfOneMaterialDrawNearToFarInOneBatch) {
    Camera& cam = TopDownCamera();
    Material& m = MakeMaterial("Lit");
    for (float y : {0.f, 5.f, 2.f}) MakeMesh("Sphere", {0, y, 0}, {&m});
    const DrawList list = Build(cam);
    ASSERT_EQ(list.batches().size(), 1u);
    EXPECT_EQ(list.batches()[0].count, 3u);
    // Highest first: nearest to a camera above.
    EXPECT_FLOAT_EQ(list.instances()[0].model[3].y, 5.f);
    EXPECT_FLOAT_EQ(list.instances()[2].model[3].y, 0.f);
}

// A crowd of robbers, each with its own copy of the body material (own colour, outline
// width, render queue), costs one draw per mesh, material and queue.
TEST_F(RenderTest, PrivateCopiesShareInstancedBatchesByMeshMaterialAndQueue) {
    Camera& cam = TopDownCamera(true);
    cam.orthographicSize = 40.f;
    Material& body = MakeMaterial("Lit");
    Material& outline = MakeMaterial("Outline");
    outline.SetFloat("_OutlineWidth", 0.05f);
    std::vector<MeshRenderer*> robbers;
    for (int i = 0; i < 100; ++i) {
        MeshRenderer& r = MakeMesh(
            "Capsule", {static_cast<float>(i % 10) * 2.f - 9.f, 1, static_cast<float>(i / 10) * 2.f - 9.f},
            {&body, &outline});
        r.material()->color = Color{static_cast<float>(i) / 100.f, 0.5f, 0.2f, 1.f};
        r.materialAt(1)->SetFloat("_OutlineWidth", 0.01f * static_cast<float>(i % 5));
        robbers.push_back(&r);
    }
    // Ten selected robbers drawn above an overlay: their own queue.
    for (int i = 0; i < 10; ++i) {
        robbers[static_cast<size_t>(i)]->material()->renderQueue = 3010;
        robbers[static_cast<size_t>(i)]->materialAt(1)->renderQueue = 3010;
    }
    const DrawList list = Build(cam);
    ASSERT_EQ(list.items().size(), 200u);
    // body 2000, outline 2000, body 3010, outline 3010
    ASSERT_EQ(list.batches().size(), 4u);
    size_t total = 0;
    for (const DrawBatch& b : list.batches()) total += b.count;
    EXPECT_EQ(total, 200u);
    // The colours and widths travel with the instances.
    std::set<float> reds, widths;
    for (size_t i = 0; i < list.items().size(); ++i) {
        if (list.items()[i].shader->name == "Lit") reds.insert(list.instances()[i].color.x);
        if (list.items()[i].shader->name == "Outline") widths.insert(list.instances()[i].params.x);
    }
    EXPECT_EQ(reds.size(), 100u);
    EXPECT_EQ(widths.size(), 5u);
}

TEST_F(RenderTest, WhatSplitsABatch) {
    Camera& cam = TopDownCamera();
    Material& base = MakeMaterial("Lit");
    struct Case {
        const char* name;
        std::function<void(MeshRenderer&)> change;
        size_t batches;
    };
    const std::vector<Case> cases = {
        {"colour only",
         [](MeshRenderer& r) {
             r.material()->SetColor("_Color", Color{1, 0, 0, 1});
         },
         1},
        {"outline width only", [](MeshRenderer& r) { r.material()->SetFloat("_OutlineWidth", 0.2f); }, 1},
        {"another tint",
         [](MeshRenderer& r) {
             r.material()->SetColor("_Tint", Color{1, 0, 0, 1});
         },
         2},
        {"another texture", [](MeshRenderer& r) { r.material()->mainTexture = "Checker"; }, 2},
        {"another shader", [](MeshRenderer& r) { r.material()->shader = "Unlit"; }, 2},
        {"another queue", [](MeshRenderer& r) { r.material()->renderQueue = 2001; }, 2},
        {"another mesh", [](MeshRenderer& r) { r.GetComponent<MeshFilter>()->SetPrimitive("Sphere"); }, 2},
    };
    for (const Case& c : cases) {
        scene->Clear();
        Camera& view = TopDownCamera();
        MakeMesh("Box", {-1, 0, 0}, {&base});
        c.change(MakeMesh("Box", {1, 0, 0}, {&base}));
        EXPECT_EQ(Build(view).batches().size(), c.batches) << c.name;
    }
    (void)cam;
}

TEST_F(RenderTest, MaterialReturnsAPrivateCopyMadeOnce) {
    Material& shared = MakeMaterial("Lit", 2000, Color{0, 0, 1, 1});
    MeshRenderer& a = MakeMesh("Capsule", {0, 0, 0}, {&shared});
    MeshRenderer& b = MakeMesh("Capsule", {1, 0, 0}, {&shared});
    EXPECT_FALSE(a.hasPrivateMaterial(0));
    Material* own = a.material();
    ASSERT_NE(own, &shared);
    EXPECT_EQ(a.material(), own);  // made once
    own->color = Color{1, 0, 0, 1};
    own->renderQueue = 3010;
    EXPECT_EQ(shared.color, (Color{0, 0, 1, 1}));
    EXPECT_EQ(shared.renderQueue, 2000);
    EXPECT_EQ(a.sharedMaterial(), &shared);
    EXPECT_EQ(a.drawnMaterial(0), own);
    EXPECT_EQ(b.drawnMaterial(0), &shared);
    // A shared material put back replaces the private copy.
    Material& other = MakeMaterial("Unlit");
    a.SetSharedMaterial(&other);
    EXPECT_EQ(a.drawnMaterial(0), &other);
    EXPECT_FALSE(a.hasPrivateMaterial(0));
    EXPECT_EQ(a.material()->shader, "Unlit");  // a new copy, of the new shared material
    EXPECT_EQ(a.materialAt(5), nullptr);       // no such slot
}

TEST_F(RenderTest, ExtraMaterialsDrawTheLastSubMeshAgain) {
    Camera& cam = TopDownCamera();
    MakeMesh("Capsule", {0, 0, 0}, {&MakeMaterial("Lit"), &MakeMaterial("Outline")});
    const DrawList list = Build(cam);
    ASSERT_EQ(list.items().size(), 2u);
    EXPECT_EQ(list.items()[0].mesh, list.items()[1].mesh);
    EXPECT_EQ(list.items()[1].subMesh, 0);
}

TEST_F(RenderTest, CollectsOnlyActiveVisibleRenderersOnDrawnLayers) {
    Camera& cam = TopDownCamera();
    Material& m = MakeMaterial("Lit");
    MakeMesh("Box", {0, 0, 0}, {&m});
    MakeMesh("Box", {0, 0, 0}, {&m}).gameObject().SetActive(false);
    MakeMesh("Box", {0, 0, 0}, {&m}).SetEnabled(false);
    MakeMesh("Box", {0, 40, 0}, {&m});   // behind the camera
    MakeMesh("Box", {500, 0, 0}, {&m});  // far off to the side
    MakeMesh("Box", {0, 0, 0}, {&m}).gameObject().SetLayer(5);
    EXPECT_EQ(Build(cam).items().size(), 2u);
    cam.cullingMask = LayerMask::Of(5);
    EXPECT_EQ(Build(cam).items().size(), 1u);
}

TEST_F(RenderTest, DestroyedRenderersLeaveTheRenderer) {
    Camera& cam = TopDownCamera();
    Material& m = MakeMaterial("Lit");
    MeshRenderer& r = MakeMesh("Box", {0, 0, 0}, {&m});
    MakeMesh("Box", {1, 0, 0}, {&m});
    scene->Destroy(&r.gameObject());
    scene->Step(1.f / 60.f);
    EXPECT_EQ(renderer().renderers().size(), 1u);
    EXPECT_EQ(Build(cam).items().size(), 1u);
}

TEST_F(RenderTest, ShadowBlobsOfACrowdAreOneBatchOnTheGround) {
    Camera& cam = TopDownCamera();
    for (int i = 0; i < 50; ++i) {
        GameObject& g = scene->CreateGameObject("Robber");
        g.transform().SetPosition({static_cast<float>(i % 10) - 5.f, 1.f, static_cast<float>(i / 10) - 2.f});
        g.AddComponent<ShadowBlob>()->opacity = 0.2f + 0.01f * static_cast<float>(i);
    }
    const DrawList list = Build(cam);
    ASSERT_EQ(list.batches().size(), 1u);
    EXPECT_EQ(list.batches()[0].count, 50u);
    EXPECT_NEAR(list.instances()[0].model[3].y, 0.01f, 1e-6f);  // on the floor, not at the object
}

TEST_F(RenderTest, CustomItemsSortWithMaterialsByQueue) {
    Camera& cam = TopDownCamera();
    Material& m = MakeMaterial("Transparent", 3010, Tag(1));
    MakeMesh("Box", {0, 0, 0}, {&m});
    struct Hook : RenderHook {
        void CollectCameraPass(const CameraView&, DrawList& out) override {
            out.AddCustom(3005, 0.f, [](const CameraView&) {});
            out.AddCustom(3012, 0.f, [](const CameraView&) {});
        }
    };
    auto hook = std::make_shared<Hook>();
    renderer().AddHook(hook);
    const DrawList list = Build(cam);
    ASSERT_EQ(list.items().size(), 3u);
    EXPECT_EQ(list.items()[0].queue, 3005);
    EXPECT_EQ(list.items()[1].queue, 3010);
    EXPECT_EQ(list.items()[2].queue, 3012);
    EXPECT_EQ(list.batches().size(), 3u);
    // Removed, or simply destroyed without being removed, a hook adds nothing more.
    renderer().RemoveHook(hook.get());
    EXPECT_EQ(Build(cam).items().size(), 1u);
    renderer().AddHook(hook);
    hook.reset();
    EXPECT_EQ(Build(cam).items().size(), 1u);
}

TEST(MaterialTest, BatchSignatureIgnoresOnlyInstancedProperties) {
    Material a, b;
    a.color = Color{1, 0, 0, 1};
    a.SetFloat("_OutlineWidth", 0.3f);
    EXPECT_EQ(a.batchSignature(), b.batchSignature());
    b.floats["_ScrollSpeed"] = 2.f;  // written directly, not through SetFloat
    EXPECT_NE(a.batchSignature(), b.batchSignature());
    Material c;
    c.SetVector("_MainTex_ST", Vec4{2, 2, 0, 0});
    EXPECT_NE(c.batchSignature(), Material{}.batchSignature());
}

TEST(MaterialTest, CheckNamesUnknownShadersAndTextures) {
    Material m;
    m.SetName("Broken");
    m.shader = "Shiny";
    m.mainTexture = "NoSuchTexture";
    std::vector<std::string> problems;
    CheckMaterial(m, problems);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("material \"Broken\": shader: unknown shader \"Shiny\""), std::string::npos)
        << problems[0];
    EXPECT_NE(problems[1].find("no texture named \"NoSuchTexture\""), std::string::npos) << problems[1];
}

}  // namespace
}  // namespace rendertest
