#pragma once
// `lootloop --field-reference`: every registered component, data asset and record with its
// authored fields (type, default, limits, meaning) and the operations scene events may call,
// as Markdown. docs/field-reference.md is this output; a test keeps it current.
#include <string>

namespace app {

std::string FieldReferenceMarkdown();

}  // namespace app
