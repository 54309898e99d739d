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
