#pragma once
// Copies of live or prototype objects map the original's objects to their copies.
#include <unordered_map>

namespace engine {

class Object;

class CloneMap {
public:
    void Add(const Object* from, Object* to) { map_[from] = to; }
    // The copy of o when o lies inside the copied tree; o itself otherwise.
    Object* Map(Object* o) const {
        auto it = map_.find(o);
        return it == map_.end() ? o : it->second;
    }

private:
    std::unordered_map<const Object*, Object*> map_;
};

}  // namespace engine
