#include "game/crowd/WaypointIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {
namespace {

using engine::Vec3;

// Cells a hair wider than the reach; see NeighbourGrid.cpp for why the margin and the limit on
// cells per axis make the 3x3 block around a robber hold everything within reach.
constexpr float kCellMargin = 1.f + 1.f / 64.f;
constexpr int kMaxCellsPerAxis = 1 << 14;

float DistanceSq(const Vec3& w, const Vec3& p) {
    return engine::math::SqrMagnitude(w - p);
}

bool IsFinite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

int Scan(const Vec3* w, size_t n, const Vec3& p) {
    int target = -1;
    for (size_t i = 0; i < n; ++i)
        if (DistanceSq(w[i], p) < WaypointIndex::kReachSq) target = static_cast<int>(i);
    if (target >= 0) return target;
    float best = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < n; ++i) {
        const float d = DistanceSq(w[i], p);
        if (d < best) {
            best = d;
            target = static_cast<int>(i);
        }
    }
    return target;
}

}  // namespace

int WaypointIndex::ChooseByScan(const std::vector<Vec3>& waypoints, const Vec3& p) {
    return Scan(waypoints.data(), waypoints.size(), p);
}

void WaypointIndex::Build(const std::vector<Vec3>& waypoints) {
    data_ = waypoints.data();
    size_ = waypoints.size();
    built_ = true;
    grid_ = false;
    if (size_ < kScanBelow || !std::all_of(waypoints.begin(), waypoints.end(), IsFinite)) return;

    minX_ = maxX_ = waypoints[0].x;
    minZ_ = maxZ_ = waypoints[0].z;
    for (const Vec3& w : waypoints) {
        minX_ = std::min(minX_, w.x);
        maxX_ = std::max(maxX_, w.x);
        minZ_ = std::min(minZ_, w.z);
        maxZ_ = std::max(maxZ_, w.z);
    }
    const float ex = maxX_ - minX_, ez = maxZ_ - minZ_;
    if (!std::isfinite(ex) || !std::isfinite(ez)) return;
    const double maxCells = 4.0 * static_cast<double>(size_) + 64.0;
    double cell = std::max({std::sqrt(static_cast<double>(kReachSq)) * kCellMargin,
                            static_cast<double>(ex) / (kMaxCellsPerAxis - 1),
                            static_cast<double>(ez) / (kMaxCellsPerAxis - 1)});
    while ((std::floor(ex / cell) + 1.0) * (std::floor(ez / cell) + 1.0) > maxCells) cell *= 2.0;
    cell_ = static_cast<float>(cell);
    invCell_ = 1.f / cell_;
    nx_ = static_cast<int>(
        std::min<double>(std::floor(ex * static_cast<double>(invCell_)) + 1.0, kMaxCellsPerAxis));
    nz_ = static_cast<int>(
        std::min<double>(std::floor(ez * static_cast<double>(invCell_)) + 1.0, kMaxCellsPerAxis));

    // Counting sort by cell; indices stay ascending within a cell.
    const size_t cells = static_cast<size_t>(nx_) * static_cast<size_t>(nz_);
    cellStart_.assign(cells + 1, 0);
    std::vector<int> cellOf(size_);
    for (size_t i = 0; i < size_; ++i) {
        cellOf[i] = CellZ(waypoints[i].z) * nx_ + CellX(waypoints[i].x);
        ++cellStart_[static_cast<size_t>(cellOf[i]) + 1];
    }
    for (size_t c = 0; c < cells; ++c) cellStart_[c + 1] += cellStart_[c];
    std::vector<int> next(cellStart_.begin(), cellStart_.end() - 1);
    sorted_.resize(size_);
    for (size_t i = 0; i < size_; ++i)
        sorted_[static_cast<size_t>(next[static_cast<size_t>(cellOf[i])]++)] = static_cast<int>(i);
    grid_ = true;
}

int WaypointIndex::CellX(float x) const {
    const float u = std::floor((x - minX_) * invCell_);
    return static_cast<int>(std::clamp(u, 0.f, static_cast<float>(nx_ - 1)));
}

int WaypointIndex::CellZ(float z) const {
    const float u = std::floor((z - minZ_) * invCell_);
    return static_cast<int>(std::clamp(u, 0.f, static_cast<float>(nz_ - 1)));
}

int WaypointIndex::Choose(const Vec3& p) const {
    if (!grid_ || !IsFinite(p)) return Scan(data_, size_, p);
    // Within reach: the furthest along the way.
    const int cx = CellX(p.x), cz = CellZ(p.z);
    int target = -1;
    for (int z = std::max(cz - 1, 0); z <= std::min(cz + 1, nz_ - 1); ++z) {
        const size_t row = static_cast<size_t>(z) * static_cast<size_t>(nx_);
        const int begin = cellStart_[row + static_cast<size_t>(std::max(cx - 1, 0))];
        const int end = cellStart_[row + static_cast<size_t>(std::min(cx + 1, nx_ - 1)) + 1];
        for (int k = begin; k < end; ++k) {
            const int i = sorted_[static_cast<size_t>(k)];
            if (i > target && DistanceSq(data_[i], p) < kReachSq) target = i;
        }
    }
    return target >= 0 ? target : Nearest(p);
}

int WaypointIndex::Nearest(const Vec3& p) const {
    // Ring search from the robber's cell, clamped into the grid.
    const int cx = CellX(p.x), cz = CellZ(p.z);
    // How far the robber lies outside the way's box along x and z (every waypoint is at least
    // that far away).
    const float dxOut = std::max({0.f, minX_ - p.x, p.x - maxX_});
    const float dzOut = std::max({0.f, minZ_ - p.z, p.z - maxZ_});
    // A lower bound of the squared distance to every waypoint in ring r or beyond (Chebyshev
    // distance r or more from the robber's cell): such a cell is more than r - 1 cells away
    // along x or along z. An eighth of a cell and a relative 1e-4 cover every rounding.
    // Infinite when no cell is left.
    auto bound = [&](int r) {
        const float ring = std::max(0.f, (static_cast<float>(r) - 1.125f) * cell_);
        float b = std::numeric_limits<float>::infinity();
        if (cz - r >= 0 || cz + r <= nz_ - 1)
            b = std::min(b, dxOut * dxOut + std::max(dzOut, ring) * std::max(dzOut, ring));
        if (cx - r >= 0 || cx + r <= nx_ - 1)
            b = std::min(b, std::max(dxOut, ring) * std::max(dxOut, ring) + dzOut * dzOut);
        return b * (1.f - 1e-4f);
    };
    float best = std::numeric_limits<float>::infinity();
    int bestIndex = -1;
    auto visit = [&](int x, int z) {
        const size_t c = static_cast<size_t>(z) * static_cast<size_t>(nx_) + static_cast<size_t>(x);
        for (int k = cellStart_[c]; k < cellStart_[c + 1]; ++k) {
            const int i = sorted_[static_cast<size_t>(k)];
            const float d = DistanceSq(data_[i], p);
            if (d < best || (d == best && bestIndex >= 0 && i < bestIndex)) {
                best = d;
                bestIndex = i;
            }
        }
    };
    for (int r = 0;; ++r) {
        const float lower = bound(r);
        if (lower == std::numeric_limits<float>::infinity() || (bestIndex >= 0 && lower > best)) break;
        if (r == 0) {
            visit(cx, cz);
            continue;
        }
        const int x0 = cx - r, x1 = cx + r, z0 = cz - r, z1 = cz + r;
        for (int x = std::max(x0, 0); x <= std::min(x1, nx_ - 1); ++x) {
            if (z0 >= 0) visit(x, z0);
            if (z1 < nz_) visit(x, z1);
        }
        for (int z = std::max(z0 + 1, 0); z <= std::min(z1 - 1, nz_ - 1); ++z) {
            if (x0 >= 0) visit(x0, z);
            if (x1 < nx_) visit(x1, z);
        }
    }
    return bestIndex;
}

}  // namespace game
