#include "game/crowd/NeighbourGrid.h"

#include <algorithm>
#include <cmath>

namespace game {
namespace {

// Cells are half the radius, widened by a margin: a 5x5 block of them around a robber covers
// 6.25 squared radii (radius-sized cells would need 3x3, 9 squared radii), so fewer robbers
// are tested. Why the block holds every neighbour: a pair that passes the distance test is at
// most the radius apart along x (and z) up to a few float roundings, i.e. under 2 - 2/65 cells.
// Each cell coordinate carries a rounding error below |u| * 2^-22 (a subtraction, a product
// with the inverse cell size, and that inverse); with at most kMaxCellsPerAxis cells per axis
// that is below 2^-8 per coordinate, so the two coordinates differ by less than two cells and
// their floors by at most two.
constexpr float kCellMargin = 1.f + 1.f / 64.f;
constexpr int kCellsPerRadius = 2;
constexpr int kMaxCellsPerAxis = 1 << 14;

bool IsFinite(const engine::Vec3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Neighbour lists are short and nearly sorted (runs of cells): insertion sort wins there.
void SortIndices(std::vector<int>& v) {
    if (v.size() > 48) {
        std::sort(v.begin(), v.end());
        return;
    }
    for (size_t i = 1; i < v.size(); ++i) {
        const int x = v[i];
        size_t k = i;
        while (k > 0 && v[k - 1] > x) {
            v[k] = v[k - 1];
            --k;
        }
        v[k] = x;
    }
}

}  // namespace

void NeighbourGrid::Scan(const engine::Vec3* positions, int count, float sqrRadius, int self,
                         const engine::Vec3& p, std::vector<int>& out) {
    out.clear();
    for (int j = 0; j < count; ++j)
        if (j != self && NeighbourDistanceSq(positions[j], p) < sqrRadius) out.push_back(j);
}

void NeighbourGrid::Build(const engine::Vec3* positions, int count, float sqrRadius) {
    positions_ = positions;
    count_ = count;
    sqrRadius_ = sqrRadius;
    Rebuild();
}

int NeighbourGrid::CellX(float x) const {
    const float u = std::floor((x - minX_) * invCell_);
    return static_cast<int>(std::clamp(u, 0.f, static_cast<float>(nx_ - 1)));
}

int NeighbourGrid::CellZ(float z) const {
    const float u = std::floor((z - minZ_) * invCell_);
    return static_cast<int>(std::clamp(u, 0.f, static_cast<float>(nz_ - 1)));
}

void NeighbourGrid::Rebuild() {
    dirty_ = false;
    // Nothing lies strictly within a radius of zero (or NaN); an infinite radius takes everyone.
    if (!(sqrRadius_ > 0.f) || count_ <= 0) {
        mode_ = Mode::Empty;
        return;
    }
    if (!std::isfinite(sqrRadius_)) {
        mode_ = Mode::Scan;
        return;
    }

    // Bounds of the finite positions on the ground plane.
    float maxX = 0.f, maxZ = 0.f;
    bool any = false;
    for (int j = 0; j < count_; ++j) {
        const engine::Vec3& p = positions_[j];
        if (!IsFinite(p)) continue;
        if (!any) {
            minX_ = maxX = p.x;
            minZ_ = maxZ = p.z;
            any = true;
        } else {
            minX_ = std::min(minX_, p.x);
            maxX = std::max(maxX, p.x);
            minZ_ = std::min(minZ_, p.z);
            maxZ = std::max(maxZ, p.z);
        }
    }
    if (!any) minX_ = maxX = minZ_ = maxZ = 0.f;
    const float ex = maxX - minX_, ez = maxZ - minZ_;
    if (!std::isfinite(ex) || !std::isfinite(ez)) {
        mode_ = Mode::Scan;
        return;
    }

    // Cell size: the radius with its margin, widened when the crowd is spread so far that the
    // grid would need too many cells (a wider cell only adds candidates).
    const double maxCells = 4.0 * count_ + 64.0;
    double cell = std::max({static_cast<double>(std::sqrt(sqrRadius_) * kCellMargin / kCellsPerRadius),
                            static_cast<double>(ex) / (kMaxCellsPerAxis - 1),
                            static_cast<double>(ez) / (kMaxCellsPerAxis - 1), 1e-30});
    while ((std::floor(ex / cell) + 1.0) * (std::floor(ez / cell) + 1.0) > maxCells) cell *= 2.0;
    cell_ = static_cast<float>(cell);
    invCell_ = 1.f / cell_;
    nx_ = static_cast<int>(
        std::min<double>(std::floor(ex * static_cast<double>(invCell_)) + 1.0, kMaxCellsPerAxis));
    nz_ = static_cast<int>(
        std::min<double>(std::floor(ez * static_cast<double>(invCell_)) + 1.0, kMaxCellsPerAxis));
    mode_ = Mode::Grid;

    // Counting sort of the pool by cell, stable, so each cell lists its robbers in pool order.
    const size_t cells = static_cast<size_t>(nx_) * static_cast<size_t>(nz_);
    cellStart_.assign(cells + 1, 0);
    cellOf_.resize(static_cast<size_t>(count_));
    slotOf_.resize(static_cast<size_t>(count_));
    for (int j = 0; j < count_; ++j) {
        const engine::Vec3& p = positions_[j];
        const int c = IsFinite(p) ? CellOf(p) : -1;
        cellOf_[static_cast<size_t>(j)] = c;
        if (c >= 0) ++cellStart_[static_cast<size_t>(c) + 1];
    }
    for (size_t c = 0; c < cells; ++c) cellStart_[c + 1] += cellStart_[c];
    const int placed = cellStart_[cells];
    sortedIndex_.resize(static_cast<size_t>(placed));
    sortedPos_.resize(static_cast<size_t>(placed));
    next_.assign(cellStart_.begin(), cellStart_.end() - 1);
    for (int j = 0; j < count_; ++j) {
        const int c = cellOf_[static_cast<size_t>(j)];
        if (c < 0) {
            slotOf_[static_cast<size_t>(j)] = -1;
            continue;
        }
        const int slot = next_[static_cast<size_t>(c)]++;
        slotOf_[static_cast<size_t>(j)] = slot;
        sortedIndex_[static_cast<size_t>(slot)] = j;
        sortedPos_[static_cast<size_t>(slot)] = positions_[j];
    }
}

void NeighbourGrid::Update(int j) {
    if (mode_ != Mode::Grid || dirty_ || j < 0 || j >= count_) return;
    const engine::Vec3& p = positions_[j];
    const int slot = slotOf_[static_cast<size_t>(j)];
    const bool finite = IsFinite(p);
    const bool inBox = finite && p.x >= minX_ && p.z >= minZ_ &&
                       p.x <= minX_ + cell_ * static_cast<float>(nx_) &&
                       p.z <= minZ_ + cell_ * static_cast<float>(nz_);
    if (!inBox || slot < 0 || CellOf(p) != cellOf_[static_cast<size_t>(j)]) {
        dirty_ = true;  // moved to another cell: rebuilt before the next query
        return;
    }
    sortedPos_[static_cast<size_t>(slot)] = p;
}

void NeighbourGrid::Query(int self, const engine::Vec3& p, std::vector<int>& out) {
    if (dirty_) Rebuild();
    out.clear();
    if (mode_ == Mode::Empty) return;
    if (mode_ == Mode::Scan) {
        Scan(positions_, count_, sqrRadius_, self, p, out);
        return;
    }
    if (!IsFinite(p)) return;  // every distance to it is NaN or infinite
    const int cx = CellX(p.x), cz = CellZ(p.z);
    const int x0 = std::max(cx - kCellsPerRadius, 0), x1 = std::min(cx + kCellsPerRadius, nx_ - 1);
    const int z0 = std::max(cz - kCellsPerRadius, 0), z1 = std::min(cz + kCellsPerRadius, nz_ - 1);
    // The cells of one row of the block are contiguous in the sorted arrays.
    int begin[2 * kCellsPerRadius + 1], end[2 * kCellsPerRadius + 1];
    size_t candidates = 0;
    const int rows = z1 - z0 + 1;
    for (int r = 0; r < rows; ++r) {
        const size_t row = static_cast<size_t>(z0 + r) * static_cast<size_t>(nx_);
        begin[r] = cellStart_[row + static_cast<size_t>(x0)];
        end[r] = cellStart_[row + static_cast<size_t>(x1) + 1];
        candidates += static_cast<size_t>(end[r] - begin[r]);
    }
    // Every candidate is written, and kept only when it passes (no branch to mispredict).
    out.resize(candidates);
    int* dst = out.data();
    size_t kept = 0;
    const float r2 = sqrRadius_;
    for (int r = 0; r < rows; ++r)
        for (int k = begin[r]; k < end[r]; ++k) {
            const int j = sortedIndex_[static_cast<size_t>(k)];
            dst[kept] = j;
            kept += static_cast<size_t>((NeighbourDistanceSq(sortedPos_[static_cast<size_t>(k)], p) < r2) &
                                        (j != self));
        }
    out.resize(kept);
    SortIndices(out);
}

}  // namespace game
