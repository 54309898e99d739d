// A swirl around the worm-hole point (GLOBAL_WormHolePos), fading out at GLOBAL_WormHoleRange;
// GLOBAL_WormHolePower winds its arms tighter toward the middle and turns it faster.
uniform sampler2D _MainTex;
uniform vec4 GLOBAL_WormHolePos;
uniform float GLOBAL_WormHoleRange;
uniform float GLOBAL_WormHolePower;
in vec2 vUV;
in vec4 vColor;
in vec3 vWorld;
void main() {
    vec2 off = vWorld.xz - GLOBAL_WormHolePos.xz;
    float d = length(off) / max(GLOBAL_WormHoleRange, 0.001);
    if (d >= 1.0) discard;
    float angle = atan(off.y, off.x);
    float twist = GLOBAL_WormHolePower * (1.0 - d) * 6.0;
    float arms = 0.5 + 0.5 * sin(angle * 3.0 + twist - uTime.y * (1.5 + GLOBAL_WormHolePower));
    float a = arms * (1.0 - smoothstep(0.55, 1.0, d)) * (0.35 + 0.65 * (1.0 - d));
    fragColor = vec4(vColor.rgb * (0.6 + 0.4 * arms), vColor.a * a);
}
