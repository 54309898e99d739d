// World poses are made on demand from the chain of parents: whatever moved above a transform,
// and whenever its cache was last read, the world pose read now is the one its parents give,
// and an observed transform hears of every move above it.
#include <glm/gtc/matrix_transform.hpp>
#include "SceneFixture.h"

namespace coretest {
namespace {

class TransformTest : public SceneTest {
protected:
    // Root -> A -> B -> C, each one unit along x from its parent.
    struct Chain {
        GameObject* g[4];
    };
    Chain MakeChain() {
        Chain ch;
        ch.g[0] = &scene->CreateGameObject("Root");
        const char* names[] = {"A", "B", "C"};
        for (int i = 1; i < 4; ++i) {
            ch.g[i] = &scene->CreateGameObject(names[i - 1], ch.g[i - 1]);
            ch.g[i]->transform().SetLocalPosition({1.f, 0.f, 0.f});
        }
        return ch;
    }
};

// What the world matrix must be: the product of the local matrices from the top.
Mat4 Expected(const GameObject& g) {
    Mat4 m{1.f};
    std::vector<const GameObject*> chain;
    for (const GameObject* p = &g; p; p = p->parent()) chain.push_back(p);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Transform& t = (*it)->transform();
        m = m * glm::translate(Mat4{1.f}, t.localPosition()) * glm::mat4_cast(t.localRotation()) *
            glm::scale(Mat4{1.f}, t.localScale());
    }
    return m;
}

void ExpectNear(const Vec3& got, const Vec3& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

struct Move {
    const char* name;
    // Which transforms are read before the move (to fill their caches), and the move.
    std::vector<int> readFirst;  // 0 root, 1 A, 2 B, 3 C
    std::function<void(GameObject**)> move;
};

TEST_F(TransformTest, WorldPoseFollowsEveryMoveAboveWhateverWasReadBefore) {
    const std::vector<Move> moves = {
        {"root moved, nothing read",
         {},
         [](GameObject** g) {
             g[0]->transform().SetPosition({0, 0, 5});
         }},
        {"root moved after all were read",
         {0, 1, 2, 3},
         [](GameObject** g) {
             g[0]->transform().SetPosition({0, 2, 0});
         }},
        {"middle turned, leaf read before",
         {3},
         [](GameObject** g) {
             g[1]->transform().SetLocalRotation(math::Euler({0, 90, 0}));
         }},
        {"top scaled, middle read before",
         {2},
         [](GameObject** g) {
             g[0]->transform().SetLocalScale({2, 2, 2});
         }},
        {"two moves in a row, leaf read between",
         {3},
         [](GameObject** g) {
             g[0]->transform().SetPosition({1, 0, 0});
             (void)g[3]->transform().position();
             g[2]->transform().SetLocalRotation(math::Euler({0, 0, 45}));
             g[0]->transform().SetPosition({-3, 0, 1});
         }},
        {"leaf moved to the top level", {3}, [](GameObject** g) { g[3]->SetParent(nullptr, false); }},
        {"leaf moved under the root, world kept",
         {1, 3},
         [](GameObject** g) {
             g[1]->transform().SetLocalRotation(math::Euler({0, 30, 0}));
             g[3]->SetParent(g[0], true);
             g[0]->transform().SetPosition({0, 0, -2});
         }},
        {"middle moved under another branch",
         {2, 3},
         [](GameObject** g) {
             GameObject& other = g[0]->scene()->CreateGameObject("Other", g[0]);
             other.transform().SetLocalPosition({0, 0, 7});
             g[2]->SetParent(&other, false);
             other.transform().SetLocalRotation(math::Euler({0, 180, 0}));
         }},
    };
    for (const Move& m : moves) {
        Chain ch = MakeChain();
        GameObject** g = ch.g;
        for (int i : m.readFirst) (void)g[i]->transform().position();
        m.move(g);
        for (int i = 0; i < 4; ++i) {
            const std::string what = std::string(m.name) + ", object " + g[i]->name();
            ExpectNear(g[i]->transform().position(), Vec3{Expected(*g[i])[3]}, what);
            const Vec3 fwd = g[i]->transform().forward();
            ExpectNear(fwd, glm::normalize(Vec3{Expected(*g[i]) * Vec4{0, 0, 1, 0}}), what + " forward");
        }
    }
}

class Watcher : public TransformObserver {
public:
    void OnTransformChanged(Transform& t) override { heard.push_back(t.gameObject().name()); }
    std::vector<std::string> heard;
};

TEST_F(TransformTest, ObservedTransformsHearOfEveryMoveAboveThem) {
    Chain ch = MakeChain();
    GameObject *root = ch.g[0], *a = ch.g[1], *b = ch.g[2], *c = ch.g[3];
    Watcher w;
    c->transform().SetObserver(&w);
    const uint64_t before = c->transform().changeSerial();
    root->transform().SetPosition({0, 0, 1});
    EXPECT_EQ(w.heard, std::vector<std::string>{"C"});
    EXPECT_NE(c->transform().changeSerial(), before);

    // A branch holding an observed transform, moved under a new parent: moving that parent
    // reaches it too.
    GameObject& other = scene->CreateGameObject("Other");
    b->SetParent(&other, true);
    w.heard.clear();
    other.transform().SetPosition({4, 0, 0});
    EXPECT_EQ(w.heard, std::vector<std::string>{"C"});
    ExpectNear(c->transform().position(), Vec3{Expected(*c)[3]}, "after the move of the new parent");

    // Moving a sibling branch tells nobody.
    w.heard.clear();
    a->transform().SetPosition({9, 9, 9});
    EXPECT_TRUE(w.heard.empty());
    c->transform().SetObserver(nullptr);
}

}  // namespace
}  // namespace coretest
