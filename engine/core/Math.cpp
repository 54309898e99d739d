/*
 * Provides the scalar, vector and rotation maths, with angles in degrees at the interface and
 * radians only around the glm and standard calls. The functions keep no state; the velocity of
 * SmoothDamp belongs to the caller, who must pass the same variable on each step. EulerAngles
 * undoes the rotation order set by Euler, and RotateTowards combines Angle and Slerp.
 */
#include "engine/core/Math.h"

#include <cmath>
#include <fmt/format.h>

namespace engine {

Color Color::Lerp(const Color& a, const Color& b, float t) {
    t = math::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

namespace math {

float InverseLerp(float a, float b, float v) {
    // Equal ends would divide by zero. Reversed ends work: a = 20, b = 10, v = 15 gives 0.5.
    return a == b ? 0.f : Clamp01((v - a) / (b - a));
}

float RoundToEven(float v) {
    // nearbyint follows the current rounding mode, by default halves to even: 2.5 gives 2 and 3.5
    // gives 4.
    return std::nearbyint(v);
}
int RoundToInt(float v) {
    return static_cast<int>(std::nearbyint(v));
}

Vec3 Normalized(const Vec3& v) {
    const float len = glm::length(v);
    return len > 1e-5f ? v / len : Vec3{0.f};
}
Vec2 Normalized(const Vec2& v) {
    const float len = glm::length(v);
    return len > 1e-5f ? v / len : Vec2{0.f};
}

Vec3 ClampMagnitude(const Vec3& v, float maxLength) {
    const float sq = glm::dot(v, v);
    if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
    return v;
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    const Vec3 d = target - current;
    const float sq = glm::dot(d, d);
    // The zero test prevents a division by zero below. A negative maxDelta moves away from the
    // target: from 0 towards 10 on one axis with -2 gives -2.
    if (sq == 0.f || (maxDelta >= 0.f && sq <= maxDelta * maxDelta)) return target;
    return current + d / std::sqrt(sq) * maxDelta;
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float Angle(const Vec3& from, const Vec3& to) {
    const float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denom < 1e-15f) return 0.f;
    // Rounding can push the quotient just past 1, where acos would return NaN.
    const float d = Clamp(glm::dot(from, to) / denom, -1.f, 1.f);
    return std::acos(d) * kRad2Deg;
}

// The sign tells whether the cross product points along axis. From +z to +x about +y gives +90,
// matching clockwise yaw.
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
    const float a = Angle(from, to);
    const Vec3 c = glm::cross(from, to);
    return glm::dot(axis, c) < 0.f ? -a : a;
}

// Shortest turn, in the range above -180 up to 180: from 350 to 10 gives 20, from 10 to 350 gives
// -20.
float DeltaAngle(float current, float target) {
    float d = std::fmod(target - current, 360.f);
    if (d < 0) d += 360.f;
    if (d > 180.f) d -= 360.f;
    return d;
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.f / smoothTime;
    const float x = omega * dt;
    // A rational approximation of e^-x, which stays between 0 and 1 for positive x, so a long step
    // does not make the motion unstable.
    const float exp = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    const float originalTo = target;
    const float maxChange = maxSpeed * smoothTime;
    // Limiting the distance limits the speed; the working target is then moved to match, and
    // originalTo keeps the real one.
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // True when the result has passed the real target; it is then set to the target and the
    // velocity becomes zero.
    if ((originalTo - current > 0.f) == (output > originalTo)) {
        output = originalTo;
        velocity = dt > 0.f ? (output - originalTo) / dt : 0.f;
    }
    return output;
}

Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float maxSpeed,
                float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.f / smoothTime;
    const float x = omega * dt;
    const float exp = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vec3 change = current - target;
    const Vec3 originalTo = target;
    // The whole vector is shortened, which keeps its direction; clamping each axis would bend the
    // path.
    change = ClampMagnitude(change, maxSpeed * smoothTime);
    const Vec3 tgt = current - change;
    const Vec3 temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * exp;
    Vec3 output = tgt + (change + temp) * exp;
    // A positive product means the output lies beyond the target in the direction of travel.
    if (glm::dot(originalTo - current, output - originalTo) > 0.f) {
        output = originalTo;
        velocity = dt > 0.f ? (output - originalTo) / dt : Vec3{0.f};
    }
    return output;
}

Quat AngleAxis(float degrees, const Vec3& axis) {
    return glm::angleAxis(degrees * kDeg2Rad, Normalized(axis));
}

Quat Euler(const Vec3& d) {
    const Quat qx = glm::angleAxis(d.x * kDeg2Rad, Vec3{1, 0, 0});
    const Quat qy = glm::angleAxis(d.y * kDeg2Rad, Vec3{0, 1, 0});
    const Quat qz = glm::angleAxis(d.z * kDeg2Rad, Vec3{0, 0, 1});
    // Quaternion products act from right to left, so qz turns first. EulerAngles depends on this
    // order.
    return qy * qx * qz;
}

Vec3 EulerAngles(const Quat& qIn) {
    const Quat q = glm::normalize(qIn);
    // Inverse of qy * qx * qz: matrix element m[2][1] (row 1, col 2) gives -sin(x).
    const glm::mat3 m = glm::mat3_cast(q);
    const float sx = Clamp(-m[2][1], -1.f, 1.f);
    float x = std::asin(sx);
    float y, z;
    // Near 90 degrees of pitch, y and z turn about the same line and cannot be told apart. The
    // other branch gives the whole turn to y and sets z to 0.
    if (std::fabs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.f;
    }
    auto wrap = [](float deg) {
        deg = std::fmod(deg, 360.f);
        if (deg < 0) deg += 360.f;
        // A tiny negative angle plus 360 can round to exactly 360, which must become 0.
        if (deg >= 360.f) deg -= 360.f;
        return deg;
    };
    return {wrap(x * kRad2Deg), wrap(y * kRad2Deg), wrap(z * kRad2Deg)};
}

Quat LookRotation(const Vec3& forwardIn, const Vec3& upIn) {
    const Vec3 f = Normalized(forwardIn);
    if (glm::dot(f, f) == 0.f) return Quat{1, 0, 0, 0};
    Vec3 r = glm::cross(upIn, f);
    if (glm::dot(r, r) < 1e-12f) {
        // Forward parallel to up: pick any right axis.
        r = glm::cross(Vec3{1, 0, 0}, f);
        // The x axis fails as well when forward lies along it, so z is the last choice.
        if (glm::dot(r, r) < 1e-12f) r = glm::cross(Vec3{0, 0, 1}, f);
    }
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m;
    m[0] = r;
    m[1] = u;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

Quat Slerp(const Quat& a, const Quat& bIn, float t) {
    t = Clamp01(t);
    Quat b = bIn;
    // b and -b are the same rotation; flipping the sign picks the shorter arc.
    if (glm::dot(a, b) < 0.f) b = -b;
    const Quat q{a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    const float len = glm::length(q);
    return len > 1e-8f ? q / len : b;
}

float Angle(const Quat& a, const Quat& b) {
    const float d = std::min(std::fabs(glm::dot(a, b)), 1.f);
    // The dot product is the cosine of half the angle, hence the factor 2. Rotations less than
    // about 0.16 degrees apart count as equal.
    return d > 1.f - 1e-6f ? 0.f : std::acos(d) * 2.f * kRad2Deg;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    const float angle = Angle(from, to);
    // Avoids dividing by zero and lands exactly on the target.
    if (angle == 0.f) return to;
    // The step is approximate, since Slerp blends linearly: 30 degrees of a 90 degree turn gives t
    // = 1/3 and turns about 29.3.
    return Slerp(from, to, std::min(1.f, maxDegrees / angle));
}

std::string ToString(const Vec3& v) {
    return fmt::format("({:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z);
}

}  // namespace math
}  // namespace engine
