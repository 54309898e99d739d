/*
 * Checks named values and events end to end. A value asset writes to the fixture's provider under
 * its own name, and a change reaches the callbacks registered under that name and argument type.
 * Plain Counter callbacks observe this first, then listener components forwarding to a Recorder,
 * and finally the same wiring built from JSON. Assets in a test share the provider, so the name
 * decides which of them meet. Name and provider must be set before OnEnable, which seeds the
 * store.
 */
#include <gtest/gtest.h>
#include <memory>
#include "EngineTest.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "game/databank/DataBank.h"
#include "game/databank/DataListeners.h"
#include "game/databank/Event.h"
#include "game/databank/EventListeners.h"
#include "game/databank/SimpleReferenceDataProvider.h"

namespace {

using namespace game;
using engine::Vec2;
using engine::Vec3;

// Records what scene events call on it.
class Recorder : public engine::Component {
public:
    std::vector<std::string> calls;
    void Hit() { calls.push_back("Hit"); }
    void OnTrue() { calls.push_back("True"); }
    void OnFalse() { calls.push_back("False"); }
    void Bool(bool v) { calls.push_back(std::string("Bool ") + (v ? "true" : "false")); }
    void Int(int v) { calls.push_back("Int " + std::to_string(v)); }
    void Float(float v) { calls.push_back("Float " + std::to_string(v)); }
    void Str(const std::string& v) { calls.push_back("Str " + v); }
    void V2(Vec2 v) { calls.push_back("V2 " + std::to_string(v.x) + "," + std::to_string(v.y)); }
    void V3(Vec3 v) { calls.push_back("V3 " + engine::math::ToString(v)); }
};

// The string is the type name by which authored JSON creates the component and addresses it as a
// call target. The op names are what AddCall and the JSON "call" field refer to, so they must
// match exactly.
LL_REGISTER_TYPE(Recorder, "DataBankTestRecorder") {
    t.Base<engine::Component>();
    t.Op("Hit", &Recorder::Hit);
    t.Op("OnTrue", &Recorder::OnTrue);
    t.Op("OnFalse", &Recorder::OnFalse);
    t.Op("Bool", &Recorder::Bool);
    t.Op("Int", &Recorder::Int);
    t.Op("Float", &Recorder::Float);
    t.Op("Str", &Recorder::Str);
    t.Op("V2", &Recorder::V2);
    t.Op("V3", &Recorder::V3);
}

// A plain observer of values (not an engine object: no liveness to track).
struct Counter {
    std::vector<int> seen;
    void OnInt(const int& v) { seen.push_back(v); }
    // Negated so that one list shows which callback ran: 2 arrives as 2 through OnInt and as -2
    // here.
    void OnOther(const int& v) { seen.push_back(-v); }
};

class DataBankTest : public EngineTest {
protected:
    void SetUp() override {
        engine::Log::StartRecording();
        provider.SetName("TestProvider");
        provider.OnEnable();
    }

    // Sets name, provider and editor value first, because OnEnable writes the editor value under
    // that name if the key is not there yet. With enable false nothing is written, which leaves
    // the key missing from the store.
    std::unique_ptr<IntData> MakeInt(const std::string& name, int initial, bool enable = true) {
        auto a = std::make_unique<IntData>();
        a->SetName(name);
        a->runtimeReferenceProvider = &provider;
        a->m_editorValue = initial;
        if (enable) a->OnEnable();
        return a;
    }

    SimpleReferenceDataProvider provider;
};

TEST_F(DataBankTest, WritesNotifyOnlyOnChange) {
    auto money = MakeInt("Money", 5);
    Counter a, b;
    // A callback is identified by object and method together, so a and b are two registrations
    // although both use OnInt.
    money->AddOnValueChange(Callback<const int&>::Bind<&Counter::OnInt>(a));
    money->AddOnValueChange(Callback<const int&>::Bind<&Counter::OnInt>(b));
    money->SetValue(5);  // unchanged
    EXPECT_TRUE(a.seen.empty());
    money->SetValue(6);
    EXPECT_EQ(a.seen, std::vector<int>{6});
    // b was not checked after the unchanged write; a stray call would show here as a leading 5.
    EXPECT_EQ(b.seen, std::vector<int>{6});
    EXPECT_EQ(money->Value(), 6);
}

TEST_F(DataBankTest, FirstWriteOfAKeyNotifiesEvenWithTheDefault) {
    Counter c;
    // Registered by name before the asset exists, because the write to be caught happens inside
    // MakeInt.
    EventProviderTyped<int>::RegisterEvent("Fresh", Callback<const int&>::Bind<&Counter::OnInt>(c));
    auto fresh = MakeInt("Fresh", 0);  // seeding is the first write
    // 0 is also int's default, so a mere comparison of values would stay silent; it is the new key
    // that causes the call.
    EXPECT_EQ(c.seen, std::vector<int>{0});
}

TEST_F(DataBankTest, SecondEnableKeepsTheCurrentValue) {
    auto a = MakeInt("Lives", 3);
    a->SetValue(1);
    // The editor value 3 is applied only when the key is absent. It now exists with 1, so enabling
    // again must not reset it.
    a->OnEnable();
    EXPECT_EQ(a->Value(), 1);
}

TEST_F(DataBankTest, AssetsOfOneNameShareValueAndListeners) {
    auto first = MakeInt("Shared", 10);
    auto second = MakeInt("Shared", 99);  // the key exists: its editor value is not written
    EXPECT_EQ(second->Value(), 10);
    Counter c;
    first->AddOnValueChange(Callback<const int&>::Bind<&Counter::OnInt>(c));
    // Written through one asset and observed through the other: both use the key "Shared" in one
    // provider, and callbacks are kept by name too.
    second->SetValue(11);
    EXPECT_EQ(first->Value(), 11);
    EXPECT_EQ(c.seen, std::vector<int>{11});
}

TEST_F(DataBankTest, RegistrySemantics) {
    Counter c;
    const auto cb = Callback<const int&>::Bind<&Counter::OnInt>(c);
    // Same object as cb but another method, so it is a different callback and is kept beside it.
    const auto other = Callback<const int&>::Bind<&Counter::OnOther>(c);
    EventProviderTyped<int>::RegisterEvent("Name", cb);
    EventProviderTyped<int>::RegisterEvent("Name", cb);  // same identity: kept once
    EventProviderTyped<int>::RegisterEvent("Name", other);
    EventProviderTyped<int>::Invoke("Name", 2);
    EXPECT_EQ(c.seen, (std::vector<int>{2, -2}));  // once each, in registration order

    EventProviderTyped<int>::UnregisterEvent("Name", cb);
    EventProviderTyped<int>::UnregisterEvent("Unknown", cb);  // ignored
    EventProviderTyped<int>::Invoke("Name", 3);
    EventProviderTyped<int>::Invoke("Unknown", 4);  // nothing
    EXPECT_EQ(c.seen, (std::vector<int>{2, -2, -3}));

    // Registries are per argument type.
    EventProviderTyped<float>::Invoke("Name", 5.f);
    EXPECT_EQ(c.seen.size(), 3u);
}

TEST_F(DataBankTest, TypedEventAndValueOfOneNameReachTheSameCallbacks) {
    auto value = MakeInt("Score", 0);
    IntEvent event;
    event.SetName("Score");
    event.m_eventValue = 7;
    Counter c;
    // Registered through the value asset only; the event reaches it because both use the int
    // registry under "Score".
    value->AddOnValueChange(Callback<const int&>::Bind<&Counter::OnInt>(c));
    event.Invoke();
    event.InvokeWith(8);
    EXPECT_EQ(c.seen, (std::vector<int>{7, 8}));
    EXPECT_EQ(event.m_eventValue, 7);
}

TEST_F(DataBankTest, ProviderStoreQueries) {
    auto a = MakeInt("A", 4);
    EXPECT_EQ(provider.Keys(), std::set<std::string>{"A"});
    EXPECT_EQ(SimpleReferenceDataProvider::Provider(), &provider);
    int i = -1;
    EXPECT_TRUE(provider.TryGetValue<int>("A", i));
    EXPECT_EQ(i, 4);
    float f = 1.f;
    EXPECT_FALSE(provider.TryGetValue<float>("A", f));  // stored as an integer
    // A failed read overwrites its output with the type's default: f started at 1 and must end at
    // 0.
    EXPECT_EQ(f, 0.f);
    EXPECT_FALSE(provider.TryGetValue<int>("Missing", i));
    ASSERT_NE(provider.GetValue("A"), nullptr);
    EXPECT_EQ(std::get<int>(*provider.GetValue("A")), 4);
}

TEST_F(DataBankTest, FaultsLogAndGiveTheDefault) {
    // No provider: reads give the default, writes change nothing; one error per asset.
    IntData orphan;
    orphan.SetName("Orphan");
    orphan.OnEnable();
    EXPECT_EQ(orphan.Value(), 0);
    orphan.SetValue(3);
    EXPECT_EQ(orphan.Value(), 0);
    EXPECT_TRUE(engine::Log::WasLogged(
        "error", "the value asset \"Orphan\" has no runtimeReferenceProvider and cannot be read"));
    EXPECT_EQ(engine::Log::Recorded().size(), 1u);

    // Never enabled with the provider: a missing key.
    auto never = MakeInt("Never", 9, /*enable=*/false);
    // Gives 0 and not the editor value 9, which reaches the store only through OnEnable.
    EXPECT_EQ(never->Value(), 0);
    EXPECT_EQ(never->Value(), 0);
    EXPECT_TRUE(engine::Log::WasLogged("error",
                                       "no value named \"Never\" in provider \"TestProvider\" (its value "
                                       "asset was never enabled with this provider)"));
    EXPECT_EQ(engine::Log::Recorded().size(), 2u);  // reported once, not per read

    // Stored with another type.
    auto number = MakeInt("Number", 2);
    FloatData asFloat;
    asFloat.SetName("Number");
    asFloat.runtimeReferenceProvider = &provider;
    // The key holds the integer 2. It is not converted to 2.0; the read gives the float default
    // and logs both type names.
    EXPECT_EQ(asFloat.Value(), 0.f);
    EXPECT_TRUE(engine::Log::WasLogged(
        "error", "the value \"Number\" in provider \"TestProvider\" is stored as integer but read as float"));
}

TEST_F(DataBankTest, RotationDefaultIsTheIdentity) {
    QuaternionData q;
    q.SetName("Facing");
    EXPECT_EQ(q.m_editorValue, engine::Quat(1, 0, 0, 0));
    // No provider is set, so the read falls back to the default, which for a rotation is the
    // identity and not four zeros.
    EXPECT_EQ(q.Value(), engine::Quat(1, 0, 0, 0));
}

// ---- Listener components ----

class ListenerTest : public DataBankTest {
protected:
    // Takes a listener that is already configured, because Awake registers it with whatever asset
    // it holds at that moment. Ownership moves to the object, so the returned reference is valid
    // only as long as the object keeps the component.
    template <class L>
    L& AddListener(engine::GameObject& go, std::unique_ptr<L> l) {
        L* raw = l.get();
        go.AddComponentObject(std::move(l));  // Awake runs now
        return *raw;
    }
    // These three depend on their declaration order: host is created in scene, and rec is added to
    // host.
    engine::Scene scene;
    engine::GameObject& host = scene.CreateGameObject("Host");
    Recorder& rec = *host.AddComponent<Recorder>();
};

TEST_F(ListenerTest, EventListenerRaisesItsSceneEventAndStopsWhenDestroyed) {
    Event start;
    start.SetName("Start");
    auto l = std::make_unique<EventListener>();
    l->m_event = &start;
    l->OnInvoked.AddCall(rec, "Hit");
    auto& go = scene.CreateGameObject("Listener");
    AddListener(go, std::move(l));
    EXPECT_TRUE(rec.calls.empty());  // nothing at registration
    start.Invoke();
    EXPECT_EQ(rec.calls, std::vector<std::string>{"Hit"});

    scene.Destroy(&go);
    scene.Step(1.f / 60.f);
    EXPECT_EQ(EventProvider::Count("Start"), 0u);
    start.Invoke();
    EXPECT_EQ(rec.calls.size(), 1u);
}

TEST_F(ListenerTest, ListenerWithoutAssetIsInert) {
    // m_data stays null, so Awake has no name to register under; it must get through without
    // adding an entry.
    auto& l = AddListener(host, std::make_unique<IntDataListener>());
    (void)l;
    EXPECT_EQ(EventProviderTyped<int>::Count(""), 0u);
}

TEST_F(ListenerTest, BoolDataListenerOrder) {
    BoolData flag;
    flag.SetName("Flag");
    flag.runtimeReferenceProvider = &provider;
    // Seeding a new key counts as a change and would notify, so doing it before the listener
    // registers keeps an extra "Bool false" out of the record.
    flag.OnEnable();  // false, before the listener exists
    auto l = std::make_unique<BoolDataListener>();
    l->m_data = &flag;
    l->OnChanged.AddCall(rec, "Bool");
    l->OnTrue.AddCall(rec, "OnTrue");
    l->OnFalse.AddCall(rec, "OnFalse");
    AddListener(host, std::move(l));
    flag.SetValue(true);
    flag.SetValue(true);
    flag.SetValue(false);
    // The repeated true adds nothing. Each real change gives two calls, the general one first and
    // then the one for the new value.
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"Bool true", "True", "Bool false", "False"}));
}

TEST_F(ListenerTest, VectorListenersPassTheWholeThenEachComponent) {
    Vector3Data pos;
    pos.SetName("Pos");
    pos.runtimeReferenceProvider = &provider;
    pos.OnEnable();
    auto l = std::make_unique<Vector3DataListener>();
    l->m_data = &pos;
    l->OnChanged.AddCall(rec, "V3");
    l->OnXChanged.AddCall(rec, "Float");
    l->OnYChanged.AddCall(rec, "Float");
    l->OnZChanged.AddCall(rec, "Float");
    AddListener(host, std::move(l));
    pos.SetValue(Vec3{1, 2, 3});
    // The first entry is the whole vector, whose text is not compared; x, y and z must follow in
    // that order.
    ASSERT_EQ(rec.calls.size(), 4u);
    EXPECT_EQ(rec.calls[1], "Float 1.000000");
    EXPECT_EQ(rec.calls[2], "Float 2.000000");
    EXPECT_EQ(rec.calls[3], "Float 3.000000");

    rec.calls.clear();
    Vector2Event swipe;
    swipe.SetName("Swipe");
    auto e = std::make_unique<Vector2EventListener>();
    e->m_event = &swipe;
    e->OnInvoked.AddCall(rec, "V2");
    e->OnInvokedWithY.AddCall(rec, "Float");
    AddListener(host, std::move(e));
    swipe.InvokeWith(Vec2{4, 5});
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"V2 4.000000,5.000000", "Float 5.000000"}));
}

TEST_F(ListenerTest, TypedEventListenerPassesTheArgument) {
    StringEvent said;
    said.SetName("Said");
    said.m_eventValue = "hello";
    auto l = std::make_unique<StringEventListener>();
    l->m_event = &said;
    l->OnInvoked.AddCall(rec, "Str");
    AddListener(host, std::move(l));
    said.Invoke();
    said.InvokeWith("bye");
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"Str hello", "Str bye"}));
}

TEST_F(ListenerTest, AFreedListenerIsNeverCalled) {
    // Even a listener freed without its OnDestroy having run must not be reached: the
    // callback carries the listener's liveness.
    Event ping;
    ping.SetName("Ping");
    auto l = std::make_unique<EventListener>();
    l->m_event = &ping;
    // Called by hand because no object owns this listener, so the reset below frees it without an
    // object running its OnDestroy.
    l->Awake();
    EXPECT_EQ(EventProvider::Count("Ping"), 1u);
    l.reset();
    EXPECT_EQ(EventProvider::Count("Ping"), 0u);
    ping.Invoke();  // must not touch freed memory (ASan builds catch it)

    // A scene torn down with its listeners leaves nothing registered.
    {
        engine::Scene other;
        auto& go = other.CreateGameObject("L");
        auto owned = std::make_unique<EventListener>();
        owned->m_event = &ping;
        go.AddComponentObject(std::move(owned));
        EXPECT_EQ(EventProvider::Count("Ping"), 1u);
    }
    scene.MakeActive();
    EXPECT_EQ(EventProvider::Count("Ping"), 0u);
}

// ---- Authored JSON ----

class AuthoredTest : public DataBankTest {
protected:
    void SetUp() override {
        DataBankTest::SetUp();
        // The root names a folder not expected to exist, so the assets come from the JSON added in
        // each test and not from files on disk.
        engine::Assets::Get().SetRoot("/nonexistent-lootloop-assets");
    }
    void TearDown() override { DataBankTest::TearDown(); }
};

TEST_F(AuthoredTest, AssetsAndListenersLoadFromJson) {
    auto& assets = engine::Assets::Get();
    ASSERT_NE(assets.AddAssetJson({{"type", "SimpleReferenceDataProvider"}, {"name", "Store"}}), nullptr);
    ASSERT_NE(assets.AddAssetJson({{"type", "IntData"},
                                   {"name", "Coins"},
                                   {"runtimeReferenceProvider", "@Store"},
                                   {"m_editorValue", 250}}),
              nullptr);
    ASSERT_NE(assets.AddAssetJson({{"type", "Event"}, {"name", "Go"}, {"Description", "starts it"}}),
              nullptr);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(assets.problems().empty()) << assets.problems().front();
    // Reading 250 shows that adding the asset also enabled it, since the editor value has to be
    // seeded first.
    EXPECT_EQ(assets.Get<IntData>("Coins")->Value(), 250);

    // "@" refers to an asset by name, and ".:" to a component on the listener's own object. The
    // "dynamic" argument passes on the value that changed, so the recorder gets 300 and not an
    // authored constant.
    const engine::json tmpl = {
        {"name", "Root"},
        {"components",
         {{{"type", "DataBankTestRecorder"}},
          {{"type", "EventListener"},
           {"m_event", "@Go"},
           {"OnInvoked", {{{"target", ".:DataBankTestRecorder"}, {"call", "Hit"}}}}},
          {{"type", "IntDataListener"},
           {"m_data", "@Coins"},
           {"OnChanged", {{{"target", ".:DataBankTestRecorder"}, {"call", "Int"}, {"arg", "dynamic"}}}}}}}};
    const engine::GameObject* proto = assets.AddTemplateJson("listeners", tmpl);
    ASSERT_NE(proto, nullptr) << assets.problems().front();
    engine::Scene scene;
    engine::GameObject* copy = scene.Instantiate(*proto);
    // Taken from the copy, not from proto: the authored targets must resolve to the recorder
    // inside the instance.
    auto* rec = copy->GetComponent<Recorder>();
    assets.Get<Event>("Go")->Invoke();
    assets.Get<IntData>("Coins")->SetValue(300);
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"Hit", "Int 300"}));
}

TEST_F(AuthoredTest, WrongKindsAreReported) {
    auto& assets = engine::Assets::Get();
    assets.AddAssetJson({{"type", "FloatData"}, {"name", "Speed"}});
    assets.AddTemplateJson(
        "bad", {{"name", "Root"}, {"components", {{{"type", "IntDataListener"}, {"m_data", "@Speed"}}}}});
    // Speed itself loads without a problem; the single entry comes from m_data, which expects an
    // IntData but is given a FloatData.
    ASSERT_EQ(assets.problems().size(), 1u);
    EXPECT_NE(assets.problems()[0].find("asset \"Speed\" is a FloatData, not a IntData"), std::string::npos)
        << assets.problems()[0];
    // The abstract bases cannot be authored.
    assets.ClearProblems();
    assets.AddAssetJson({{"type", "DataBank"}, {"name", "X"}});
    EXPECT_EQ(assets.problems().size(), 1u);
}

}  // namespace
