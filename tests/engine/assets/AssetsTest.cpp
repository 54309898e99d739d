// Loading data assets and templates from JSON, references by path remapped into copies, the
// "template" + "set" form, and scenes read from files.
#include <unistd.h>
#include "AssetsFixture.h"
#include "TestTypes.h"

namespace assettest {
namespace {

using engine::GameObject;
using engine::json;

// The tree most tests here load, so a changed value shifts expectations in several of them. Paths
// start at the tree's own root: "." is Door, "Leaf/Hinge" is a grandchild, and "Leaf:Gadget" is
// the Gadget on Leaf rather than the object. The root Gadget leaves out "delay", which lets the
// override test tell the default 0.5 from a set 1.5. The empty second entry of "spawns" stands for
// a record made wholly of defaults.
const json kDoor = R"({
    "name": "Door", "tag": "Door", "layer": 3, "position": [0, 0, 2], "rotation": [0, 90, 0], "scale": 2,
    "components": [{"type": "Gadget", "target": "Leaf", "peer": "Leaf:Gadget", "points": [".", "Leaf/Hinge"],
                    "onFire": [{"target": "Leaf:Gadget", "call": "Fire"},
                               {"target": "Leaf:Gadget", "call": "Charge", "arg": 3},
                               {"target": "Leaf/Hinge", "call": "SetActive", "arg": false}]}],
    "children": [
        {"name": "Leaf", "position": [1, 0, 0], "scale": [1, 2, 3],
         "components": [{"type": "Gadget", "power": 2, "mode": "Armed", "armed": true, "delay": 0.25,
                         "offset": [1, 2, 3], "spawns": [{"point": [1, 0, 1], "count": 4}, {}]}],
         "children": [{"name": "Hinge"}]},
        {"name": "Spare", "active": false, "components": [{"type": "Gadget", "enabled": false}]}
    ]
})"_json;

// Easy has to be added before Hard: AddAssetJson resolves "@Easy" during the call, and a name not
// known by then is listed as a problem.
TEST_F(AssetsTest, DataAssetsFromJsonWithDefaultsAndReferences) {
    // The cast yields null both for a failed load and for an asset of another type, so the one
    // assertion after it covers both.
    auto* easy = dynamic_cast<TestSettings*>(assets().AddAssetJson(
        R"({"type": "TestSettings", "name": "Easy", "count": 3, "title": "easy"})"_json));
    ASSERT_NE(easy, nullptr);
    assets().AddAssetJson(
        R"({"type": "TestSettings", "name": "Hard", "speed": 4.5, "fallback": "@Easy"})"_json);
    EXPECT_TRUE(assets().problems().empty());
    auto* hard = assets().Get<TestSettings>("Hard");
    ASSERT_NE(hard, nullptr);
    EXPECT_EQ(easy->count, 3);
    EXPECT_EQ(easy->speed, 2.f);  // default kept
    EXPECT_EQ(easy->title, "easy");
    EXPECT_EQ(hard->speed, 4.5f);
    // Compares addresses: the reference must lead to the registered asset itself, not to an equal
    // copy.
    EXPECT_EQ(hard->fallback, easy);
    EXPECT_EQ(hard->name(), "Hard");
    EXPECT_EQ(hard->enabledCalls, 1);
    // An unknown name is answered with null, and the failed lookup leaves no entry behind: All
    // still finds two.
    EXPECT_EQ(assets().Get<TestSettings>("Nope"), nullptr);
    EXPECT_EQ(assets().All<TestSettings>().size(), 2u);
}

// A data asset may be written where it is referenced: it is made with the reference's type,
// enabled once, and found by its name like any other.
TEST_F(AssetsTest, DataAssetWrittenInPlaceOfItsReference) {
    // The inner object gives no "type"; TestSettings comes from the declared type of the
    // "fallback" field.
    auto* hard = dynamic_cast<TestSettings*>(assets().AddAssetJson(
        R"({"type": "TestSettings", "name": "Hard", "fallback": {"name": "Easy", "count": 3}})"_json));
    ASSERT_NE(hard, nullptr);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(assets().problems().empty()) << assets().problems().front();
    auto* easy = assets().Get<TestSettings>("Easy");
    ASSERT_NE(easy, nullptr);
    EXPECT_EQ(hard->fallback, easy);
    EXPECT_EQ(easy->count, 3);
    EXPECT_EQ(easy->speed, 2.f);  // default kept
    EXPECT_EQ(easy->enabledCalls, 1);
}

// Checks the prototype itself, before any copy is made: header values, component fields, and
// references that point inside the prototype's own tree.
TEST_F(AssetsTest, TemplateFromJsonHoldsTheAuthoredTree) {
    assets().AddAssetJson(R"({"type": "TestSettings", "name": "Easy"})"_json);
    // Works on a copy because kDoor is shared. Other tests load it without an asset named Easy,
    // where "@Easy" would dangle and the template would fail to load.
    json door = kDoor;
    door["children"][0]["components"][0]["settings"] = "@Easy";
    const GameObject* proto = assets().AddTemplateJson("door", door);
    ASSERT_NE(proto, nullptr) << (assets().problems().empty() ? "" : assets().problems()[0]);
    EXPECT_EQ(assets().Template("door"), proto);
    EXPECT_TRUE(proto->isPrototype());
    EXPECT_EQ(proto->name(), "Door");
    EXPECT_EQ(proto->tag(), "Door");
    EXPECT_EQ(proto->layer(), 3);
    // A single number for "scale" applies to all three axes, so 2 becomes (2, 2, 2); Leaf uses the
    // list form instead.
    EXPECT_EQ(proto->transform().localScale(), engine::Vec3(2.f));
    // Compared by angle with a tolerance, since a rotation built from Euler angles carries
    // rounding error.
    EXPECT_LT(engine::math::Angle(proto->transform().localRotation(), engine::math::Euler(0, 90, 0)), 1e-2f);
    const GameObject* leaf = proto->Find("Leaf");
    ASSERT_NE(leaf, nullptr);
    const auto* g = leaf->GetComponent<Gadget>();
    EXPECT_EQ(g->power, 2);
    EXPECT_EQ(g->mode, GadgetMode::Armed);
    EXPECT_TRUE(g->armed);
    EXPECT_EQ(g->delay, 0.25f);
    EXPECT_EQ(g->offset, engine::Vec3(1, 2, 3));
    ASSERT_EQ(g->spawns.size(), 2u);
    EXPECT_EQ(g->spawns[0].count, 4);
    // The empty record {} still makes an element, with the default count of 1.
    EXPECT_EQ(g->spawns[1].count, 1);
    EXPECT_EQ(g->settings, assets().Get<TestSettings>("Easy"));
    EXPECT_FALSE(g->awake);  // prototypes never wake
    EXPECT_FALSE(proto->Find("Spare")->activeSelf());
    EXPECT_FALSE(proto->Find("Spare")->GetComponent<Gadget>()->enabled());
    const auto* root = proto->GetComponent<Gadget>();
    EXPECT_EQ(root->target.get(), leaf);
    EXPECT_EQ(root->peer.get(), g);
    ASSERT_EQ(root->points.size(), 2u);
    EXPECT_EQ(root->points[0].get(), proto);
    EXPECT_EQ(root->points[1].get(), proto->Find("Leaf/Hinge"));
}

// Makes two copies of one template, so a reference left pointing at the template or at the sibling
// copy shows up as a wrong pointer or a wrong counter.
TEST_F(AssetsTest, InstancesOfATemplateGetReferencesIntoThemselves) {
    const GameObject* proto = assets().AddTemplateJson("door", kDoor);
    ASSERT_NE(proto, nullptr);
    GameObject* a = scene->Instantiate(*proto);
    GameObject* b = scene->Instantiate(*proto);
    for (GameObject* copy : {a, b}) {
        auto* root = copy->GetComponent<Gadget>();
        GameObject* leaf = copy->Find("Leaf");
        EXPECT_EQ(root->target.get(), leaf);
        EXPECT_EQ(root->peer.get(), leaf->GetComponent<Gadget>());
        EXPECT_EQ(root->points[0].get(), copy);
        EXPECT_TRUE(root->awake);
        EXPECT_FALSE(copy->Find("Spare")->GetComponent<Gadget>()->awake);  // inactive: not yet
        // One Invoke runs the three authored calls: Fire takes Leaf's fired from 0 to 1, Charge
        // passes 3, and SetActive(false) switches Hinge off. If b's calls went to a's objects, b's
        // Leaf would still show 0 here.
        root->onFire.Invoke();
        EXPECT_EQ(leaf->GetComponent<Gadget>()->fired, 1);
        EXPECT_EQ(leaf->GetComponent<Gadget>()->charge, 3);
        EXPECT_FALSE(copy->Find("Leaf/Hinge")->activeSelf());
    }
    // Calls went to each copy's own objects, never to the template's.
    EXPECT_EQ(proto->Find("Leaf")->GetComponent<Gadget>()->fired, 0);
    EXPECT_TRUE(proto->Find("Leaf/Hinge")->activeSelf());
}

// Keys under "set" are read relative to the copied template, so "Leaf:Gadget" is this copy's Leaf
// and a bare "Gadget" is the one on the copied root. Values that are references follow the other
// rule and start at the root of the file being loaded.
TEST_F(AssetsTest, TemplateAndSetCopiesAnotherTemplateWithOverrides) {
    ASSERT_NE(assets().AddTemplateJson("door", kDoor), nullptr);
    const GameObject* room = assets().AddTemplateJson("room", R"({
        "name": "Room",
        "components": [{"type": "Gadget", "target": "Door1/Leaf", "peer": "Door2/Leaf:Gadget", "prefab": "door"}],
        "children": [
            {"template": "door", "name": "Door1", "position": [5, 0, 0],
             "set": {"Leaf:Gadget": {"power": 4, "target": "Door2"}, "Gadget": {"delay": 1.5}}},
            {"template": "door", "name": "Door2"},
            {"template": "door"}
        ]
    })"_json);
    ASSERT_NE(room, nullptr) << (assets().problems().empty() ? "" : assets().problems()[0]);
    GameObject* copy = scene->Instantiate(*room);
    GameObject* door1 = copy->Find("Door1");
    GameObject* door2 = copy->Find("Door2");
    ASSERT_NE(door1, nullptr);
    ASSERT_NE(door2, nullptr);
    EXPECT_NE(copy->Find("Door"), nullptr);  // unnamed copies keep the template's name
    // Position replaced, other header values kept from the template.
    EXPECT_EQ(door1->transform().localPosition(), engine::Vec3(5, 0, 0));
    // Door2 gives no position, so it keeps the template's z of 2.
    EXPECT_EQ(door2->transform().localPosition(), engine::Vec3(0, 0, 2));
    EXPECT_EQ(door1->tag(), "Door");
    // Overrides reach only the copy they are written on.
    EXPECT_EQ(door1->Find("Leaf")->GetComponent<Gadget>()->power, 4);
    EXPECT_EQ(door2->Find("Leaf")->GetComponent<Gadget>()->power, 2);
    EXPECT_EQ(door1->GetComponent<Gadget>()->delay, 1.5f);
    // Neither the template nor Door2 sets "delay", so this is the type's default; Door1's 1.5 must
    // not have leaked into it.
    EXPECT_EQ(door2->GetComponent<Gadget>()->delay, 0.5f);
    // Paths in an override are read from the file's root.
    EXPECT_EQ(door1->Find("Leaf")->GetComponent<Gadget>()->target.get(), door2);
    // The copied template's own references point into that copy.
    EXPECT_EQ(door1->GetComponent<Gadget>()->target.get(), door1->Find("Leaf"));
    EXPECT_EQ(door2->GetComponent<Gadget>()->peer.get(), door2->Find("Leaf")->GetComponent<Gadget>());
    door2->GetComponent<Gadget>()->onFire.Invoke();
    EXPECT_EQ(door2->Find("Leaf")->GetComponent<Gadget>()->fired, 1);
    EXPECT_EQ(door1->Find("Leaf")->GetComponent<Gadget>()->fired, 0);
    // References from the outer file into the copies.
    auto* rootGadget = copy->GetComponent<Gadget>();
    EXPECT_EQ(rootGadget->target.get(), door1->Find("Leaf"));
    EXPECT_EQ(rootGadget->peer.get(), door2->Find("Leaf")->GetComponent<Gadget>());
    // A template field refers to the registered prototype itself and also keeps the name it was
    // written with; no copy is made for it.
    EXPECT_EQ(rootGadget->prefab.prototype, assets().Template("door"));
    EXPECT_EQ(rootGadget->prefab.name, "door");
}

// A template goes by its file name without folder or extension: "lamp" is found in templates/props
// and "level_01" in levels.
TEST_F(AssetsTest, TemplatesAndDataAssetsLoadFromTheirFolders) {
    // Assets may reference each other in any file order.
    Write("data/a.json", R"({"type": "TestSettings", "name": "Normal", "fallback": "@Zed"})");
    Write("data/sub/z.json", R"({"type": "TestSettings", "name": "Zed", "count": 7})");
    Write("templates/props/lamp.json",
          R"({"name": "Lamp", "components": [{"type": "Gadget", "settings": "@Zed"}]})");
    Write("levels/level_01.json",
          R"({"name": "Level", "children": [{"template": "lamp", "name": "Lamp1"}]})");
    ASSERT_TRUE(assets().LoadDataAssets());
    EXPECT_EQ(assets().Get<TestSettings>("Normal")->fallback, assets().Get<TestSettings>("Zed"));
    // No call loads templates beforehand. Asking for the level by name is enough, and it brings in
    // the lamp it is built from.
    const GameObject* level = assets().Template("level_01");
    ASSERT_NE(level, nullptr);
    // Follows the whole chain: level_01 copies lamp as Lamp1, whose settings "@Zed" lead to the
    // asset with count 7.
    EXPECT_EQ(level->Find("Lamp1")->GetComponent<Gadget>()->settings->count, 7);
    EXPECT_EQ(assets().Template("no_such_template"), nullptr);
    // Still empty after the lookup of an unknown name just above: a failed query from code is not
    // a problem of the authored files.
    EXPECT_TRUE(assets().CheckAll().empty());
}

// Manager comes first in the file yet refers to a lamp under World, the second root, so references
// must be resolved after every root has been built. Paths in a scene file begin with the name of a
// root, as no single object encloses them.
TEST_F(AssetsTest, SceneFileBuildsItsRootsIntoTheScene) {
    Write("templates/lamp.json", R"({"name": "Lamp", "components": [{"type": "Gadget"}]})");
    Write("scenes/main.json", R"({"objects": [
        {"name": "Manager", "components": [{"type": "Gadget", "target": "World/Lamp1",
                                            "onFire": [{"target": "World/Lamp1:Gadget", "call": "Fire"}]}]},
        {"name": "World", "children": [{"template": "lamp", "name": "Lamp1"}]}
    ]})");
    ASSERT_TRUE(assets().LoadScene(*scene, "main"));
    ASSERT_EQ(scene->roots().size(), 2u);
    EXPECT_EQ(scene->roots()[0]->name(), "Manager");
    EXPECT_EQ(scene->roots()[1]->name(), "World");
    GameObject* lamp = scene->Find("World/Lamp1");
    ASSERT_NE(lamp, nullptr);
    auto* manager = scene->Find("Manager")->GetComponent<Gadget>();
    EXPECT_TRUE(manager->awake);
    // Awake sees the objects where they stay: roots of the scene, found by their paths.
    EXPECT_EQ(manager->pathInAwake, "Manager");
    EXPECT_TRUE(manager->foundInAwake);
    EXPECT_EQ(lamp->GetComponent<Gadget>()->pathInAwake, "World/Lamp1");
    EXPECT_TRUE(lamp->GetComponent<Gadget>()->foundInAwake);
    EXPECT_EQ(manager->target.get(), lamp);
    manager->onFire.Invoke();
    EXPECT_EQ(lamp->GetComponent<Gadget>()->fired, 1);
    // A scene without a file is reported through the return value.
    EXPECT_FALSE(assets().LoadScene(*scene, "missing"));
}

}  // namespace
}  // namespace assettest
