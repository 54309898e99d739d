#pragma once
// The crowd's neighbour query: which robbers of the pool lie strictly within the neighbour
// radius of a robber, in pool order. A uniform grid on the ground plane (cells half the
// radius, with a margin) is rebuilt once per crowd step, so a query costs the robbers of a few
// cells instead of the whole pool, and returns exactly the list the plain scan returns:
//  - the same test on the same floats (NeighbourDistanceSq, used by both);
//  - candidates from the 5x5 cells around the robber, a superset of every robber close enough
//    (NeighbourGrid.cpp says why float rounding cannot lose one);
//  - sorted back into pool order.
// Robbers at non-finite positions are never neighbours (every comparison with them fails),
// so they stay out of the grid. When the positions are too spread out for the exactness
// argument (the extent overflows), the grid falls back to the plain scan.
#include <cstdint>
#include <vector>
#include "engine/core/Math.h"

namespace game {

// The neighbour test's squared distance. The grid and the plain scan both call this, so they
// compare bit-identical values.
inline float NeighbourDistanceSq(const engine::Vec3& other, const engine::Vec3& self) {
    const engine::Vec3 d = other - self;
    return glm::dot(d, d);
}

class NeighbourGrid {
public:
    // Indexes `count` positions (pool order) for the squared radius `sqrRadius`. The array must
    // stay alive and unchanged, except through Update(), until the next Build.
    void Build(const engine::Vec3* positions, int count, float sqrRadius);
    // Pool indices j != self with NeighbourDistanceSq(positions[j], p) < sqrRadius, ascending.
    // p is normally positions[self]; self may be -1 (no robber excluded).
    void Query(int self, const engine::Vec3& p, std::vector<int>& out);
    // The same list, and beside each neighbour the squared distance the test computed for it
    // (bit for bit NeighbourDistanceSq(positions[j], p)), so callers need not compute it again.
    void Query(int self, const engine::Vec3& p, std::vector<int>& out, std::vector<float>& sqrDistances);
    // positions[j] was just rewritten; later queries see the new value.
    void Update(int j);

    // The plain scan over the same array (reference and fallback).
    static void Scan(const engine::Vec3* positions, int count, float sqrRadius, int self,
                     const engine::Vec3& p, std::vector<int>& out);
    static void Scan(const engine::Vec3* positions, int count, float sqrRadius, int self,
                     const engine::Vec3& p, std::vector<int>& out, std::vector<float>& sqrDistances);

    enum class Mode { Empty, Grid, Scan };
    Mode mode() const { return mode_; }
    int cellsX() const { return nx_; }
    int cellsZ() const { return nz_; }
    float cellSize() const { return cell_; }

    // Candidates are tested this many at a time; the sorted arrays carry as many entries of
    // padding at their end, so a group may run past the last real one.
    static constexpr int kLanes = 4;

private:
    void Rebuild();
    // The neighbours of p as (pool index << 32 | distance bits) keys, ascending, in keys_;
    // returns how many.
    size_t Collect(int self, const engine::Vec3& p);
    int CellX(float x) const;
    int CellZ(float z) const;
    int CellOf(const engine::Vec3& p) const { return CellZ(p.z) * nx_ + CellX(p.x); }

    const engine::Vec3* positions_ = nullptr;
    int count_ = 0;
    float sqrRadius_ = 0.f;
    Mode mode_ = Mode::Empty;
    bool dirty_ = false;

    float minX_ = 0.f, minZ_ = 0.f, cell_ = 1.f, invCell_ = 1.f;
    int nx_ = 0, nz_ = 0;
    std::vector<int> cellStart_;  // nx*nz + 1 offsets into the sorted arrays
    std::vector<int> cellOf_;     // per pool index; -1 when outside the grid (non-finite)
    std::vector<int> slotOf_;     // per pool index: its place in the sorted arrays
    // The robbers grouped by cell, pool order inside a cell, as contiguous columns (a query
    // reads a row of cells as one run of each), kLanes entries of padding at the end.
    std::vector<int> sortedIndex_;
    std::vector<float> sortedX_, sortedY_, sortedZ_;
    std::vector<int> next_;       // counting-sort cursors
    std::vector<uint64_t> keys_;  // a query's neighbours as keys, then sorted
};

}  // namespace game
