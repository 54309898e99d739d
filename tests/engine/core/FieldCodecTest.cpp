// The field codecs on their own (FieldCodec.h is included first, so it must compile alone):
// a field of a record type nobody registered is a load error on that field, never a throw,
// and every content error has one shape.
#include "engine/core/FieldCodec.h"

#include <gtest/gtest.h>
#include "engine/core/ContentError.h"

namespace {

using engine::ContentError;
using engine::FieldCodec;
using engine::json;
using engine::LoadContext;

struct NeverRegistered {
    int value = 4;
};

TEST(FieldCodecTest, RecordOfAnUnregisteredTypeIsALoadErrorOnItsField) {
    LoadContext ctx;
    ctx.file = "levels/a.json";
    ctx.objectPath = "Doors/Door1:SlidingDoor";
    ctx.field = "settings";
    NeverRegistered r;
    FieldCodec<NeverRegistered>::Read(r, json::parse(R"({"value": 9})"), ctx);
    ASSERT_EQ(ctx.errors().size(), 1u);
    EXPECT_EQ(
        ctx.errors()[0].rfind("levels/a.json: Doors/Door1:SlidingDoor: settings: a record of a type", 0), 0u)
        << ctx.errors()[0];
    EXPECT_EQ(r.value, 4) << "the field keeps its default";
    EXPECT_TRUE(FieldCodec<NeverRegistered>::Write(r).is_null());
}

TEST(FieldCodecTest, ContentErrorsHaveOneShape) {
    struct Case {
        ContentError error;
        const char* text;
    };
    const Case cases[] = {
        {{"a.json", "Doors/Door1", "speed", "expected a number"},
         "a.json: Doors/Door1: speed: expected a number"},
        {{"a.json", "", "speed", "expected a number"}, "a.json: speed: expected a number"},
        {{"s.json", "steps[2]", "", "no action"}, "s.json: steps[2]: no action"},
        {{"a.json", "", "", "not valid JSON"}, "a.json: not valid JSON"},
        {{"", "", "", "no file"}, "no file"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.error.Text(), c.text);
    LoadContext ctx;
    ctx.file = "a.json";
    ctx.field = "speed";
    ctx.Error("expected a number");
    EXPECT_EQ(ctx.errors().at(0), "a.json: speed: expected a number")
        << "the loader formats through the same shape";
}

}  // namespace
