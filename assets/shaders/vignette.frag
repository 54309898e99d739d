// Vignette: the image darkens toward _VignetteColor away from the centre (screen middle plus
// _VignetteCenter.xy, in uv). _VignettePower 0 leaves it untouched; 1 is a heavy frame.
uniform sampler2D _MainTex;
uniform float _VignettePower;
uniform vec4 _VignetteCenter;
uniform vec4 _VignetteColor;
in vec2 vUV;
void main() {
    vec4 c = texture(_MainTex, vUV);
    float d = distance(vUV, vec2(0.5) + _VignetteCenter.xy) * 1.41421356;
    float f = clamp(smoothstep(0.35, 1.1, d) * _VignettePower * 2.0, 0.0, 1.0);
    fragColor = vec4(mix(c.rgb, _VignetteColor.rgb, f * _VignetteColor.a), c.a);
}
