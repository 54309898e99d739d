#pragma once
// Math conventions of the game: y up, ground in x-z, +z forward, yaw clockwise from above.
#define GLM_FORCE_SILENT_WARNINGS
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
    Vec4 vec() const { return {r, g, b, a}; }
    static Color FromVec(const Vec4& v) { return {v.x, v.y, v.z, v.w}; }
    static Color Lerp(const Color& a, const Color& b, float t);
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

namespace math {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.f;
constexpr float kRad2Deg = 180.f / kPi;

inline float Clamp01(float t) {
    return t < 0.f ? 0.f : (t > 1.f ? 1.f : t);
}
inline float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
// Lerp factors are clamped to 0..1.
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * Clamp01(t);
}
float InverseLerp(float a, float b, float v);
// "Halves to even" rounding.
float RoundToEven(float v);
int RoundToInt(float v);

// A copy of v scaled to length 1; vectors shorter than 1e-5 give zero.
Vec3 Normalized(const Vec3& v);
Vec2 Normalized(const Vec2& v);
inline float SqrMagnitude(const Vec3& v) {
    return glm::dot(v, v);
}
inline float Magnitude(const Vec3& v) {
    return glm::length(v);
}
Vec3 ClampMagnitude(const Vec3& v, float maxLength);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta);
float MoveTowards(float current, float target, float maxDelta);
// Smallest angle between two vectors in degrees (0..180).
float Angle(const Vec3& from, const Vec3& to);
// Signed angle about axis in degrees.
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);
float DeltaAngle(float current, float target);
// Critically damped smoothing (engine-standard SmoothDamp).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float dt);
Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float maxSpeed,
                float dt);

// Rotation from Euler angles in degrees: z first, then x, then y (y is the yaw about world up).
Quat Euler(const Vec3& degrees);
inline Quat Euler(float x, float y, float z) {
    return Euler(Vec3{x, y, z});
}
Vec3 EulerAngles(const Quat& q);  // degrees, each in [0, 360)
Quat AngleAxis(float degrees, const Vec3& axis);
// Rotation whose +z is forward and whose +y is as close to up as possible.
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3{0, 1, 0});
// Normalised linear interpolation along the shorter arc; t clamped to 0..1.
Quat Slerp(const Quat& a, const Quat& b, float t);
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
float Angle(const Quat& a, const Quat& b);
// Direction a yaw of `degrees` faces on the ground.
inline Vec3 YawDirection(float degrees) {
    return {std::sin(degrees * kDeg2Rad), 0.f, std::cos(degrees * kDeg2Rad)};
}

std::string ToString(const Vec3& v);

}  // namespace math
}  // namespace engine
