// Broken authored data: each problem is reported once, as "file: object path: field: message",
// the loader carries on, and nothing crashes.
#include <unistd.h>
#include <algorithm>
#include "AssetsFixture.h"
#include "TestTypes.h"

namespace assettest {
namespace {

using engine::json;

// One row of the table below. The name becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores. The object is kept as text and parsed inside the test,
// where a typo in a row fails that row alone.
struct TemplateCase {
    const char* name;
    const char* objectA;   // JSON of the object "A" in {"name": "Root", "children": [A, {"name": "B"}]}
    const char* expected;  // the one problem, in full
};

// Joins the asset fixture with a table row, so each row runs as a test of its own with a fresh
// folder and scene.
class TemplateErrorTest : public AssetsTest, public ::testing::WithParamInterface<TemplateCase> {};

// Places the row's object A beside a plain sibling B under Root, loads the result as "case.json",
// and compares the complete list of problems. A second message, a repeated one or a changed word
// fails the row just as a missing message does.
TEST_P(TemplateErrorTest, ReportedOnceNamingFileObjectPathAndField) {
    const TemplateCase& c = GetParam();
    // Sets up what some rows refer to: the template "door" with a Gadget on its root and on Leaf,
    // for the "set" rows, and the asset "Other", whose type is deliberately wrong for a Gadget's
    // settings. Both must load without problems, or their messages would join the list compared at
    // the end.
    ASSERT_NE(
        assets().AddTemplateJson("door", R"({"name": "Door", "components": [{"type": "Gadget"}], "children": [
        {"name": "Leaf", "components": [{"type": "Gadget"}]}]})"_json),
        nullptr);
    ASSERT_NE(assets().AddAssetJson(R"({"type": "OtherSettings", "name": "Other"})"_json), nullptr);
    json a;
    ASSERT_NO_THROW(a = json::parse(c.objectA));
    // The braces build an object with two keys, the second holding a list of A and B. B has no
    // components, which is what the "no Gadget on B" row relies on.
    const json file = {{"name", "Root"}, {"children", {a, {{"name", "B"}}}}};
    const engine::GameObject* proto = nullptr;
    // The last argument is the file name that messages start with; nothing is read from disk under
    // it.
    ASSERT_NO_THROW(proto = assets().AddTemplateJson("broken", file, "case.json"));
    // A single problem anywhere in the file is enough to refuse the whole template.
    EXPECT_EQ(proto, nullptr);
    EXPECT_EQ(assets().problems(), std::vector<std::string>{c.expected});
}

// Objects are named by their path below the root, so A is "A", not "Root/A"; a component adds
// ":Gadget", and list entries add an index from 0, as in "spawns[1].count". Ranges include both
// ends, and "1.." has no upper end. IntTooBigForItsType uses 4294967298, which is 2^32 + 2: cut to
// 32 bits it would be 2 and pass as within 0..5, so the size must be checked before the range.
// NameNotAString reads "GameObject" because no usable name was given. Problems in a "set" name the
// copied object, such as "A/Leaf:Gadget".
INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateErrorTest,
    ::testing::Values(
        TemplateCase{"UnknownComponentType", R"({"name": "A", "components": [{"type": "Nope"}]})",
                     R"(case.json: A: components: unknown component type "Nope")"},
        TemplateCase{"ComponentWithoutType", R"({"name": "A", "components": [{"power": 1}]})",
                     R"(case.json: A: components: a component needs a "type" string)"},
        TemplateCase{"UnknownField", R"({"name": "A", "components": [{"type": "Gadget", "powr": 1}]})",
                     "case.json: A:Gadget: powr: unknown field of Gadget"},
        TemplateCase{"AuthoredRunTimeState",
                     R"({"name": "A", "components": [{"type": "Gadget", "fired": 2}]})",
                     "case.json: A:Gadget: fired: run-time state of Gadget, not an authored field"},
        TemplateCase{"StringForInt", R"({"name": "A", "components": [{"type": "Gadget", "power": "high"}]})",
                     "case.json: A:Gadget: power: expected an integer, got a string"},
        TemplateCase{"FractionForInt", R"({"name": "A", "components": [{"type": "Gadget", "power": 1.5}]})",
                     "case.json: A:Gadget: power: expected an integer, got a number"},
        TemplateCase{"IntTooBigForItsType",
                     R"({"name": "A", "components": [{"type": "Gadget", "power": 4294967298}]})",
                     "case.json: A:Gadget: power: 4294967298 does not fit an integer"},
        TemplateCase{"NumberForBool", R"({"name": "A", "components": [{"type": "Gadget", "armed": 1}]})",
                     "case.json: A:Gadget: armed: expected a boolean, got an integer"},
        TemplateCase{"ShortVector", R"({"name": "A", "components": [{"type": "Gadget", "offset": [1, 2]}]})",
                     "case.json: A:Gadget: offset: expected a list of 3 numbers, got a list"},
        TemplateCase{"EnabledNotBool",
                     R"({"name": "A", "components": [{"type": "Gadget", "enabled": "yes"}]})",
                     "case.json: A:Gadget: enabled: expected a boolean"},
        TemplateCase{"AboveRange", R"({"name": "A", "components": [{"type": "Gadget", "power": 9}]})",
                     "case.json: A:Gadget: power: 9 is outside 0..5"},
        TemplateCase{"BelowRange", R"({"name": "A", "components": [{"type": "Gadget", "power": -1}]})",
                     "case.json: A:Gadget: power: -1 is outside 0..5"},
        TemplateCase{
            "OutOfRangeInsideARecord",
            R"({"name": "A", "components": [{"type": "Gadget", "spawns": [{"count": 2}, {"count": 0}]}]})",
            "case.json: A:Gadget: spawns[1].count: 0 is outside 1.."},
        TemplateCase{"WrongTypeInsideARecord",
                     R"({"name": "A", "components": [{"type": "Gadget", "spawns": [{}, {"count": "x"}]}]})",
                     "case.json: A:Gadget: spawns[1].count: expected an integer, got a string"},
        TemplateCase{"UnknownFieldInsideARecord",
                     R"({"name": "A", "components": [{"type": "Gadget", "spawns": [{"cnt": 1}]}]})",
                     "case.json: A:Gadget: spawns[0].cnt: unknown field of TestSpawn"},
        TemplateCase{"UnknownEnumName",
                     R"({"name": "A", "components": [{"type": "Gadget", "mode": "Sleepy"}]})",
                     R"(case.json: A:Gadget: mode: unknown value "Sleepy" (one of: Idle, Armed))"},
        TemplateCase{"EnumNumberOutOfRange",
                     R"({"name": "A", "components": [{"type": "Gadget", "mode": 7}]})",
                     "case.json: A:Gadget: mode: unknown value 7 (one of: Idle, Armed)"},
        TemplateCase{"DanglingObject",
                     R"({"name": "A", "components": [{"type": "Gadget", "target": "Nope"}]})",
                     R"(case.json: A:Gadget: target: no object at path "Nope")"},
        TemplateCase{"DanglingObjectInAList",
                     R"({"name": "A", "components": [{"type": "Gadget", "points": ["B", "Gone"]}]})",
                     R"(case.json: A:Gadget: points[1]: no object at path "Gone")"},
        TemplateCase{"ComponentMissingOnObject",
                     R"({"name": "A", "components": [{"type": "Gadget", "peer": "B:Gadget"}]})",
                     R"(case.json: A:Gadget: peer: no Gadget on "B")"},
        TemplateCase{
            "ComponentOfTheWrongType",
            R"({"name": "A", "components": [{"type": "Gizmo"}, {"type": "Gadget", "peer": "A:Gizmo"}]})",
            R"(case.json: A:Gadget: peer: "A:Gizmo" is a Gizmo, not a Gadget)"},
        TemplateCase{
            "AssetOfTheWrongType",
            R"({"name": "A", "components": [{"type": "Gadget", "settings": "@Other"}]})",
            R"(case.json: A:Gadget: settings: asset "Other" is a OtherSettings, not a TestSettings)"},
        TemplateCase{"UnknownTypeInComponentPath",
                     R"({"name": "A", "components": [{"type": "Gadget", "peer": "B:Nope"}]})",
                     R"(case.json: A:Gadget: peer: unknown component type "Nope")"},
        TemplateCase{"DanglingAsset",
                     R"({"name": "A", "components": [{"type": "Gadget", "settings": "@Missing"}]})",
                     R"(case.json: A:Gadget: settings: no data asset named "Missing")"},
        TemplateCase{"DanglingTemplateField",
                     R"({"name": "A", "components": [{"type": "Gadget", "prefab": "nosuch"}]})",
                     R"(case.json: A:Gadget: prefab: no template named "nosuch")"},
        TemplateCase{
            "DanglingEventTarget",
            R"({"name": "A", "components": [{"type": "Gadget", "onFire": [{"target": "Gone:Gadget", "call": "Fire"}]}]})",
            R"(case.json: A:Gadget: onFire[0]: no object at path "Gone")"},
        TemplateCase{
            "UnknownOperation",
            R"({"name": "A", "components": [{"type": "Gadget", "onFire": [{"target": "B", "call": "Explode"}]}]})",
            R"(case.json: A:Gadget: onFire[0]: "Explode" is not an operation of GameObject (target "B"))"},
        TemplateCase{
            "WrongArgumentKind",
            R"({"name": "A", "components": [{"type": "Gadget", "onFire": [{"target": "A:Gadget", "call": "Charge", "arg": "lots"}]}]})",
            R"(case.json: A:Gadget: onFire[0]: "Charge" takes int but the call gives string)"},
        TemplateCase{
            "MissingArgument",
            R"({"name": "A", "components": [{"type": "Gadget", "onFire": [{"target": "A:Gadget", "call": "Charge"}]}]})",
            R"(case.json: A:Gadget: onFire[0]: "Charge" takes int but the call gives none)"},
        TemplateCase{"CallWithoutTarget",
                     R"({"name": "A", "components": [{"type": "Gadget", "onFire": [{"call": "Fire"}]}]})",
                     R"(case.json: A:Gadget: onFire[0]: a call needs "target" and "call" strings)"},
        TemplateCase{"UnknownKeyOfAnObject", R"({"name": "A", "colour": 1})",
                     "case.json: A: colour: unknown key of an object"},
        TemplateCase{"NameNotAString", R"({"name": 5})", "case.json: GameObject: name: expected a string"},
        TemplateCase{"UnknownTemplate", R"({"name": "A", "template": "nosuch"})",
                     R"(case.json: A: template: no template named "nosuch")"},
        TemplateCase{"LayerOutOfRange", R"({"name": "A", "layer": 40})",
                     "case.json: A: layer: unknown layer 40"},
        TemplateCase{"ShortPosition", R"({"name": "A", "position": [1, 2]})",
                     "case.json: A: position: expected a list of 3 numbers, got a list"},
        TemplateCase{"ChildrenNotAList", R"({"name": "A", "children": {}})",
                     "case.json: A: children: expected a list"},
        TemplateCase{"SetWithNothingToSet",
                     R"({"name": "A", "template": "door", "set": {"Nope:Gadget": {"power": 1}}})",
                     R"(case.json: A: set.Nope:Gadget: nothing to set: no Gadget at "Nope")"},
        TemplateCase{"SetOutOfRange",
                     R"({"name": "A", "template": "door", "set": {"Leaf:Gadget": {"power": 8}}})",
                     "case.json: A/Leaf:Gadget: power: 8 is outside 0..5"},
        TemplateCase{"SetOnTheCopiedRoot",
                     R"({"name": "A", "template": "door", "set": {"Gadget": {"power": 8}}})",
                     "case.json: A:Gadget: power: 8 is outside 0..5"},
        TemplateCase{"SetDanglingReference",
                     R"({"name": "A", "template": "door", "set": {"Leaf:Gadget": {"target": "A/Nope"}}})",
                     R"(case.json: A/Leaf:Gadget: target: no object at path "A/Nope")"}),
    [](const auto& info) { return std::string(info.param.name); });

// Puts three faults in one component to show that the first does not end the reading. They are
// written as power, target, bogus but reported as bogus, power, target. The faults sit on the root
// object itself, whose path is ".".
TEST_F(AssetsTest, EveryProblemOfAFileIsReportedOnceAndLoadingGoesOn) {
    const auto* proto = assets().AddTemplateJson("many", R"({"name": "Root", "components": [
        {"type": "Gadget", "power": 7, "target": "Nope", "bogus": true}]})"_json,
                                                 "many.json");
    EXPECT_EQ(proto, nullptr);
    // Fields in name order, then references once the whole file is read.
    EXPECT_EQ(assets().problems(),
              (std::vector<std::string>{"many.json: .:Gadget: bogus: unknown field of Gadget",
                                        "many.json: .:Gadget: power: 7 is outside 0..5",
                                        R"(many.json: .:Gadget: target: no object at path "Nope")"}));
    // Asking for the refused template gives null and must not try it again in a way that reports
    // anew: the list stays at three.
    EXPECT_EQ(assets().Template("many"), nullptr);
    EXPECT_EQ(assets().problems().size(), 3u);
}

// Same layout as TemplateCase, with the text of a complete data asset instead of one object. The
// name again becomes part of the test's name and follows the same limits.
struct AssetCase {
    const char* name;
    const char* json;
    const char* expected;
};

// A separate fixture class is needed because its rows are of another type than those of the
// template tests.
class AssetErrorTest : public AssetsTest, public ::testing::WithParamInterface<AssetCase> {};

// Loads two good assets, then the row's asset, and compares the complete list of problems. What
// AddAssetJson returns is not looked at here; the rows fix only the messages.
TEST_P(AssetErrorTest, ReportedOnceNamingFileAssetAndField) {
    const AssetCase& c = GetParam();
    // "Taken" is there for the rows that reuse its name, and "Other" for the one that refers to an
    // asset of the wrong type. Each has its own file name, so a message blaming the earlier file
    // instead of "asset.json" would fail the comparison.
    assets().AddAssetJson(R"({"type": "TestSettings", "name": "Taken"})"_json, "taken.json");
    assets().AddAssetJson(R"({"type": "OtherSettings", "name": "Other"})"_json, "other.json");
    ASSERT_NO_THROW(assets().AddAssetJson(json::parse(c.json), "asset.json"));
    EXPECT_EQ(assets().problems(), std::vector<std::string>{c.expected});
}

// How far the loader got decides how a message names its place. While type or name is missing,
// unknown or already taken, only the file is given; after that the asset appears as "@X". An asset
// written in place is named by its own name once it has one, so a bad count inside it is reported
// for "@Y", while giving it the wrong type is a fault of the field that holds it and is reported
// for "@X: fallback".
INSTANTIATE_TEST_SUITE_P(
    Cases, AssetErrorTest,
    ::testing::Values(
        AssetCase{"UnknownType", R"({"type": "Nope", "name": "X"})",
                  R"(asset.json: type: unknown data asset type "Nope")"},
        AssetCase{"ComponentTypeIsNoAsset", R"({"type": "Gadget", "name": "X"})",
                  R"(asset.json: type: unknown data asset type "Gadget")"},
        AssetCase{"NoName", R"({"type": "TestSettings"})",
                  R"(asset.json: a data asset needs "type" and "name" strings)"},
        AssetCase{"NameTaken", R"({"type": "TestSettings", "name": "Taken"})",
                  R"(asset.json: name: a data asset named "Taken" exists already)"},
        AssetCase{"UnknownField", R"({"type": "TestSettings", "name": "X", "cnt": 1})",
                  "asset.json: @X: cnt: unknown field of TestSettings"},
        AssetCase{"WrongType", R"({"type": "TestSettings", "name": "X", "title": 3})",
                  "asset.json: @X: title: expected a string, got an integer"},
        AssetCase{"AboveRange", R"({"type": "TestSettings", "name": "X", "count": 11})",
                  "asset.json: @X: count: 11 is outside 0..10"},
        AssetCase{"BelowMinimum", R"({"type": "TestSettings", "name": "X", "speed": -0.5})",
                  "asset.json: @X: speed: -0.5 is outside 0.."},
        AssetCase{"DanglingAsset", R"({"type": "TestSettings", "name": "X", "fallback": "@Nope"})",
                  R"(asset.json: @X: fallback: no data asset named "Nope")"},
        AssetCase{"AssetOfTheWrongType", R"({"type": "TestSettings", "name": "X", "fallback": "@Other"})",
                  R"(asset.json: @X: fallback: asset "Other" is a OtherSettings, not a TestSettings)"},
        AssetCase{
            "AssetRefNotAString", R"({"type": "TestSettings", "name": "X", "fallback": 3})",
            R"(asset.json: @X: fallback: expected an asset name "@Name" or the asset written in place {"name": ...}, got an integer)"},
        // An asset written in place of its reference is checked as one of its own file would be.
        AssetCase{"InPlaceNameTaken",
                  R"({"type": "TestSettings", "name": "X", "fallback": {"name": "Taken"}})",
                  R"(asset.json: name: a data asset named "Taken" exists already)"},
        AssetCase{"InPlaceWithoutName", R"({"type": "TestSettings", "name": "X", "fallback": {"count": 1}})",
                  R"(asset.json: a data asset needs "type" and "name" strings)"},
        AssetCase{
            "InPlaceOfTheWrongType",
            R"({"type": "TestSettings", "name": "X", "fallback": {"type": "OtherSettings", "name": "Y"}})",
            R"(asset.json: @X: fallback: the asset written in place is a "OtherSettings", not a TestSettings)"},
        AssetCase{"InPlaceFieldOutOfRange",
                  R"({"type": "TestSettings", "name": "X", "fallback": {"name": "Y", "count": 11}})",
                  "asset.json: @Y: count: 11 is outside 0..10"}),
    [](const auto& info) { return std::string(info.param.name); });

// Values exactly at a field's bounds are the last accepted ones: no problem, the value kept.
TEST_F(AssetsTest, ValuesExactlyAtTheirBoundsAreAccepted) {
    // The fields as written and the values expected after loading. The expected values are given
    // separately so that a bound which is quietly adjusted, rather than kept, is noticed.
    struct Bound {
        const char* json;  // one Gadget's fields
        int power, spawnCount;
    };
    // Numbers the templates, giving "bounds0" and "bounds1", so the second row does not reuse the
    // first one's name.
    int n = 0;
    // Power is limited to 0..5, so the rows take one end each. A spawn's count has a lower end
    // only, 1, and both rows use it.
    for (const Bound& b : {Bound{R"({"type": "Gadget", "power": 0, "spawns": [{"count": 1}]})", 0, 1},
                           Bound{R"({"type": "Gadget", "power": 5, "spawns": [{"count": 1}]})", 5, 1}}) {
        const json file = {{"name", "Root"}, {"components", {json::parse(b.json)}}};
        const engine::GameObject* proto =
            assets().AddTemplateJson("bounds" + std::to_string(n++), file, "bounds.json");
        // Stops the test here if loading failed, since the prototype is read right below. The
        // message prints the row's text and the problems found.
        ASSERT_NE(proto, nullptr) << b.json << ::testing::PrintToString(assets().problems());
        // The list is not emptied between rows, so this also confirms that the rows before left
        // nothing in it.
        EXPECT_TRUE(assets().problems().empty()) << b.json << ::testing::PrintToString(assets().problems());
        const Gadget* g = proto->GetComponent<Gadget>();
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->power, b.power) << b.json;
        // Has to hold before the element is read; indexing an empty list would be undefined
        // behaviour.
        ASSERT_EQ(g->spawns.size(), 1u);
        EXPECT_EQ(g->spawns[0].count, b.spawnCount) << b.json;
    }
    // The data asset counterpart of Bound: count is limited at both ends, 0..10, and speed only
    // from below, at 0.
    struct AssetBound {
        const char* json;
        int count;
        float speed;
    };
    // The two assets need different names, because a second one under a taken name is itself a
    // problem. Speed is written as the whole number 0, so the rows also show that a float field
    // accepts an integer.
    for (const AssetBound& b :
         {AssetBound{R"({"type": "TestSettings", "name": "Low", "count": 0, "speed": 0})", 0, 0.f},
          AssetBound{R"({"type": "TestSettings", "name": "High", "count": 10, "speed": 0})", 10, 0.f}}) {
        auto* s = dynamic_cast<TestSettings*>(assets().AddAssetJson(json::parse(b.json), "bounds.json"));
        ASSERT_NE(s, nullptr) << b.json << ::testing::PrintToString(assets().problems());
        EXPECT_TRUE(assets().problems().empty()) << b.json << ::testing::PrintToString(assets().problems());
        EXPECT_EQ(s->count, b.count) << b.json;
        // Exact comparison is fine here, as 0 has an exact float representation.
        EXPECT_EQ(s->speed, b.speed) << b.json;
    }
}

// Files on disk: broken JSON and broken references, each listed once by the full check.
TEST_F(AssetsTest, CheckAllListsEveryBrokenFileOnce) {
    // The text ends in the middle of a value, so this file fails as JSON before any field is
    // looked at. Write returns the full path, which is what messages about files on disk begin
    // with.
    const std::string badData = Write("data/bad.json", R"({"type": "TestSettings", "name": )");
    // Well-formed, despite the broken files around it, but with a count of 99 where 0..10 is
    // allowed. It shows that the check goes on to fields in other files after one could not be
    // parsed.
    Write("data/ok.json", R"({"type": "TestSettings", "name": "Ok", "count": 99})");
    // The list of children is closed with the wrong bracket, so no template named "broken" can be
    // built.
    const std::string badTemplate = Write("templates/broken.json", R"({"name": "Broken", "children": [}")");
    // Uses the broken template twice, which would give two further messages if each use were
    // reported.
    const std::string user = Write("templates/user.json", R"({"name": "User", "children": [
        {"template": "broken", "name": "One"}, {"template": "broken", "name": "Two"}]})");
    // A scene that reaches the same broken template through a component's field instead of a
    // child. The local name hides the fixture's scene pointer for the rest of this test.
    const std::string scene = Write("scenes/main.json", R"({"objects": [{"name": "M", "components": [
        {"type": "Gadget", "prefab": "broken"}]}]})");
    // Valid JSON of the wrong shape: a list where a scene has to be an object holding "objects".
    const std::string notAScene = Write("scenes/other.json", R"([1, 2])");

    const auto problems = assets().CheckAll();
    // Counts the problems that begin with the given text. Searching backwards from position 0 can
    // match only at the very start, so a path quoted in the middle of another message does not
    // count. Comparing beginnings also leaves the JSON parser's own wording after "invalid JSON: "
    // open.
    auto count = [&](const std::string& prefix) {
        return std::count_if(problems.begin(), problems.end(),
                             [&](const std::string& p) { return p.rfind(prefix, 0) == 0; });
    };
    EXPECT_EQ(count(badData + ": invalid JSON: "), 1);
    EXPECT_EQ(count(root.string() + "/data/ok.json: @Ok: count: 99 is outside 0..10"), 1);
    EXPECT_EQ(count(badTemplate + ": invalid JSON: "), 1);
    // The users of the broken template add nothing: its own problem says it all.
    EXPECT_EQ(count(user + R"(: One: template:)"), 0);
    EXPECT_EQ(count(user + R"(: Two: template:)"), 0);
    EXPECT_EQ(count(scene + R"(: M:Gadget: prefab:)"), 0);
    EXPECT_EQ(count(notAScene + R"(: a scene is {"objects": [...]})"), 1);
    // Six files give four problems: bad.json, ok.json, broken.json and other.json. The total
    // catches a stray message that none of the prefixes above would match.
    EXPECT_EQ(problems.size(), 4u) << ::testing::PrintToString(problems);
}

// Hostile files on disk: numbers out of range, values beyond float range or far out of the
// world, nesting deep enough to overflow a recursive reader. Each is one problem naming the
// file and where in it, and nothing throws or crashes.
TEST_F(AssetsTest, HostileFilesAreOneProblemEachNamingFileAndField) {
    // Repeats the opening text, adds the inner text, then repeats the closing text as often. With
    // depth 2, "[", an empty middle and "]" it gives "[[]]". It builds the text in loops, so the
    // depth of the result puts no load on the stack here.
    auto nested = [](int depth, const std::string& open, const std::string& inner, const std::string& close) {
        std::string s;
        for (int i = 0; i < depth; ++i) s += open;
        s += inner;
        for (int i = 0; i < depth; ++i) s += close;
        return s;
    };
    // One file on disk and the beginning of the only message it may cause. The path is left out of
    // the expected text because the root differs from run to run.
    struct Case {
        const char* name;
        std::string file, text;
        std::string expected;  // after "<root>/<file>: "
    };
    // Numbers beyond a double, such as 1e400, are refused while the text is parsed, so their place
    // is a JSON path like "children[0].components[0].delay" instead of an object path. Values like
    // 1e300 or 1e39 fit a double but exceed a float's limit of about 3.4e38, and 1e6 fits a float
    // but lies outside the world. Each nested child opens an object and a list, so 20000 of them
    // make 40000 levels; the 100000 lists sit inside three outer levels, giving 100003.
    const Case cases[] = {
        {"NumberBeyondDouble", "data/overflow.json",
         R"({"type": "TestSettings", "name": "X", "count": 1e400})", "count: number out of range"},
        {"NumberBeyondDoubleInATemplate", "templates/overflow.json",
         R"({"name": "R", "children": [{"name": "A", "components": [{"type": "Gadget", "delay": -1e999}]}]})",
         "children[0].components[0].delay: number out of range"},
        {"TwentyThousandNestedChildren", "templates/deep.json",
         nested(20000, R"({"name": "A", "children": [)", "", "]}"), "nested 40000 levels deep"},
        {"HundredThousandNestedLists", "templates/lists.json",
         R"({"name": "A", "components": [{"type": "Gadget", "offset": )" + nested(100000, "[", "", "]") +
             "}]}",
         "nested 100003 levels deep"},
        {"FloatBeyondFloatRange", "data/huge.json",
         R"({"type": "TestSettings", "name": "X", "speed": 1e300})",
         "@X: speed: 1e+300 is beyond the range of a float"},
        {"VectorBeyondFloatRange", "templates/vec.json",
         R"({"name": "R", "components": [{"type": "Gadget", "offset": [0, 1e39, 0]}]})",
         ".:Gadget: offset: 1e+39 is beyond the range of a float"},
        {"PositionBeyondFloatRange", "templates/pos.json", R"({"name": "R", "position": [1e300, 0, 0]})",
         ".: position: 1e+300 is beyond the range of a float"},
        {"PositionFarOutOfTheWorld", "templates/far.json",
         R"({"name": "R", "children": [{"name": "Wall", "position": [0, 0, 1e6]}]})",
         "Wall: position: 1000000 is outside the world (-10000..10000)"},
        {"ScaleBeyondFloatRange", "templates/scale.json", R"({"name": "R", "scale": 1e300})",
         ".: scale: 1e+300 is beyond the range of a float"},
        {"FloatForIntBeyondInt", "templates/int.json",
         R"({"name": "R", "components": [{"type": "Gadget", "power": 1e20}]})",
         ".:Gadget: power: 1e+20 does not fit an integer"},
        {"NegativeFloatForIntBeyondInt", "data/int.json",
         R"({"type": "TestSettings", "name": "X", "count": -3e10})",
         "@X: count: -30000000000 does not fit an integer"},
    };
    for (const Case& c : cases) {
        // Adds the row's name to every failure message below, since all rows share one test.
        SCOPED_TRACE(c.name);
        assets().SetRoot(root.string());
        // Empties the folder, so the file of an earlier row cannot add its problem to this one's.
        // The root itself is deleted too; Write creates the directories it needs again.
        std::filesystem::remove_all(root);
        const std::string path = Write(c.file, c.text);
        // Declared outside the macro because a variable made within the checked statement would
        // not be visible after it.
        std::vector<std::string> problems;
        ASSERT_NO_THROW(problems = assets().CheckAll());
        // Must stop the test when it fails, as the first element is read next and the list might
        // be empty.
        ASSERT_EQ(problems.size(), 1u) << ::testing::PrintToString(problems);
        // Matches only the beginning of the message, so any explanation that follows the expected
        // text may change freely.
        EXPECT_EQ(problems[0].rfind(path + ": " + c.expected, 0), 0u) << problems[0];
        // Keeps messages short whatever the input: the file of nested lists alone holds 200000
        // brackets, and quoting that value would make the report unreadable. The path is added to
        // the limit because its length depends on the temporary folder.
        EXPECT_LT(problems[0].size(), path.size() + 300) << "a message quotes the whole value";
    }
}

}  // namespace
}  // namespace assettest
