// The floor, lit like "Lit", bending around the displacement points (GLOBAL_Points: world
// x, y, z and a radius; radius 0 is an empty slot): each point presses a shallow dip into
// the floor with rings running out from it, shaded through the bent normal.
uniform sampler2D _MainTex;
uniform vec4 _EmissionColor;
uniform float _RippleStrength;  // how far the normal bends (0 flat)
uniform float _RippleShade;     // how much darker the dip is (0 to 1)
uniform vec4 GLOBAL_Points[20];
uniform int GLOBAL_PointsNumber;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
in vec3 vWorld;
void main() {
    vec4 base = texture(_MainTex, vUV) * vColor;
    vec3 n = normalize(vNormal);
    vec2 bend = vec2(0.0);
    float dip = 0.0;
    int count = min(GLOBAL_PointsNumber, 20);
    for (int i = 0; i < count; ++i) {
        vec4 p = GLOBAL_Points[i];
        if (p.w <= 0.0) continue;
        vec2 off = vWorld.xz - p.xz;
        float d = length(off);
        float reach = p.w * 2.5;
        if (d >= reach || d < 1e-4) continue;
        float fade = 1.0 - d / reach;
        // Rings moving outward, strongest at the rim of the radius.
        float wave = cos(d * 9.0 - uTime.y * 5.0) * fade * fade;
        bend += off / d * wave;
        dip = max(dip, 1.0 - smoothstep(0.0, p.w, d));
    }
    n = normalize(n + vec3(bend.x, 0.0, bend.y) * _RippleStrength);
    vec3 c = base.rgb * Lighting(n) * (1.0 - dip * _RippleShade) + _EmissionColor.rgb;
    fragColor = vec4(ApplyFog(c, vWorld), base.a);
}
