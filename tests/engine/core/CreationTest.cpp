// Instantiate: parent first, every Awake of the copy, then OnEnable, all before it returns;
// deep copies remap references into the copy.
#include "SceneFixture.h"

namespace coretest {
namespace {

using Lines = std::vector<std::string>;

class CreationTest : public SceneTest {
protected:
    // Root[R1, R2] { B[B1] { C[C1] }, D[D1] }
    std::unique_ptr<GameObject> Tree() {
        // Each label is its object's letter and a number, so the order of the log reads as the
        // order of the tree: R1, R2, B1, C1, D1. AddChild takes over the child and returns a
        // reference, and the caller owns the whole template through the returned pointer.
        auto root = Proto("Root", {"R1", "R2"});
        GameObject& b = AddChild(*root, Proto("B", {"B1"}));
        AddChild(b, Proto("C", {"C1"}));
        AddChild(*root, Proto("D", {"D1"}));
        return root;
    }
};

TEST_F(CreationTest, AwakeOfTheWholeCopyInHierarchyOrderThenOnEnableBeforeReturn) {
    auto proto = Tree();
    GameObject& holder = scene->CreateGameObject("Holder");
    GameObject* copy = scene->Instantiate(*proto, &holder);
    ASSERT_NE(copy, nullptr);
    // No frame has run, so all of these calls come from inside Instantiate. They form two full
    // passes: no OnEnable comes before the last Awake, so an OnEnable can rely on the whole copy
    // being awake.
    EXPECT_EQ(Log(), (Lines{"R1.Awake", "R2.Awake", "B1.Awake", "C1.Awake", "D1.Awake", "R1.OnEnable",
                            "R2.OnEnable", "B1.OnEnable", "C1.OnEnable", "D1.OnEnable"}));
    // The prototype itself never receives callbacks and stays outside the scene.
    EXPECT_TRUE(proto->isPrototype());
    // The template's component is a different object from the one whose Awake was logged above.
    EXPECT_FALSE(proto->GetComponent<Recorder>()->awoken());
}

TEST_F(CreationTest, ParentAndPoseAreInPlaceWhenAwakeRuns) {
    auto proto = Tree();
    proto->transform().SetLocalPosition({0, 1, 0});
    GameObject& holder = scene->CreateGameObject("Holder");
    holder.transform().SetPosition({5, 0, 0});
    std::string parentName;
    Vec3 worldInAwake{0.f};
    Scene* sceneInAwake = nullptr;
    // Hooks are keyed by label and callback. C1 sits deepest in the first branch, so two steps up,
    // from C through B, lead to the root of the copy.
    Hooks()["C1.Awake"] = [&](Recorder& r) {
        GameObject* root = r.gameObject().parent()->parent();
        parentName = root->parent() ? root->parent()->name() : "";
        worldInAwake = root->transform().position();
        sceneInAwake = r.scene();
    };
    scene->Instantiate(*proto, &holder);
    EXPECT_EQ(parentName, "Holder");
    // The holder's (5,0,0) plus the template's local (0,1,0), so the parent was already attached
    // when Awake ran.
    EXPECT_EQ(worldInAwake, Vec3(5, 1, 0));
    EXPECT_EQ(sceneInAwake, scene.get());
}

TEST_F(CreationTest, PositionAndRotationGivenToInstantiateAreSetBeforeAwake) {
    auto proto = Proto("Root", {"R1"});
    Vec3 seen{0.f};
    Hooks()["R1.Awake"] = [&](Recorder& r) { seen = r.transform().position(); };
    GameObject* copy = scene->Instantiate(*proto, Vec3{1, 2, 3}, math::Euler(0, 90, 0));
    EXPECT_EQ(seen, Vec3(1, 2, 3));
    // A quarter turn about y brings forward onto +x; the small tolerance covers rounding in the
    // rotation.
    EXPECT_NEAR(copy->transform().forward().x, 1.f, 1e-6f);
}

// A component that deactivates an object in Awake does not stop the rest of the pass from
// getting Awake; OnEnable then follows only for what is still active.
struct SelfDeactivationCase {
    const char* deactivator;  // label whose Awake deactivates its own object
    Lines enabled;            // OnEnable calls that follow the Awake pass
};

class SelfDeactivationTest : public CreationTest,
                             public ::testing::WithParamInterface<SelfDeactivationCase> {};

TEST_P(SelfDeactivationTest, RestOfThePassStillGetsAwake) {
    const auto& c = GetParam();
    // The hook switches off its own object in the middle of the Awake pass.
    Hooks()[std::string(c.deactivator) + ".Awake"] = [](Recorder& r) { r.gameObject().SetActive(false); };
    auto proto = Tree();
    scene->Instantiate(*proto);
    // The Awake part is the same in each case; only the OnEnable calls after it differ.
    Lines expected{"R1.Awake", "R2.Awake", "B1.Awake", "C1.Awake", "D1.Awake"};
    expected.insert(expected.end(), c.enabled.begin(), c.enabled.end());
    EXPECT_EQ(Log(), expected);
}

// An inactive object takes its subtree with it. R1 turns off the root, so nobody is enabled; B1
// also silences C1 below it; C1 and D1 are leaves and silence only themselves.
INSTANTIATE_TEST_SUITE_P(
    Deactivators, SelfDeactivationTest,
    ::testing::Values(
        SelfDeactivationCase{"R1", {}},
        SelfDeactivationCase{"B1", {"R1.OnEnable", "R2.OnEnable", "D1.OnEnable"}},
        SelfDeactivationCase{"C1", {"R1.OnEnable", "R2.OnEnable", "B1.OnEnable", "D1.OnEnable"}},
        SelfDeactivationCase{"D1", {"R1.OnEnable", "R2.OnEnable", "B1.OnEnable", "C1.OnEnable"}}),
    [](const auto& info) { return std::string(info.param.deactivator); });

TEST_F(CreationTest, ObjectDeactivatedInAwakeGetsOnlyOnEnableWhenReactivated) {
    Hooks()["B1.Awake"] = [](Recorder& r) { r.gameObject().SetActive(false); };
    auto proto = Tree();
    GameObject* copy = scene->Instantiate(*proto);
    // The hook has done its work and is removed before the reactivation.
    Hooks().clear();
    // Lets the active components have their Start now, so that the later frame shows only those
    // that were held back.
    Frame();
    Log().clear();
    copy->Find("B")->SetActive(true);
    // C1 is enabled as well, since it was off only through B.
    EXPECT_EQ(Log(), (Lines{"B1.OnEnable", "C1.OnEnable"}));
    Log().clear();
    Frame();
    // Start was held back while the branch was off and comes in its first active frame, without a
    // second Awake.
    EXPECT_EQ(Only("Start"), (Lines{"B1.Start", "C1.Start"}));
    EXPECT_TRUE(Only("Awake").empty());
}

TEST_F(CreationTest, ObjectsInactiveInTheTemplateGetAwakeWhenFirstActivated) {
    auto proto = Tree();
    // Switched off in the template, the branch gets no Awake at all, unlike one that is switched
    // off during the Awake pass.
    proto->Find("B")->SetActive(false);
    GameObject* copy = scene->Instantiate(*proto);
    EXPECT_EQ(Log(),
              (Lines{"R1.Awake", "R2.Awake", "D1.Awake", "R1.OnEnable", "R2.OnEnable", "D1.OnEnable"}));
    Frame();
    EXPECT_TRUE(Matching("B1.").empty());
    EXPECT_TRUE(Matching("C1.").empty());

    Log().clear();
    copy->Find("B")->SetActive(true);
    // The late branch goes through the same two passes as a new copy: each Awake first, then each
    // OnEnable.
    EXPECT_EQ(Log(), (Lines{"B1.Awake", "C1.Awake", "B1.OnEnable", "C1.OnEnable"}));
    Log().clear();
    Frame();
    // Start before the first Update, for late-woken components too.
    EXPECT_EQ(Matching("B1."), (Lines{"B1.Start", "B1.Update", "B1.LateUpdate"}));

    // Awake happens once in an object's life.
    Log().clear();
    copy->Find("B")->SetActive(false);
    copy->Find("B")->SetActive(true);
    EXPECT_EQ(Only("Awake").size(), 0u);
}

TEST_F(CreationTest, InactiveGrandchildWaitsForItsOwnActivation) {
    auto proto = Tree();
    proto->Find("B")->SetActive(false);
    // Find takes a path below the object, with a slash between levels.
    proto->Find("B/C")->SetActive(false);
    GameObject* copy = scene->Instantiate(*proto);
    Log().clear();
    copy->Find("B")->SetActive(true);
    // Activating B wakes only what is now active in the hierarchy; C is still off by its own flag
    // and waits.
    EXPECT_EQ(Log(), (Lines{"B1.Awake", "B1.OnEnable"}));
    Log().clear();
    copy->Find("B/C")->SetActive(true);
    EXPECT_EQ(Log(), (Lines{"C1.Awake", "C1.OnEnable"}));
}

TEST_F(CreationTest, DisabledComponentGetsAwakeButNoOnEnableStartOrUpdate) {
    auto proto = Proto("Root", {"R1", "R2"});
    // Changes the authored flag on the template without any callback reaching the log; the live
    // copy further down uses SetEnabled, which does call OnEnable.
    proto->components()[1]->SetEnabledRaw(false);
    GameObject* copy = scene->Instantiate(*proto);
    EXPECT_EQ(Log(), (Lines{"R1.Awake", "R2.Awake", "R1.OnEnable"}));
    Frames(2);
    // Awake depends on the object being active and not on the component being enabled, so it is
    // the only callback R2 gets.
    EXPECT_EQ(Matching("R2."), (Lines{"R2.Awake"}));
    Log().clear();
    copy->components()[1]->SetEnabled(true);
    Frame();
    // OnEnable comes at once from SetEnabled; the Start that was held back follows in the next
    // frame, ahead of the first Update.
    EXPECT_EQ(Matching("R2."), (Lines{"R2.OnEnable", "R2.Start", "R2.Update", "R2.LateUpdate"}));
}

TEST_F(CreationTest, CopyKeepsAuthoredHeaderTransformFlagsAndFields) {
    auto proto = Proto("Root", {"R1"});
    proto->SetTag("Player");
    proto->SetLayer(7);
    proto->transform().SetLocal({1, 2, 3}, math::Euler(0, 30, 0), Vec3{2.f});
    proto->components()[0]->SetEnabledRaw(false);
    GameObject& child = AddChild(*proto, Proto("Child", {"K1"}));
    child.SetActive(false);
    GameObject* copy = scene->Instantiate(*proto);
    EXPECT_EQ(copy->name(), "Root");
    EXPECT_EQ(copy->tag(), "Player");
    EXPECT_EQ(copy->layer(), 7);
    EXPECT_EQ(copy->transform().localPosition(), Vec3(1, 2, 3));
    EXPECT_EQ(copy->transform().localScale(), Vec3(2.f));
    // Rotations are compared by the angle between them, within a tolerance, and not component by
    // component.
    EXPECT_NEAR(math::Angle(copy->transform().localRotation(), math::Euler(0, 30, 0)), 0.f, 1e-3f);
    EXPECT_FALSE(copy->components()[0]->enabled());
    EXPECT_FALSE(copy->Find("Child")->activeSelf());
    EXPECT_EQ(copy->Find("Child")->GetComponent<Recorder>()->label, "K1");
    // Equal fields are not enough: the copy must have a component of its own.
    EXPECT_NE(copy->Find("Child")->GetComponent<Recorder>(), proto->Find("Child")->GetComponent<Recorder>());
}

// References inside the template point into each copy; references to the outside stay.
TEST_F(CreationTest, DeepCopyRemapsInsideReferencesAndKeepsOutsideOnes) {
    GameObject& outside = Make("Out");
    auto proto = Proto("Root", {"R"});
    GameObject& b = AddChild(*proto, Proto("B", {"B1"}));
    GameObject& c = AddChild(*proto, Proto("C", {}));
    auto* link = proto->AddComponent<Linker>();
    // The links cover an object, a component, the root itself and a list, because each kind has to
    // be remapped in its own right.
    link->target = Ref<GameObject>(&b);
    link->peer = Ref<Recorder>(b.GetComponent<Recorder>());
    link->self = Ref<GameObject>(proto.get());
    // Inside and outside targets share one list, so each element must be decided by itself.
    link->list = {Ref<GameObject>(&b), Ref<GameObject>(&c), Ref<GameObject>(&outside)};
    link->onPing.AddCall(*b.GetComponent<Recorder>(), "Ping");
    link->onPing.AddCall(*outside.GetComponent<Recorder>(), "Ping");
    // A call can carry a fixed argument, which Ping7 in the expected log shows was copied along
    // with the target.
    link->onPing.AddCall(*b.GetComponent<Recorder>(), "PingWith", 7);

    // Two copies from one template show that making the first leaves the template's own links
    // alone; otherwise the second would point into the first.
    GameObject* first = scene->Instantiate(*proto);
    GameObject* second = scene->Instantiate(*proto);
    // A copy of a live object remaps the same way.
    GameObject* third = scene->Instantiate(*first);
    int n = 0;
    for (GameObject* copy : {first, second, third}) {
        SCOPED_TRACE("copy " + std::to_string(n));
        auto* l = copy->GetComponent<Linker>();
        GameObject* cb = copy->Find("B");
        // Compared with this copy's own B, so a link left on the template or on another copy
        // fails.
        EXPECT_EQ(l->target.get(), cb);
        EXPECT_EQ(l->peer.get(), cb->GetComponent<Recorder>());
        EXPECT_EQ(l->self.get(), copy);
        ASSERT_EQ(l->list.size(), 3u);
        EXPECT_EQ(l->list[0].get(), cb);
        EXPECT_EQ(l->list[1].get(), copy->Find("C"));
        EXPECT_EQ(l->list[2].get(), &outside);
        // The copies start with the template's label, B1. A distinct one for each copy lets the
        // log prove whose component the event reached.
        cb->GetComponent<Recorder>()->label = "copy" + std::to_string(n++);
        Log().clear();
        l->onPing.Invoke();
        // The calls run in the order they were added, and the outside object keeps its place
        // between the two remapped ones.
        EXPECT_EQ(Log(), (Lines{cb->GetComponent<Recorder>()->label + ".Ping", "Out.Ping",
                                cb->GetComponent<Recorder>()->label + ".Ping7"}));
    }
    // The template still points at its own objects.
    EXPECT_EQ(link->target.get(), &b);
    EXPECT_EQ(link->list[2].get(), &outside);
}

TEST_F(CreationTest, InstantiateWithoutParentMakesARoot) {
    auto proto = Proto("Root", {"R1"});
    GameObject* copy = scene->Instantiate(*proto);
    EXPECT_EQ(copy->parent(), nullptr);
    // A copy made without a parent is registered with the scene as a root and can be found by
    // name.
    EXPECT_EQ(scene->Find("Root"), copy);
    EXPECT_EQ(copy->scene(), scene.get());
}

}  // namespace
}  // namespace coretest
