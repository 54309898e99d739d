#pragma once
// A list of calls on operations of scene objects, components or data assets, authored as
//   [{"target": "Doors/Door1:SlidingDoor", "call": "ADD_POWER"},
//    {"target": "Cops/Cop2:Cop", "call": "Alerted", "arg": "dynamic"}]
// "arg" is a fixed argument, or "dynamic" to pass the value the event is raised with.
#include <string>
#include <vector>
#include "engine/core/Object.h"
#include "engine/core/Value.h"

namespace engine {

struct OpInfo;

struct SceneEventCall {
    std::string target;  // as authored, for messages and cable drawing
    Ref<Object> object;  // GameObject, Component or data asset
    std::string call;
    const OpInfo* op = nullptr;
    Value arg;
    bool dynamicArg = false;
};

class SceneEvent {
public:
    std::vector<SceneEventCall> calls;

    bool empty() const { return calls.empty(); }
    // Makes the calls in list order; calls whose target is gone are skipped.
    void Invoke() const;
    void Invoke(const Value& dynamicArg) const;
    void AddCall(Object& target, const std::string& op, Value arg = {});
};

}  // namespace engine
