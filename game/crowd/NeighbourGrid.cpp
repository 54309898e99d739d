#include "game/crowd/NeighbourGrid.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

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

// kLanes floats or ints at once, on whatever vector unit the target has (or none): the same
// IEEE operations as the scalar code, lane by lane.
using F4 = float __attribute__((vector_size(16)));
using I4 = int32_t __attribute__((vector_size(16)));
using U2 = uint64_t __attribute__((vector_size(16)));
static_assert(sizeof(F4) == NeighbourGrid::kLanes * sizeof(float));

template <class V, class T>
V Load(const T* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
F4 Splat(float v) {
    return F4{v, v, v, v};
}

// A neighbour as one sortable key: its pool index above the bits of its squared distance (a
// distance that passed the test is finite and non-negative, so its bits are its own). The
// query builds the keys by interleaving the two in a vector, low word first.
static_assert(std::endian::native == std::endian::little);
int KeyIndex(uint64_t k) {
    return static_cast<int>(static_cast<uint32_t>(k >> 32));
}
float KeyDistance(uint64_t k) {
    const uint32_t bits = static_cast<uint32_t>(k);
    float d2;
    std::memcpy(&d2, &bits, sizeof d2);
    return d2;
}

// Neighbour lists are short and nearly sorted (runs of cells): insertion sort wins there.
void SortKeys(uint64_t* v, size_t n) {
    if (n > 48) {
        std::sort(v, v + n);
        return;
    }
    for (size_t i = 1; i < n; ++i) {
        const uint64_t x = v[i];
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

void NeighbourGrid::Scan(const engine::Vec3* positions, int count, float sqrRadius, int self,
                         const engine::Vec3& p, std::vector<int>& out, std::vector<float>& sqrDistances) {
    out.clear();
    sqrDistances.clear();
    for (int j = 0; j < count; ++j) {
        const float d2 = NeighbourDistanceSq(positions[j], p);
        if (j != self && d2 < sqrRadius) {
            out.push_back(j);
            sqrDistances.push_back(d2);
        }
    }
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
    const size_t padded = static_cast<size_t>(placed) + kLanes;
    sortedIndex_.resize(padded);
    sortedX_.resize(padded);
    sortedY_.resize(padded);
    sortedZ_.resize(padded);
    keys_.resize(padded);
    next_.assign(cellStart_.begin(), cellStart_.end() - 1);
    for (int j = 0; j < count_; ++j) {
        const int c = cellOf_[static_cast<size_t>(j)];
        if (c < 0) {
            slotOf_[static_cast<size_t>(j)] = -1;
            continue;
        }
        const size_t slot = static_cast<size_t>(next_[static_cast<size_t>(c)]++);
        slotOf_[static_cast<size_t>(j)] = static_cast<int>(slot);
        sortedIndex_[slot] = j;
        sortedX_[slot] = positions_[j].x;
        sortedY_[slot] = positions_[j].y;
        sortedZ_[slot] = positions_[j].z;
    }
    // The padding is nobody: NaN fails every comparison.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (size_t k = static_cast<size_t>(placed); k < padded; ++k) {
        sortedIndex_[k] = -1;
        sortedX_[k] = sortedY_[k] = sortedZ_[k] = nan;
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
    sortedX_[static_cast<size_t>(slot)] = p.x;
    sortedY_[static_cast<size_t>(slot)] = p.y;
    sortedZ_[static_cast<size_t>(slot)] = p.z;
}

size_t NeighbourGrid::Collect(int self, const engine::Vec3& p) {
    const int cx = CellX(p.x), cz = CellZ(p.z);
    const int x0 = std::max(cx - kCellsPerRadius, 0), x1 = std::min(cx + kCellsPerRadius, nx_ - 1);
    const int z0 = std::max(cz - kCellsPerRadius, 0), z1 = std::min(cz + kCellsPerRadius, nz_ - 1);
    const float px = p.x, py = p.y, pz = p.z, r2 = sqrRadius_;
    const int* index = sortedIndex_.data();
    const float* xs = sortedX_.data();
    const float* ys = sortedY_.data();
    const float* zs = sortedZ_.data();
    // The cells of one row of the block are contiguous in the sorted arrays. Candidates are
    // tested kLanes at a time (the padding covers the read past a row's end, whose lanes are
    // masked), and each lane's key is written and kept only when it passes: no branch per
    // candidate to mispredict, and no trip through memory between the test and the packing.
    const F4 px4 = Splat(px), py4 = Splat(py), pz4 = Splat(pz), r24 = Splat(r2);
    const I4 lanes = {0, 1, 2, 3};
    uint64_t* dst = keys_.data();
    size_t kept = 0;
    for (int z = z0; z <= z1; ++z) {
        const size_t row = static_cast<size_t>(z) * static_cast<size_t>(nx_);
        const int begin = cellStart_[row + static_cast<size_t>(x0)];
        const int end = cellStart_[row + static_cast<size_t>(x1) + 1];
        for (int k = begin; k < end; k += kLanes) {
            const size_t s = static_cast<size_t>(k);
            // NeighbourDistanceSq's sum, in its order, lane by lane.
            const F4 dx = Load<F4>(xs + s) - px4, dy = Load<F4>(ys + s) - py4, dz = Load<F4>(zs + s) - pz4;
            const F4 d2 = dx * dx + dy * dy + dz * dz;
            const I4 j = Load<I4>(index + s);
            const I4 ok = (d2 < r24) & (j != self) & (lanes < end - k);
            const I4 bits = reinterpret_cast<I4>(d2);
            const U2 lo = reinterpret_cast<U2>(__builtin_shufflevector(bits, j, 0, 4, 1, 5));
            const U2 hi = reinterpret_cast<U2>(__builtin_shufflevector(bits, j, 2, 6, 3, 7));
            // A pass is -1.
            dst[kept] = lo[0];
            kept -= static_cast<size_t>(static_cast<ptrdiff_t>(ok[0]));
            dst[kept] = lo[1];
            kept -= static_cast<size_t>(static_cast<ptrdiff_t>(ok[1]));
            dst[kept] = hi[0];
            kept -= static_cast<size_t>(static_cast<ptrdiff_t>(ok[2]));
            dst[kept] = hi[1];
            kept -= static_cast<size_t>(static_cast<ptrdiff_t>(ok[3]));
        }
    }
    SortKeys(dst, kept);
    return kept;
}

void NeighbourGrid::Query(int self, const engine::Vec3& p, std::vector<int>& out) {
    if (dirty_) Rebuild();
    if (mode_ == Mode::Scan) {
        Scan(positions_, count_, sqrRadius_, self, p, out);
        return;
    }
    // Every distance to a non-finite point is NaN or infinite.
    const size_t kept = mode_ == Mode::Grid && IsFinite(p) ? Collect(self, p) : 0;
    out.resize(kept);  // from the last list's size: only what grows is cleared first
    for (size_t k = 0; k < kept; ++k) out[k] = KeyIndex(keys_[k]);
}

void NeighbourGrid::Query(int self, const engine::Vec3& p, std::vector<int>& out,
                          std::vector<float>& sqrDistances) {
    if (dirty_) Rebuild();
    if (mode_ == Mode::Scan) {
        Scan(positions_, count_, sqrRadius_, self, p, out, sqrDistances);
        return;
    }
    const size_t kept = mode_ == Mode::Grid && IsFinite(p) ? Collect(self, p) : 0;
    out.resize(kept);
    sqrDistances.resize(kept);
    for (size_t k = 0; k < kept; ++k) {
        out[k] = KeyIndex(keys_[k]);
        sqrDistances[k] = KeyDistance(keys_[k]);
    }
}

}  // namespace game
