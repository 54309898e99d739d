// Finding by type sees only active objects (unless asked otherwise); paths find any object.
#include "SceneFixture.h"

namespace coretest {
namespace {

class FindTest : public SceneTest {};

TEST_F(FindTest, FindObjectOfTypeSeesOnlyActiveObjects) {
    GameObject& p = scene->CreateGameObject("P");
    GameObject& c = Make("C", &p);
    EXPECT_EQ(scene->FindObjectOfType<Recorder>(), c.GetComponent<Recorder>());

    c.SetActive(false);
    EXPECT_EQ(scene->FindObjectOfType<Recorder>(), nullptr);
    c.SetActive(true);
    p.SetActive(false);
    EXPECT_EQ(scene->FindObjectOfType<Recorder>(), nullptr);
    EXPECT_TRUE(scene->FindObjectsOfType<Recorder>().empty());
    EXPECT_EQ(scene->FindObjectsOfType<Recorder>(true).size(), 1u);
    // Base types find derived components.
    EXPECT_EQ(scene->FindObjectsOfType<Component>(true).size(), 1u);

    GameObject& d = Make("D");
    EXPECT_EQ(scene->FindObjectOfType<Recorder>(), d.GetComponent<Recorder>());
    p.SetActive(true);
    EXPECT_EQ(scene->FindObjectsOfType<Recorder>().size(), 2u);
}

// The search is remembered per type between frames: it must follow every component added,
// destroyed or freed since it was last asked, in creation order.
TEST_F(FindTest, FindObjectsOfTypeFollowsComponentsAddedAndDestroyed) {
    auto labels = [&] {
        std::vector<std::string> out;
        for (Recorder* r : scene->FindObjectsOfType<Recorder>()) out.push_back(r->label);
        return out;
    };
    GameObject& a = Make("A");
    GameObject& b = Make("B");
    EXPECT_EQ(labels(), (std::vector<std::string>{"A", "B"}));

    auto* extra = a.AddComponent<Recorder>();
    extra->label = "A2";
    GameObject& c = Make("C");
    EXPECT_EQ(labels(), (std::vector<std::string>{"A", "B", "A2", "C"}));
    EXPECT_EQ(scene->FindObjectsOfType<Linker>().size(), 0u);
    c.AddComponent<Linker>();
    EXPECT_EQ(scene->FindObjectsOfType<Linker>().size(), 1u);

    // A destroyed component is hidden at once, a destroyed object's until the end of the
    // frame; once freed, neither comes back.
    scene->Destroy(b.GetComponent<Recorder>());
    scene->Destroy(&c);
    EXPECT_EQ(labels(), (std::vector<std::string>{"A", "A2", "C"}));
    scene->Step(kDt);
    EXPECT_EQ(labels(), (std::vector<std::string>{"A", "A2"}));
    EXPECT_EQ(scene->FindObjectOfType<Linker>(), nullptr);
    Make("D");
    EXPECT_EQ(labels(), (std::vector<std::string>{"A", "A2", "D"}));
    EXPECT_EQ(scene->FindObjectOfType<Recorder>(), a.GetComponent<Recorder>());

    scene->Clear();
    EXPECT_TRUE(labels().empty());
}

TEST_F(FindTest, ComponentsInChildrenSkipInactiveObjectsUnlessAsked) {
    GameObject& root = scene->CreateGameObject("Root");
    GameObject& off = Make("Off", &root);
    GameObject& on = Make("On", &root);
    off.SetActive(false);
    EXPECT_EQ(root.GetComponentInChildren<Recorder>(), on.GetComponent<Recorder>());
    EXPECT_EQ(root.GetComponentInChildren<Recorder>(true), off.GetComponent<Recorder>());
    EXPECT_EQ(root.GetComponentsInChildren<Recorder>().size(), 1u);
    EXPECT_EQ(root.GetComponentsInChildren<Recorder>(true).size(), 2u);
    EXPECT_EQ(off.GetComponentInParent<Recorder>(), off.GetComponent<Recorder>());
}

TEST_F(FindTest, PathsFindObjectsWhetherActiveOrNot) {
    GameObject& root = scene->CreateGameObject("Root");
    GameObject& a = scene->CreateGameObject("A", &root);
    GameObject& b = scene->CreateGameObject("B", &a);
    a.SetActive(false);
    EXPECT_EQ(scene->Find("Root/A/B"), &b);
    EXPECT_EQ(root.Find("A/B"), &b);
    EXPECT_EQ(root.Find("."), &root);
    EXPECT_EQ(scene->Find("Root/B"), nullptr);
    EXPECT_EQ(b.path(), "Root/A/B");
    EXPECT_EQ(b.PathFrom(root), "A/B");
    EXPECT_EQ(root.PathFrom(root), ".");
}

}  // namespace
}  // namespace coretest
