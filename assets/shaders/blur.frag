// One direction of a separable Gaussian blur (9 taps folded into 5 linear samples), along
// _Dir.xy, _Radius texels wide at the target's size.
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;  // 1 / width, 1 / height, width, height
uniform vec4 _Dir;
uniform float _Radius;
in vec2 vUV;
void main() {
    vec2 step = _Dir.xy * _MainTex_TexelSize.xy * max(_Radius, 0.0) / 3.0;
    vec4 c = texture(_MainTex, vUV) * 0.2270270270;
    c += texture(_MainTex, vUV + step * 1.3846153846) * 0.3162162162;
    c += texture(_MainTex, vUV - step * 1.3846153846) * 0.3162162162;
    c += texture(_MainTex, vUV + step * 3.2307692308) * 0.0702702703;
    c += texture(_MainTex, vUV - step * 3.2307692308) * 0.0702702703;
    fragColor = c;
}
