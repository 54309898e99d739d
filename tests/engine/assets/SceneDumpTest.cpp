// The --dump snapshot: every object's path, active flag and world position, and each
// component's fields and run-time state.
#include <unistd.h>
#include <fstream>
#include "AssetsFixture.h"
#include "TestTypes.h"
#include "engine/assets/SceneDump.h"

namespace assettest {
namespace {

using engine::json;

class SceneDumpTest : public AssetsTest {
protected:
    // Root (1,0,0) { Child (0,2,0), inactive, with a Gadget } and a second root "Other".
    void Build() {
        // The three creations fix the order the test below relies on: Root, then its child, then
        // the second root.
        engine::GameObject& r = scene->CreateGameObject("Root");
        r.transform().SetPosition({1, 0, 0});
        r.SetTag("Player");
        engine::GameObject& c = scene->CreateGameObject("Child", &r);
        c.transform().SetLocalPosition({0, 2, 0});
        auto* g = c.AddComponent<Gadget>();
        g->power = 3;
        g->fired = 2;
        g->target = engine::Ref<engine::GameObject>(&r);
        // The call names its method by string, and "Fire" is the operation name Gadget registers
        // in TestTypes.cpp.
        g->onFire.AddCall(*g, "Fire");
        // The component is disabled apart from its object, so the dump has two separate flags to
        // report.
        g->SetEnabled(false);
        c.SetActive(false);
        scene->CreateGameObject("Other");
    }
};

TEST_F(SceneDumpTest, EveryObjectWithPathActiveFlagWorldPositionAndFields) {
    Build();
    const json d = engine::DumpScene(*scene);
    const json& objects = d.at("objects");
    // ASSERT stops the test on a wrong count, since the indexes below need all three entries.
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0].at("path"), "Root");
    EXPECT_EQ(objects[0].at("active"), true);
    EXPECT_EQ(objects[0].at("tag"), "Player");
    EXPECT_EQ(objects[0].at("position"), json::array({1.0, 0.0, 0.0}));
    // An object without components leaves the key out instead of holding an empty array.
    EXPECT_FALSE(objects[0].contains("components"));

    const json& child = objects[1];
    EXPECT_EQ(child.at("path"), "Root/Child");
    EXPECT_EQ(child.at("active"), false);
    EXPECT_EQ(child.at("activeSelf"), false);
    // World position, not local: the parent's (1,0,0) plus the local (0,2,0).
    EXPECT_EQ(child.at("position"), json::array({1.0, 2.0, 0.0}));
    const json& gadget = child.at("components").at(0);
    EXPECT_EQ(gadget.at("type"), "Gadget");
    EXPECT_EQ(gadget.at("enabled"), false);
    EXPECT_EQ(gadget.at("power"), 3);
    // Build() leaves the mode alone, so this is the default, written as its registered name and
    // not as a number.
    EXPECT_EQ(gadget.at("mode"), "Idle");
    EXPECT_EQ(gadget.at("fired"), 2);  // run-time state too
    EXPECT_EQ(gadget.at("target"), "Root");
    EXPECT_EQ(gadget.at("onFire"), json::parse(R"([{"target": "Root/Child:Gadget", "call": "Fire"}])"));
    // An unset asset pointer is still listed, as null; at() would throw if the key were absent.
    EXPECT_EQ(gadget.at("settings"), nullptr);

    EXPECT_EQ(objects[2].at("path"), "Other");
}

TEST_F(SceneDumpTest, WrittenFileHoldsTheSnapshotAndTheExtras) {
    Build();
    const std::string path = (root / "dump.json").string();
    ASSERT_TRUE(engine::WriteDump(*scene, path, {{"frames", 12}}));
    std::ifstream in(path);
    const json d = json::parse(in);
    EXPECT_EQ(d.at("frames"), 12);
    // Nothing steps the scene after the write, so a fresh dump must equal the one in the file.
    EXPECT_EQ(d.at("objects"), engine::DumpScene(*scene).at("objects"));
    // Missing directories are not created; the failure comes back as false.
    EXPECT_FALSE(engine::WriteDump(*scene, (root / "no/such/dir/dump.json").string()));
}

}  // namespace
}  // namespace assettest
