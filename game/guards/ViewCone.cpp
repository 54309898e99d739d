/*
 * Builds the cone in two stages that share no state beyond their arguments. CollectConePoints
 * sweeps rays from left to right through ViewCast and calls FindEdge wherever two neighbours
 * disagree; BuildFan then turns that ordered outline into triangles. The order of the points
 * matters, because each triangle joins two consecutive ones.
 */
#include "game/guards/ViewCone.h"

#include <cmath>

namespace game {

using engine::Vec3;

Vec3 DirFromGlobalAngle(float angleInDegrees) {
    const float r = angleInDegrees * 0.017453292f;
    return {std::sin(r), 0.f, std::cos(r)};
}

int ConeSteps(float viewAngle, float meshResolution) {
    const float steps = std::nearbyint(viewAngle * meshResolution);
    // Half to even means 2.5 gives 2 and 0.5 gives 0.
    return steps >= 1.f ? static_cast<int>(steps) : 0;
}

ViewCastInfo ViewCast(const SightRay& ray, const Vec3& eye, float viewRadius, float globalAngle) {
    const Vec3 dir = DirFromGlobalAngle(globalAngle);
    Vec3 point;
    float distance = 0.f;
    if (ray.Cast(eye, dir, viewRadius, point, distance)) return {true, point, distance, globalAngle};
    // A miss reports the full radius as its distance, so two misses never differ in dst and
    // FindEdge can compare any pair of casts.
    return {false, eye + dir * viewRadius, viewRadius, globalAngle};
}

EdgeInfo FindEdge(const SightRay& ray, const Vec3& eye, const ConeShape& shape, const ViewCastInfo& min,
                  const ViewCastInfo& max) {
    float minAngle = min.angle;
    float maxAngle = max.angle;
    EdgeInfo edge;
    for (int i = 0; i < shape.edgeResolveIterations; ++i) {
        const float angle = (minAngle + maxAngle) / 2.f;
        const ViewCastInfo cast = ViewCast(ray, eye, shape.viewRadius, angle);
        const bool exceeded = std::fabs(min.dst - cast.dst) > shape.edgeDstThreshold;
        // A probe that matches min moves the lower bound up, any other moves the upper bound down.
        // Between 10 and 12 degrees the first probe is at 11; six halvings narrow the gap to about
        // 0.03 degrees. If no probe lands on one side, that side's point stays zero.
        if (cast.hit == min.hit && !exceeded) {
            minAngle = angle;
            edge.pointA = cast.point;
        } else {
            maxAngle = angle;
            edge.pointB = cast.point;
        }
    }
    return edge;
}

void CollectConePoints(const SightRay& ray, const Vec3& eye, float yaw, const ConeShape& shape, int steps,
                       std::vector<Vec3>& points) {
    points.clear();
    // There are steps + 1 rays: 90 degrees in 45 steps puts them 2 degrees apart, from yaw - 45 to
    // yaw + 45.
    const float step = shape.viewAngle / static_cast<float>(steps);
    const float first = yaw - shape.viewAngle / 2.f;
    ViewCastInfo previous;
    for (int i = 0; i <= steps; ++i) {
        const ViewCastInfo cast = ViewCast(ray, eye, shape.viewRadius, first + step * static_cast<float>(i));
        if (i > 0) {
            const bool otherWall =
                previous.hit && cast.hit && std::fabs(previous.dst - cast.dst) > shape.edgeDstThreshold;
            if (previous.hit != cast.hit || otherWall) {
                const EdgeInfo edge = FindEdge(ray, eye, shape, previous, cast);
                // A zero vector is the "not found" mark; adding it would pull the outline to the
                // world origin.
                if (edge.pointA != Vec3{0.f}) points.push_back(edge.pointA);
                if (edge.pointB != Vec3{0.f}) points.push_back(edge.pointB);
            }
        }
        points.push_back(cast.point);
        previous = cast;
    }
}

void BuildFan(const std::vector<Vec3>& points, const engine::Mat4& worldToLocal, std::vector<Vec3>& vertices,
              std::vector<uint32_t>& triangles) {
    vertices.clear();
    triangles.clear();
    vertices.push_back(Vec3{0.f});
    for (const Vec3& p : points) vertices.push_back(Vec3{worldToLocal * engine::Vec4{p, 1.f}});
    // Three points give the triangles 0 1 2 and 0 2 3. Writing k + 1 < size() keeps an empty list
    // from wrapping the unsigned size below zero.
    for (size_t k = 0; k + 1 < points.size(); ++k) {
        triangles.push_back(0);
        triangles.push_back(static_cast<uint32_t>(k + 1));
        triangles.push_back(static_cast<uint32_t>(k + 2));
    }
}

}  // namespace game
