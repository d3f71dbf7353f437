// Diffuse lighting for the forward path: one base pass with the main directional light, the four vertex lights
// and the spherical-harmonics light, and one additive pass per pixel light. Tavix/VertexLit is its per-vertex
// counterpart for the fixed-function lights.
//
// The formula, in world space (n the unit normal, p the position, albedo = texture(_MainTex, uv) x _Color):
//
//   base pass   rgb = albedo.rgb x (SH(n) + V(n, p) + 2 x _LightColor0.rgb x max(0, n . _WorldSpaceLightPos0.xyz))
//               a   = albedo.a
//     SH(n)     = (tavix_SHAr . (n, 1), tavix_SHAg . (n, 1), tavix_SHAb . (n, 1))
//               + (tavix_SHBr . b, tavix_SHBg . b, tavix_SHBb . b) with b = (nx ny, ny nz, nz nz, nz nx)
//               + tavix_SHC.rgb x (nx nx - ny ny)
//     V(n, p)   = with VERTEXLIGHT_ON, the sum over the slots i = 0..3 of
//                 tavix_LightColor<i>.rgb x max(0, n . l / |l|) / (1 + |l|^2 x tavix_4LightAtten0[i]),
//                 l = (tavix_4LightPosX0[i], tavix_4LightPosY0[i], tavix_4LightPosZ0[i]) - p; else 0
//   additive    rgb = albedo.rgb x 2 x _LightColor0.rgb x max(0, n . L) x A, blended one-one; a = 0
//     DIRECTIONAL   L = _WorldSpaceLightPos0.xyz, A = 1
//     POINT         L = normalize(_WorldSpaceLightPos0.xyz - p), c = _LightMatrix0 x (p, 1), q = |c.xyz|^2,
//                   A = F(q) = 1 / (1 + 25 q), times 1 - (q - 0.64) / 0.36 when q >= 0.64, and 0 when q > 1
//     SPOT          as POINT, and A = 0 outside the cone: c.z <= 0 or |c.xy| > 0.5 c.w
//
// Receivers (the variants with "SHADOWS_DEPTH", "SHADOWS_SCREEN" or "SHADOWS_CUBE") scale the base pass's main-light term and the
// additive pass's whole colour by the shadow term S(p):
//     S(p)      = clamp(lit + fade, 0, 1), shadowed = _LightShadowData.x (1 - the light's strength)
//     fade      = clamp(d x _LightShadowData.z + _LightShadowData.w, 0, 1), d = the distance from
//                 tavix_ShadowFadeCenterAndType.xyz when its w is 1, else p's depth in front of the camera
//     2D maps   c = _World2Shadow x (p, 1), t = c.xyz / c.w;
//               "SHADOWS_NATIVE": lit = mix(shadowed, 1, compare(t)), the comparison sampler's answer at t.xy;
//               with "SHADOWS_SOFT" the mean of the comparisons at t.xy + _ShadowOffsets0..3.xy;
//               else lit = 1 when t.z is not beyond the map's depth at t.xy, shadowed otherwise
//     cube maps q = p - _LightPositionRange.xyz; lit = 1 when |q| x _LightPositionRange.w is below the packed
//               distance (r + g / 255 + b / 255^2 + a / 255^3) the map holds along q, shadowed otherwise
//
//     screen    "SHADOWS_SCREEN" (the base pass): S = r of the collected "_ShadowMapTexture" at the pixel,
//               gl_FragCoord.xy / _ScreenParams.xy
//
// Every channel is clamped to [0, 1] on the way to the target.
Shader "Tavix/Lit" {
Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _MainTex ("Base (RGB)", 2D) = "white" {}
}
SubShader {
    Tags { "RenderType" = "Opaque" }
    Pass {
        Name "FORWARD"
        Tags { "LightMode" = "ForwardBase" }
        Program "vp" {
            SubProgram "gles3 " {
                Keywords { "DIRECTIONAL" }
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
out vec2 uv;
out vec3 worldNormal;
out vec3 worldPosition;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    worldPosition = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _LightColor0;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 tavix_SHAr;
uniform vec4 tavix_SHAg;
uniform vec4 tavix_SHAb;
uniform vec4 tavix_SHBr;
uniform vec4 tavix_SHBg;
uniform vec4 tavix_SHBb;
uniform vec4 tavix_SHC;
in vec2 uv;
in vec3 worldNormal;
in vec3 worldPosition;
vec3 shadeSH(vec3 n) {
    vec4 n1 = vec4(n, 1.0);
    vec4 b = n.xyzz * n.yzzx;
    vec3 l = vec3(dot(tavix_SHAr, n1), dot(tavix_SHAg, n1), dot(tavix_SHAb, n1));
    l += vec3(dot(tavix_SHBr, b), dot(tavix_SHBg, b), dot(tavix_SHBb, b));
    return l + tavix_SHC.rgb * (n.x * n.x - n.y * n.y);
}
void main() {
    vec4 albedo = texture(_MainTex, uv) * _Color;
    vec3 n = normalize(worldNormal);
    vec3 light = shadeSH(n) + 2.0 * _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
    fragColor = vec4(albedo.rgb * light, albedo.a);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" }
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
out vec2 uv;
out vec3 worldNormal;
out vec3 worldPosition;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    worldPosition = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _LightColor0;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 tavix_SHAr;
uniform vec4 tavix_SHAg;
uniform vec4 tavix_SHAb;
uniform vec4 tavix_SHBr;
uniform vec4 tavix_SHBg;
uniform vec4 tavix_SHBb;
uniform vec4 tavix_SHC;
uniform sampler2D _ShadowMapTexture;
uniform vec4 _ScreenParams;
in vec2 uv;
in vec3 worldNormal;
in vec3 worldPosition;
vec3 shadeSH(vec3 n) {
    vec4 n1 = vec4(n, 1.0);
    vec4 b = n.xyzz * n.yzzx;
    vec3 l = vec3(dot(tavix_SHAr, n1), dot(tavix_SHAg, n1), dot(tavix_SHAb, n1));
    l += vec3(dot(tavix_SHBr, b), dot(tavix_SHBg, b), dot(tavix_SHBb, b));
    return l + tavix_SHC.rgb * (n.x * n.x - n.y * n.y);
}
void main() {
    vec4 albedo = texture(_MainTex, uv) * _Color;
    vec3 n = normalize(worldNormal);
    vec3 light = shadeSH(n) + 2.0 * _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz)) *
                              texture(_ShadowMapTexture, gl_FragCoord.xy / _ScreenParams.xy).r;
    fragColor = vec4(albedo.rgb * light, albedo.a);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "DIRECTIONAL" "SHADOWS_DEPTH" "SHADOWS_NATIVE" }
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
out vec2 uv;
out vec3 worldNormal;
out vec3 worldPosition;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    worldPosition = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _LightColor0;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 tavix_SHAr;
uniform vec4 tavix_SHAg;
uniform vec4 tavix_SHAb;
uniform vec4 tavix_SHBr;
uniform vec4 tavix_SHBg;
uniform vec4 tavix_SHBb;
uniform vec4 tavix_SHC;
in vec2 uv;
in vec3 worldNormal;
in vec3 worldPosition;
vec3 shadeSH(vec3 n) {
    vec4 n1 = vec4(n, 1.0);
    vec4 b = n.xyzz * n.yzzx;
    vec3 l = vec3(dot(tavix_SHAr, n1), dot(tavix_SHAg, n1), dot(tavix_SHAb, n1));
    l += vec3(dot(tavix_SHBr, b), dot(tavix_SHBg, b), dot(tavix_SHBb, b));
    return l + tavix_SHC.rgb * (n.x * n.x - n.y * n.y);
}
uniform vec4 _LightShadowData;
uniform vec4 tavix_ShadowFadeCenterAndType;
uniform mat4 tavix_MatrixV;
float shadowFade(vec3 p) {
    float viewDepth = -(tavix_MatrixV * vec4(p, 1.0)).z;
    float d = mix(viewDepth, length(p - tavix_ShadowFadeCenterAndType.xyz), tavix_ShadowFadeCenterAndType.w);
    return clamp(d * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
}
uniform mat4 _World2Shadow;
uniform highp sampler2DShadow _ShadowMapTexture;
float shadowTerm(vec3 p) {
    vec4 c = _World2Shadow * vec4(p, 1.0);
    float lit = mix(_LightShadowData.x, 1.0, texture(_ShadowMapTexture, c.xyz / c.w));
    return clamp(lit + shadowFade(p), 0.0, 1.0);
}
void main() {
    vec4 albedo = texture(_MainTex, uv) * _Color;
    vec3 n = normalize(worldNormal);
    vec3 light = shadeSH(n) + 2.0 * _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz)) *
                              shadowTerm(worldPosition);
    fragColor = vec4(albedo.rgb * light, albedo.a);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "DIRECTIONAL" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" }
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
out vec2 uv;
out vec3 worldNormal;
out vec3 worldPosition;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    worldPosition = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _LightColor0;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 tavix_SHAr;
uniform vec4 tavix_SHAg;
uniform vec4 tavix_SHAb;
uniform vec4 tavix_SHBr;
uniform vec4 tavix_SHBg;
uniform vec4 tavix_SHBb;
uniform vec4 tavix_SHC;
in vec2 uv;
in vec3 worldNormal;
in vec3 worldPosition;
vec3 shadeSH(vec3 n) {
    vec4 n1 = vec4(n, 1.0);
    vec4 b = n.xyzz * n.yzzx;
    vec3 l = vec3(dot(tavix_SHAr, n1), dot(tavix_SHAg, n1), dot(tavix_SHAb, n1));
    l += vec3(dot(tavix_SHBr, b), dot(tavix_SHBg, b), dot(tavix_SHBb, b));
    return l + tavix_SHC.rgb * (n.x * n.x - n.y * n.y);
}
uniform vec4 _LightShadowData;
uniform vec4 tavix_ShadowFadeCenterAndType;
uniform mat4 tavix_MatrixV;
float shadowFade(vec3 p) {
    float viewDepth = -(tavix_MatrixV * vec4(p, 1.0)).z;
    float d = mix(viewDepth, length(p - tavix_ShadowFadeCenterAndType.xyz), tavix_ShadowFadeCenterAndType.w);
    return clamp(d * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
}
uniform mat4 _World2Shadow;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform vec4 _ShadowOffsets0;
uniform vec4 _ShadowOffsets1;
uniform vec4 _ShadowOffsets2;
uniform vec4 _ShadowOffsets3;
float shadowTerm(vec3 p) {
    vec4 c = _World2Shadow * vec4(p, 1.0);
    vec3 t = c.xyz / c.w;
    float taps = texture(_ShadowMapTexture, vec3(t.xy + _ShadowOffsets0.xy, t.z));
    taps += texture(_ShadowMapTexture, vec3(t.xy + _ShadowOffsets1.xy, t.z));
    taps += texture(_ShadowMapTexture, vec3(t.xy + _ShadowOffsets2.xy, t.z));
    taps += texture(_ShadowMapTexture, vec3(t.xy + _ShadowOffsets3.xy, t.z));
    float lit = mix(_LightShadowData.x, 1.0, taps * 0.25);
    return clamp(lit + shadowFade(p), 0.0, 1.0);
}
void main() {
    vec4 albedo = texture(_MainTex, uv) * _Color;
    vec3 n = normalize(worldNormal);
    vec3 light = shadeSH(n) + 2.0 * _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz)) *
                              shadowTerm(worldPosition);
    fragColor = vec4(albedo.rgb * light, albedo.a);
}
#endif
"
            }
            SubProgram "gles " {
                Keywords { "DIRECTIONAL" }
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
varying vec2 uv;
varying vec3 worldNormal;
varying vec3 worldPosition;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    worldPosition = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _LightColor0;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 tavix_SHAr;
uniform vec4 tavix_SHAg;
uniform vec4 tavix_SHAb;
uniform vec4 tavix_SHBr;
uniform vec4 tavix_SHBg;
uniform vec4 tavix_SHBb;
uniform vec4 tavix_SHC;
varying vec2 uv;
varying vec3 worldNormal;
varying vec3 worldPosition;
vec3 shadeSH(vec3 n) {
    vec4 n1 = vec4(n, 1.0);
    vec4 b = n.xyzz * n.yzzx;
    vec3 l = vec3(dot(tavix_SHAr, n1), dot(tavix_SHAg, n1), dot(tavix_SHAb, n1));
    l += vec3(dot(tavix_SHBr, b), dot(tavix_SHBg, b), dot(tavix_SHBb, b));
    return l + tavix_SHC.rgb * (n.x * n.x - n.y * n.y);
}
void main() {
    vec4 albedo = texture2D(_MainTex, uv) * _Color;
    vec3 n = normalize(worldNormal);
    vec3 light = shadeSH(n) + 2.0 * _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
    gl_FragColor = vec4(albedo.rgb * light, albedo.a);
}
#endif
"
            }
            SubProgram "gles " {
                Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" }
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
varying vec2 uv;
varying vec3 worldNormal;
varying vec3 worldPosition;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    worldPosition = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _LightColor0;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 tavix_SHAr;
uniform vec4 tavix_SHAg;
uniform vec4 tavix_SHAb;
uniform vec4 tavix_SHBr;
uniform vec4 tavix_SHBg;
uniform vec4 tavix_SHBb;
uniform vec4 tavix_SHC;
uniform sampler2D _ShadowMapTexture;
uniform vec4 _ScreenParams;
varying vec2 uv;
varying vec3 worldNormal;
varying vec3 worldPosition;
vec3 shadeSH(vec3 n) {
    vec4 n1 = vec4(n, 1.0);
    vec4 b = n.xyzz * n.yzzx;
    vec3 l = vec3(dot(tavix_SHAr, n1), dot(tavix_SHAg, n1), dot(tavix_SHAb, n1));
    l += vec3(dot(tavix_SHBr, b), dot(tavix_SHBg, b), dot(tavix_SHBb, b));
    return l + tavix_SHC.rgb * (n.x * n.x - n.y * n.y);
}
void main() {
    vec4 albedo = texture2D(_MainTex, uv) * _Color;
    vec3 n = normalize(worldNormal);
    vec3 light = shadeSH(n) + 2.0 * _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz)) *
                              texture2D(_ShadowMapTexture, gl_FragCoord.xy / _ScreenParams.xy).r;
    gl_FragColor = vec4(albedo.rgb * light, albedo.a);
}
#endif
"
            }
            SubProgram "gles " {
                Keywords { "DIRECTIONAL" "SHADOWS_DEPTH" }
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
varying vec2 uv;
varying vec3 worldNormal;
varying vec3 worldPosition;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    worldPosition = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _LightColor0;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 tavix_SHAr;
uniform vec4 tavix_SHAg;
uniform vec4 tavix_SHAb;
uniform vec4 tavix_SHBr;
uniform vec4 tavix_SHBg;
uniform vec4 tavix_SHBb;
uniform vec4 tavix_SHC;
varying vec2 uv;
varying vec3 worldNormal;
varying vec3 worldPosition;
vec3 shadeSH(vec3 n) {
    vec4 n1 = vec4(n, 1.0);
    vec4 b = n.xyzz * n.yzzx;
    vec3 l = vec3(dot(tavix_SHAr, n1), dot(tavix_SHAg, n1), dot(tavix_SHAb, n1));
    l += vec3(dot(tavix_SHBr, b), dot(tavix_SHBg, b), dot(tavix_SHBb, b));
    return l + tavix_SHC.rgb * (n.x * n.x - n.y * n.y);
}
uniform vec4 _LightShadowData;
uniform vec4 tavix_ShadowFadeCenterAndType;
uniform mat4 tavix_MatrixV;
float shadowFade(vec3 p) {
    float viewDepth = -(tavix_MatrixV * vec4(p, 1.0)).z;
    float d = mix(viewDepth, length(p - tavix_ShadowFadeCenterAndType.xyz), tavix_ShadowFadeCenterAndType.w);
    return clamp(d * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
}
uniform mat4 _World2Shadow;
uniform highp sampler2D _ShadowMapTexture;
float shadowTerm(vec3 p) {
    vec4 c = _World2Shadow * vec4(p, 1.0);
    vec3 t = c.xyz / c.w;
    float lit = texture2D(_ShadowMapTexture, t.xy).r < t.z ? _LightShadowData.x : 1.0;
    return clamp(lit + shadowFade(p), 0.0, 1.0);
}
void main() {
    vec4 albedo = texture2D(_MainTex, uv) * _Color;
    vec3 n = normalize(worldNormal);
    vec3 light = shadeSH(n) + 2.0 * _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz)) *
                              shadowTerm(worldPosition);
    gl_FragColor = vec4(albedo.rgb * light, albedo.a);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "DIRECTIONAL" "VERTEXLIGHT_ON" }
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
out vec2 uv;
out vec3 worldNormal;
out vec3 worldPosition;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    worldPosition = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _LightColor0;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 tavix_SHAr;
uniform vec4 tavix_SHAg;
uniform vec4 tavix_SHAb;
uniform vec4 tavix_SHBr;
uniform vec4 tavix_SHBg;
uniform vec4 tavix_SHBb;
uniform vec4 tavix_SHC;
uniform vec4 tavix_4LightPosX0;
uniform vec4 tavix_4LightPosY0;
uniform vec4 tavix_4LightPosZ0;
uniform vec4 tavix_4LightAtten0;
uniform vec4 tavix_LightColor0;
uniform vec4 tavix_LightColor1;
uniform vec4 tavix_LightColor2;
uniform vec4 tavix_LightColor3;
in vec2 uv;
in vec3 worldNormal;
in vec3 worldPosition;
vec3 shadeSH(vec3 n) {
    vec4 n1 = vec4(n, 1.0);
    vec4 b = n.xyzz * n.yzzx;
    vec3 l = vec3(dot(tavix_SHAr, n1), dot(tavix_SHAg, n1), dot(tavix_SHAb, n1));
    l += vec3(dot(tavix_SHBr, b), dot(tavix_SHBg, b), dot(tavix_SHBb, b));
    return l + tavix_SHC.rgb * (n.x * n.x - n.y * n.y);
}
vec3 vertexLight(vec3 n, vec3 lightPosition, float atten, vec3 color) {
    vec3 l = lightPosition - worldPosition;
    float lengthSquared = max(dot(l, l), 0.000001);
    return color * max(0.0, dot(n, l * inversesqrt(lengthSquared))) / (1.0 + lengthSquared * atten);
}
void main() {
    vec4 albedo = texture(_MainTex, uv) * _Color;
    vec3 n = normalize(worldNormal);
    vec3 light = shadeSH(n) + 2.0 * _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
    light += vertexLight(n, vec3(tavix_4LightPosX0.x, tavix_4LightPosY0.x, tavix_4LightPosZ0.x), tavix_4LightAtten0.x,
                         tavix_LightColor0.rgb);
    light += vertexLight(n, vec3(tavix_4LightPosX0.y, tavix_4LightPosY0.y, tavix_4LightPosZ0.y), tavix_4LightAtten0.y,
                         tavix_LightColor1.rgb);
    light += vertexLight(n, vec3(tavix_4LightPosX0.z, tavix_4LightPosY0.z, tavix_4LightPosZ0.z), tavix_4LightAtten0.z,
                         tavix_LightColor2.rgb);
    light += vertexLight(n, vec3(tavix_4LightPosX0.w, tavix_4LightPosY0.w, tavix_4LightPosZ0.w), tavix_4LightAtten0.w,
                         tavix_LightColor3.rgb);
    fragColor = vec4(albedo.rgb * light, albedo.a);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "DIRECTIONAL" "VERTEXLIGHT_ON" "SHADOWS_SCREEN" }
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
out vec2 uv;
out vec3 worldNormal;
out vec3 worldPosition;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    worldPosition = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _LightColor0;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 tavix_SHAr;
uniform vec4 tavix_SHAg;
uniform vec4 tavix_SHAb;
uniform vec4 tavix_SHBr;
uniform vec4 tavix_SHBg;
uniform vec4 tavix_SHBb;
uniform vec4 tavix_SHC;
uniform vec4 tavix_4LightPosX0;
uniform vec4 tavix_4LightPosY0;
uniform vec4 tavix_4LightPosZ0;
uniform vec4 tavix_4LightAtten0;
uniform vec4 tavix_LightColor0;
uniform vec4 tavix_LightColor1;
uniform vec4 tavix_LightColor2;
uniform vec4 tavix_LightColor3;
uniform sampler2D _ShadowMapTexture;
uniform vec4 _ScreenParams;
in vec2 uv;
in vec3 worldNormal;
in vec3 worldPosition;
vec3 shadeSH(vec3 n) {
    vec4 n1 = vec4(n, 1.0);
    vec4 b = n.xyzz * n.yzzx;
    vec3 l = vec3(dot(tavix_SHAr, n1), dot(tavix_SHAg, n1), dot(tavix_SHAb, n1));
    l += vec3(dot(tavix_SHBr, b), dot(tavix_SHBg, b), dot(tavix_SHBb, b));
    return l + tavix_SHC.rgb * (n.x * n.x - n.y * n.y);
}
vec3 vertexLight(vec3 n, vec3 lightPosition, float atten, vec3 color) {
    vec3 l = lightPosition - worldPosition;
    float lengthSquared = max(dot(l, l), 0.000001);
    return color * max(0.0, dot(n, l * inversesqrt(lengthSquared))) / (1.0 + lengthSquared * atten);
}
void main() {
    vec4 albedo = texture(_MainTex, uv) * _Color;
    vec3 n = normalize(worldNormal);
    vec3 light = shadeSH(n) + 2.0 * _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz)) *
                              texture(_ShadowMapTexture, gl_FragCoord.xy / _ScreenParams.xy).r;
    light += vertexLight(n, vec3(tavix_4LightPosX0.x, tavix_4LightPosY0.x, tavix_4LightPosZ0.x), tavix_4LightAtten0.x,
                         tavix_LightColor0.rgb);
    light += vertexLight(n, vec3(tavix_4LightPosX0.y, tavix_4LightPosY0.y, tavix_4LightPosZ0.y), tavix_4LightAtten0.y,
                         tavix_LightColor1.rgb);
    light += vertexLight(n, vec3(tavix_4LightPosX0.z, tavix_4LightPosY0.z, tavix_4LightPosZ0.z), tavix_4LightAtten0.z,
                         tavix_LightColor2.rgb);
    light += vertexLight(n, vec3(tavix_4LightPosX0.w, tavix_4LightPosY0.w, tavix_4LightPosZ0.w), tavix_4LightAtten0.w,
                         tavix_LightColor3.rgb);
    fragColor = vec4(albedo.rgb * light, albedo.a);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "DIRECTIONAL" "VERTEXLIGHT_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" }
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
out vec2 uv;
out vec3 worldNormal;
out vec3 worldPosition;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    worldPosition = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _LightColor0;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 tavix_SHAr;
uniform vec4 tavix_SHAg;
uniform vec4 tavix_SHAb;
uniform vec4 tavix_SHBr;
uniform vec4 tavix_SHBg;
uniform vec4 tavix_SHBb;
uniform vec4 tavix_SHC;
uniform vec4 tavix_4LightPosX0;
uniform vec4 tavix_4LightPosY0;
uniform vec4 tavix_4LightPosZ0;
uniform vec4 tavix_4LightAtten0;
uniform vec4 tavix_LightColor0;
uniform vec4 tavix_LightColor1;
uniform vec4 tavix_LightColor2;
uniform vec4 tavix_LightColor3;
in vec2 uv;
in vec3 worldNormal;
in vec3 worldPosition;
vec3 shadeSH(vec3 n) {
    vec4 n1 = vec4(n, 1.0);
    vec4 b = n.xyzz * n.yzzx;
    vec3 l = vec3(dot(tavix_SHAr, n1), dot(tavix_SHAg, n1), dot(tavix_SHAb, n1));
    l += vec3(dot(tavix_SHBr, b), dot(tavix_SHBg, b), dot(tavix_SHBb, b));
    return l + tavix_SHC.rgb * (n.x * n.x - n.y * n.y);
}
vec3 vertexLight(vec3 n, vec3 lightPosition, float atten, vec3 color) {
    vec3 l = lightPosition - worldPosition;
    float lengthSquared = max(dot(l, l), 0.000001);
    return color * max(0.0, dot(n, l * inversesqrt(lengthSquared))) / (1.0 + lengthSquared * atten);
}
uniform vec4 _LightShadowData;
uniform vec4 tavix_ShadowFadeCenterAndType;
uniform mat4 tavix_MatrixV;
float shadowFade(vec3 p) {
    float viewDepth = -(tavix_MatrixV * vec4(p, 1.0)).z;
    float d = mix(viewDepth, length(p - tavix_ShadowFadeCenterAndType.xyz), tavix_ShadowFadeCenterAndType.w);
    return clamp(d * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
}
uniform mat4 _World2Shadow;
uniform highp sampler2DShadow _ShadowMapTexture;
float shadowTerm(vec3 p) {
    vec4 c = _World2Shadow * vec4(p, 1.0);
    float lit = mix(_LightShadowData.x, 1.0, texture(_ShadowMapTexture, c.xyz / c.w));
    return clamp(lit + shadowFade(p), 0.0, 1.0);
}
void main() {
    vec4 albedo = texture(_MainTex, uv) * _Color;
    vec3 n = normalize(worldNormal);
    vec3 light = shadeSH(n) + 2.0 * _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz)) *
                              shadowTerm(worldPosition);
    light += vertexLight(n, vec3(tavix_4LightPosX0.x, tavix_4LightPosY0.x, tavix_4LightPosZ0.x), tavix_4LightAtten0.x,
                         tavix_LightColor0.rgb);
    light += vertexLight(n, vec3(tavix_4LightPosX0.y, tavix_4LightPosY0.y, tavix_4LightPosZ0.y), tavix_4LightAtten0.y,
                         tavix_LightColor1.rgb);
    light += vertexLight(n, vec3(tavix_4LightPosX0.z, tavix_4LightPosY0.z, tavix_4LightPosZ0.z), tavix_4LightAtten0.z,
                         tavix_LightColor2.rgb);
    light += vertexLight(n, vec3(tavix_4LightPosX0.w, tavix_4LightPosY0.w, tavix_4LightPosZ0.w), tavix_4LightAtten0.w,
                         tavix_LightColor3.rgb);
    fragColor = vec4(albedo.rgb * light, albedo.a);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "DIRECTIONAL" "VERTEXLIGHT_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" }
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
out vec2 uv;
out vec3 worldNormal;
out vec3 worldPosition;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    worldPosition = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _LightColor0;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 tavix_SHAr;
uniform vec4 tavix_SHAg;
uniform vec4 tavix_SHAb;
uniform vec4 tavix_SHBr;
uniform vec4 tavix_SHBg;
uniform vec4 tavix_SHBb;
uniform vec4 tavix_SHC;
uniform vec4 tavix_4LightPosX0;
uniform vec4 tavix_4LightPosY0;
uniform vec4 tavix_4LightPosZ0;
uniform vec4 tavix_4LightAtten0;
uniform vec4 tavix_LightColor0;
uniform vec4 tavix_LightColor1;
uniform vec4 tavix_LightColor2;
uniform vec4 tavix_LightColor3;
in vec2 uv;
in vec3 worldNormal;
in vec3 worldPosition;
vec3 shadeSH(vec3 n) {
    vec4 n1 = vec4(n, 1.0);
    vec4 b = n.xyzz * n.yzzx;
    vec3 l = vec3(dot(tavix_SHAr, n1), dot(tavix_SHAg, n1), dot(tavix_SHAb, n1));
    l += vec3(dot(tavix_SHBr, b), dot(tavix_SHBg, b), dot(tavix_SHBb, b));
    return l + tavix_SHC.rgb * (n.x * n.x - n.y * n.y);
}
vec3 vertexLight(vec3 n, vec3 lightPosition, float atten, vec3 color) {
    vec3 l = lightPosition - worldPosition;
    float lengthSquared = max(dot(l, l), 0.000001);
    return color * max(0.0, dot(n, l * inversesqrt(lengthSquared))) / (1.0 + lengthSquared * atten);
}
uniform vec4 _LightShadowData;
uniform vec4 tavix_ShadowFadeCenterAndType;
uniform mat4 tavix_MatrixV;
float shadowFade(vec3 p) {
    float viewDepth = -(tavix_MatrixV * vec4(p, 1.0)).z;
    float d = mix(viewDepth, length(p - tavix_ShadowFadeCenterAndType.xyz), tavix_ShadowFadeCenterAndType.w);
    return clamp(d * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
}
uniform mat4 _World2Shadow;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform vec4 _ShadowOffsets0;
uniform vec4 _ShadowOffsets1;
uniform vec4 _ShadowOffsets2;
uniform vec4 _ShadowOffsets3;
float shadowTerm(vec3 p) {
    vec4 c = _World2Shadow * vec4(p, 1.0);
    vec3 t = c.xyz / c.w;
    float taps = texture(_ShadowMapTexture, vec3(t.xy + _ShadowOffsets0.xy, t.z));
    taps += texture(_ShadowMapTexture, vec3(t.xy + _ShadowOffsets1.xy, t.z));
    taps += texture(_ShadowMapTexture, vec3(t.xy + _ShadowOffsets2.xy, t.z));
    taps += texture(_ShadowMapTexture, vec3(t.xy + _ShadowOffsets3.xy, t.z));
    float lit = mix(_LightShadowData.x, 1.0, taps * 0.25);
    return clamp(lit + shadowFade(p), 0.0, 1.0);
}
void main() {
    vec4 albedo = texture(_MainTex, uv) * _Color;
    vec3 n = normalize(worldNormal);
    vec3 light = shadeSH(n) + 2.0 * _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz)) *
                              shadowTerm(worldPosition);
    light += vertexLight(n, vec3(tavix_4LightPosX0.x, tavix_4LightPosY0.x, tavix_4LightPosZ0.x), tavix_4LightAtten0.x,
                         tavix_LightColor0.rgb);
    light += vertexLight(n, vec3(tavix_4LightPosX0.y, tavix_4LightPosY0.y, tavix_4LightPosZ0.y), tavix_4LightAtten0.y,
                         tavix_LightColor1.rgb);
    light += vertexLight(n, vec3(tavix_4LightPosX0.z, tavix_4LightPosY0.z, tavix_4LightPosZ0.z), tavix_4LightAtten0.z,
                         tavix_LightColor2.rgb);
    light += vertexLight(n, vec3(tavix_4LightPosX0.w, tavix_4LightPosY0.w, tavix_4LightPosZ0.w), tavix_4LightAtten0.w,
                         tavix_LightColor3.rgb);
    fragColor = vec4(albedo.rgb * light, albedo.a);
}
#endif
"
            }
            SubProgram "gles " {
                Keywords { "DIRECTIONAL" "VERTEXLIGHT_ON" }
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
varying vec2 uv;
varying vec3 worldNormal;
varying vec3 worldPosition;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    worldPosition = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _LightColor0;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 tavix_SHAr;
uniform vec4 tavix_SHAg;
uniform vec4 tavix_SHAb;
uniform vec4 tavix_SHBr;
uniform vec4 tavix_SHBg;
uniform vec4 tavix_SHBb;
uniform vec4 tavix_SHC;
uniform vec4 tavix_4LightPosX0;
uniform vec4 tavix_4LightPosY0;
uniform vec4 tavix_4LightPosZ0;
uniform vec4 tavix_4LightAtten0;
uniform vec4 tavix_LightColor0;
uniform vec4 tavix_LightColor1;
uniform vec4 tavix_LightColor2;
uniform vec4 tavix_LightColor3;
varying vec2 uv;
varying vec3 worldNormal;
varying vec3 worldPosition;
vec3 shadeSH(vec3 n) {
    vec4 n1 = vec4(n, 1.0);
    vec4 b = n.xyzz * n.yzzx;
    vec3 l = vec3(dot(tavix_SHAr, n1), dot(tavix_SHAg, n1), dot(tavix_SHAb, n1));
    l += vec3(dot(tavix_SHBr, b), dot(tavix_SHBg, b), dot(tavix_SHBb, b));
    return l + tavix_SHC.rgb * (n.x * n.x - n.y * n.y);
}
vec3 vertexLight(vec3 n, vec3 lightPosition, float atten, vec3 color) {
    vec3 l = lightPosition - worldPosition;
    float lengthSquared = max(dot(l, l), 0.000001);
    return color * max(0.0, dot(n, l * inversesqrt(lengthSquared))) / (1.0 + lengthSquared * atten);
}
void main() {
    vec4 albedo = texture2D(_MainTex, uv) * _Color;
    vec3 n = normalize(worldNormal);
    vec3 light = shadeSH(n) + 2.0 * _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
    light += vertexLight(n, vec3(tavix_4LightPosX0.x, tavix_4LightPosY0.x, tavix_4LightPosZ0.x), tavix_4LightAtten0.x,
                         tavix_LightColor0.rgb);
    light += vertexLight(n, vec3(tavix_4LightPosX0.y, tavix_4LightPosY0.y, tavix_4LightPosZ0.y), tavix_4LightAtten0.y,
                         tavix_LightColor1.rgb);
    light += vertexLight(n, vec3(tavix_4LightPosX0.z, tavix_4LightPosY0.z, tavix_4LightPosZ0.z), tavix_4LightAtten0.z,
                         tavix_LightColor2.rgb);
    light += vertexLight(n, vec3(tavix_4LightPosX0.w, tavix_4LightPosY0.w, tavix_4LightPosZ0.w), tavix_4LightAtten0.w,
                         tavix_LightColor3.rgb);
    gl_FragColor = vec4(albedo.rgb * light, albedo.a);
}
#endif
"
            }
            SubProgram "gles " {
                Keywords { "DIRECTIONAL" "VERTEXLIGHT_ON" "SHADOWS_SCREEN" }
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
varying vec2 uv;
varying vec3 worldNormal;
varying vec3 worldPosition;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    worldPosition = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _LightColor0;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 tavix_SHAr;
uniform vec4 tavix_SHAg;
uniform vec4 tavix_SHAb;
uniform vec4 tavix_SHBr;
uniform vec4 tavix_SHBg;
uniform vec4 tavix_SHBb;
uniform vec4 tavix_SHC;
uniform vec4 tavix_4LightPosX0;
uniform vec4 tavix_4LightPosY0;
uniform vec4 tavix_4LightPosZ0;
uniform vec4 tavix_4LightAtten0;
uniform vec4 tavix_LightColor0;
uniform vec4 tavix_LightColor1;
uniform vec4 tavix_LightColor2;
uniform vec4 tavix_LightColor3;
uniform sampler2D _ShadowMapTexture;
uniform vec4 _ScreenParams;
varying vec2 uv;
varying vec3 worldNormal;
varying vec3 worldPosition;
vec3 shadeSH(vec3 n) {
    vec4 n1 = vec4(n, 1.0);
    vec4 b = n.xyzz * n.yzzx;
    vec3 l = vec3(dot(tavix_SHAr, n1), dot(tavix_SHAg, n1), dot(tavix_SHAb, n1));
    l += vec3(dot(tavix_SHBr, b), dot(tavix_SHBg, b), dot(tavix_SHBb, b));
    return l + tavix_SHC.rgb * (n.x * n.x - n.y * n.y);
}
vec3 vertexLight(vec3 n, vec3 lightPosition, float atten, vec3 color) {
    vec3 l = lightPosition - worldPosition;
    float lengthSquared = max(dot(l, l), 0.000001);
    return color * max(0.0, dot(n, l * inversesqrt(lengthSquared))) / (1.0 + lengthSquared * atten);
}
void main() {
    vec4 albedo = texture2D(_MainTex, uv) * _Color;
    vec3 n = normalize(worldNormal);
    vec3 light = shadeSH(n) + 2.0 * _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz)) *
                              texture2D(_ShadowMapTexture, gl_FragCoord.xy / _ScreenParams.xy).r;
    light += vertexLight(n, vec3(tavix_4LightPosX0.x, tavix_4LightPosY0.x, tavix_4LightPosZ0.x), tavix_4LightAtten0.x,
                         tavix_LightColor0.rgb);
    light += vertexLight(n, vec3(tavix_4LightPosX0.y, tavix_4LightPosY0.y, tavix_4LightPosZ0.y), tavix_4LightAtten0.y,
                         tavix_LightColor1.rgb);
    light += vertexLight(n, vec3(tavix_4LightPosX0.z, tavix_4LightPosY0.z, tavix_4LightPosZ0.z), tavix_4LightAtten0.z,
                         tavix_LightColor2.rgb);
    light += vertexLight(n, vec3(tavix_4LightPosX0.w, tavix_4LightPosY0.w, tavix_4LightPosZ0.w), tavix_4LightAtten0.w,
                         tavix_LightColor3.rgb);
    gl_FragColor = vec4(albedo.rgb * light, albedo.a);
}
#endif
"
            }
            SubProgram "gles " {
                Keywords { "DIRECTIONAL" "VERTEXLIGHT_ON" "SHADOWS_DEPTH" }
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
varying vec2 uv;
varying vec3 worldNormal;
varying vec3 worldPosition;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    worldPosition = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _LightColor0;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 tavix_SHAr;
uniform vec4 tavix_SHAg;
uniform vec4 tavix_SHAb;
uniform vec4 tavix_SHBr;
uniform vec4 tavix_SHBg;
uniform vec4 tavix_SHBb;
uniform vec4 tavix_SHC;
uniform vec4 tavix_4LightPosX0;
uniform vec4 tavix_4LightPosY0;
uniform vec4 tavix_4LightPosZ0;
uniform vec4 tavix_4LightAtten0;
uniform vec4 tavix_LightColor0;
uniform vec4 tavix_LightColor1;
uniform vec4 tavix_LightColor2;
uniform vec4 tavix_LightColor3;
varying vec2 uv;
varying vec3 worldNormal;
varying vec3 worldPosition;
vec3 shadeSH(vec3 n) {
    vec4 n1 = vec4(n, 1.0);
    vec4 b = n.xyzz * n.yzzx;
    vec3 l = vec3(dot(tavix_SHAr, n1), dot(tavix_SHAg, n1), dot(tavix_SHAb, n1));
    l += vec3(dot(tavix_SHBr, b), dot(tavix_SHBg, b), dot(tavix_SHBb, b));
    return l + tavix_SHC.rgb * (n.x * n.x - n.y * n.y);
}
vec3 vertexLight(vec3 n, vec3 lightPosition, float atten, vec3 color) {
    vec3 l = lightPosition - worldPosition;
    float lengthSquared = max(dot(l, l), 0.000001);
    return color * max(0.0, dot(n, l * inversesqrt(lengthSquared))) / (1.0 + lengthSquared * atten);
}
uniform vec4 _LightShadowData;
uniform vec4 tavix_ShadowFadeCenterAndType;
uniform mat4 tavix_MatrixV;
float shadowFade(vec3 p) {
    float viewDepth = -(tavix_MatrixV * vec4(p, 1.0)).z;
    float d = mix(viewDepth, length(p - tavix_ShadowFadeCenterAndType.xyz), tavix_ShadowFadeCenterAndType.w);
    return clamp(d * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
}
uniform mat4 _World2Shadow;
uniform highp sampler2D _ShadowMapTexture;
float shadowTerm(vec3 p) {
    vec4 c = _World2Shadow * vec4(p, 1.0);
    vec3 t = c.xyz / c.w;
    float lit = texture2D(_ShadowMapTexture, t.xy).r < t.z ? _LightShadowData.x : 1.0;
    return clamp(lit + shadowFade(p), 0.0, 1.0);
}
void main() {
    vec4 albedo = texture2D(_MainTex, uv) * _Color;
    vec3 n = normalize(worldNormal);
    vec3 light = shadeSH(n) + 2.0 * _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz)) *
                              shadowTerm(worldPosition);
    light += vertexLight(n, vec3(tavix_4LightPosX0.x, tavix_4LightPosY0.x, tavix_4LightPosZ0.x), tavix_4LightAtten0.x,
                         tavix_LightColor0.rgb);
    light += vertexLight(n, vec3(tavix_4LightPosX0.y, tavix_4LightPosY0.y, tavix_4LightPosZ0.y), tavix_4LightAtten0.y,
                         tavix_LightColor1.rgb);
    light += vertexLight(n, vec3(tavix_4LightPosX0.z, tavix_4LightPosY0.z, tavix_4LightPosZ0.z), tavix_4LightAtten0.z,
                         tavix_LightColor2.rgb);
    light += vertexLight(n, vec3(tavix_4LightPosX0.w, tavix_4LightPosY0.w, tavix_4LightPosZ0.w), tavix_4LightAtten0.w,
                         tavix_LightColor3.rgb);
    gl_FragColor = vec4(albedo.rgb * light, albedo.a);
}
#endif
"
            }
            SubProgram "metal " {
                Keywords { "DIRECTIONAL" }
                "metal_vs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float4 _glesVertex [[attribute(0)]];
    float3 _glesNormal [[attribute(1)]];
    float4 _glesMultiTexCoord0 [[attribute(2)]];
};
struct xlatMtlShaderOutput {
    float4 gl_Position [[position]];
    float2 uv;
    float3 worldNormal;
    float3 worldPosition;
};
struct xlatMtlShaderUniform {
    float4x4 glstate_matrix_mvp;
    float4x4 _Object2World;
    float4x4 _World2Object;
    float4 _MainTex_ST;
};
vertex xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o.gl_Position = _mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex;
    _mtl_o.uv = _mtl_i._glesMultiTexCoord0.xy * _mtl_u._MainTex_ST.xy + _mtl_u._MainTex_ST.zw;
    _mtl_o.worldNormal = (float4(_mtl_i._glesNormal, 0.0) * _mtl_u._World2Object).xyz;
    _mtl_o.worldPosition = (_mtl_u._Object2World * _mtl_i._glesVertex).xyz;
    return _mtl_o;
}
"
            }
        }
        Program "fp" {
            SubProgram "metal " {
                Keywords { "DIRECTIONAL" }
                "metal_fs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float2 uv;
    float3 worldNormal;
    float3 worldPosition;
};
struct xlatMtlShaderOutput {
    half4 _glesFragData_0 [[color(0)]];
};
struct xlatMtlShaderUniform {
    float4 _Color;
    float4 _LightColor0;
    float4 _WorldSpaceLightPos0;
    float4 tavix_SHAr;
    float4 tavix_SHAg;
    float4 tavix_SHAb;
    float4 tavix_SHBr;
    float4 tavix_SHBg;
    float4 tavix_SHBb;
    float4 tavix_SHC;
};
float3 shadeSH(float3 n, constant xlatMtlShaderUniform& u) {
    float4 n1 = float4(n, 1.0);
    float4 b = n.xyzz * n.yzzx;
    float3 l = float3(dot(u.tavix_SHAr, n1), dot(u.tavix_SHAg, n1), dot(u.tavix_SHAb, n1));
    l += float3(dot(u.tavix_SHBr, b), dot(u.tavix_SHBg, b), dot(u.tavix_SHBb, b));
    return l + u.tavix_SHC.rgb * (n.x * n.x - n.y * n.y);
}
fragment xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]],
                                         texture2d<float> _MainTex [[texture(0)]], sampler _mtlsmp__MainTex [[sampler(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    float4 albedo = _MainTex.sample(_mtlsmp__MainTex, _mtl_i.uv) * _mtl_u._Color;
    float3 n = normalize(_mtl_i.worldNormal);
    float3 light = shadeSH(n, _mtl_u) + 2.0 * _mtl_u._LightColor0.rgb * max(0.0, dot(n, _mtl_u._WorldSpaceLightPos0.xyz));
    _mtl_o._glesFragData_0 = half4(float4(albedo.rgb * light, albedo.a));
    return _mtl_o;
}
"
            }
        }
    }
    Pass {
        Name "FORWARD"
        Tags { "LightMode" = "ForwardAdd" }
        ZWrite Off
        Blend One One
        Program "vp" {
            SubProgram "gles3 " {
                Keywords { "DIRECTIONAL" }
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
out vec2 uv;
out vec3 worldNormal;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _LightColor0;
uniform vec4 _WorldSpaceLightPos0;
in vec2 uv;
in vec3 worldNormal;
void main() {
    vec4 albedo = texture(_MainTex, uv) * _Color;
    vec3 n = normalize(worldNormal);
    fragColor = vec4(albedo.rgb * 2.0 * _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz)), 0.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "DIRECTIONAL" "SHADOWS_DEPTH" "SHADOWS_NATIVE" }
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
out vec2 uv;
out vec3 worldNormal;
out vec3 worldPosition;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    worldPosition = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _LightColor0;
uniform vec4 _WorldSpaceLightPos0;
in vec2 uv;
in vec3 worldNormal;
in vec3 worldPosition;
uniform vec4 _LightShadowData;
uniform vec4 tavix_ShadowFadeCenterAndType;
uniform mat4 tavix_MatrixV;
float shadowFade(vec3 p) {
    float viewDepth = -(tavix_MatrixV * vec4(p, 1.0)).z;
    float d = mix(viewDepth, length(p - tavix_ShadowFadeCenterAndType.xyz), tavix_ShadowFadeCenterAndType.w);
    return clamp(d * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
}
uniform mat4 _World2Shadow;
uniform highp sampler2DShadow _ShadowMapTexture;
float shadowTerm(vec3 p) {
    vec4 c = _World2Shadow * vec4(p, 1.0);
    float lit = mix(_LightShadowData.x, 1.0, texture(_ShadowMapTexture, c.xyz / c.w));
    return clamp(lit + shadowFade(p), 0.0, 1.0);
}
void main() {
    vec4 albedo = texture(_MainTex, uv) * _Color;
    vec3 n = normalize(worldNormal);
    fragColor = vec4(albedo.rgb * 2.0 * _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz)) * shadowTerm(worldPosition), 0.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "DIRECTIONAL" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" }
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
out vec2 uv;
out vec3 worldNormal;
out vec3 worldPosition;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    worldPosition = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _LightColor0;
uniform vec4 _WorldSpaceLightPos0;
in vec2 uv;
in vec3 worldNormal;
in vec3 worldPosition;
uniform vec4 _LightShadowData;
uniform vec4 tavix_ShadowFadeCenterAndType;
uniform mat4 tavix_MatrixV;
float shadowFade(vec3 p) {
    float viewDepth = -(tavix_MatrixV * vec4(p, 1.0)).z;
    float d = mix(viewDepth, length(p - tavix_ShadowFadeCenterAndType.xyz), tavix_ShadowFadeCenterAndType.w);
    return clamp(d * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
}
uniform mat4 _World2Shadow;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform vec4 _ShadowOffsets0;
uniform vec4 _ShadowOffsets1;
uniform vec4 _ShadowOffsets2;
uniform vec4 _ShadowOffsets3;
float shadowTerm(vec3 p) {
    vec4 c = _World2Shadow * vec4(p, 1.0);
    vec3 t = c.xyz / c.w;
    float taps = texture(_ShadowMapTexture, vec3(t.xy + _ShadowOffsets0.xy, t.z));
    taps += texture(_ShadowMapTexture, vec3(t.xy + _ShadowOffsets1.xy, t.z));
    taps += texture(_ShadowMapTexture, vec3(t.xy + _ShadowOffsets2.xy, t.z));
    taps += texture(_ShadowMapTexture, vec3(t.xy + _ShadowOffsets3.xy, t.z));
    float lit = mix(_LightShadowData.x, 1.0, taps * 0.25);
    return clamp(lit + shadowFade(p), 0.0, 1.0);
}
void main() {
    vec4 albedo = texture(_MainTex, uv) * _Color;
    vec3 n = normalize(worldNormal);
    fragColor = vec4(albedo.rgb * 2.0 * _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz)) * shadowTerm(worldPosition), 0.0);
}
#endif
"
            }
            SubProgram "gles " {
                Keywords { "DIRECTIONAL" }
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
varying vec2 uv;
varying vec3 worldNormal;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _LightColor0;
uniform vec4 _WorldSpaceLightPos0;
varying vec2 uv;
varying vec3 worldNormal;
void main() {
    vec4 albedo = texture2D(_MainTex, uv) * _Color;
    vec3 n = normalize(worldNormal);
    gl_FragColor = vec4(albedo.rgb * 2.0 * _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz)), 0.0);
}
#endif
"
            }
            SubProgram "gles " {
                Keywords { "DIRECTIONAL" "SHADOWS_DEPTH" }
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
varying vec2 uv;
varying vec3 worldNormal;
varying vec3 worldPosition;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    worldPosition = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _LightColor0;
uniform vec4 _WorldSpaceLightPos0;
varying vec2 uv;
varying vec3 worldNormal;
varying vec3 worldPosition;
uniform vec4 _LightShadowData;
uniform vec4 tavix_ShadowFadeCenterAndType;
uniform mat4 tavix_MatrixV;
float shadowFade(vec3 p) {
    float viewDepth = -(tavix_MatrixV * vec4(p, 1.0)).z;
    float d = mix(viewDepth, length(p - tavix_ShadowFadeCenterAndType.xyz), tavix_ShadowFadeCenterAndType.w);
    return clamp(d * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
}
uniform mat4 _World2Shadow;
uniform highp sampler2D _ShadowMapTexture;
float shadowTerm(vec3 p) {
    vec4 c = _World2Shadow * vec4(p, 1.0);
    vec3 t = c.xyz / c.w;
    float lit = texture2D(_ShadowMapTexture, t.xy).r < t.z ? _LightShadowData.x : 1.0;
    return clamp(lit + shadowFade(p), 0.0, 1.0);
}
void main() {
    vec4 albedo = texture2D(_MainTex, uv) * _Color;
    vec3 n = normalize(worldNormal);
    gl_FragColor = vec4(albedo.rgb * 2.0 * _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz)) * shadowTerm(worldPosition), 0.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "POINT" }
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
out vec2 uv;
out vec3 worldNormal;
out vec3 worldPosition;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    worldPosition = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _LightColor0;
uniform vec4 _WorldSpaceLightPos0;
uniform mat4 _LightMatrix0;
in vec2 uv;
in vec3 worldNormal;
in vec3 worldPosition;
float attenuation(float q) {
    if (q > 1.0)
        return 0.0;
    float a = 1.0 / (1.0 + 25.0 * q);
    return q >= 0.64 ? a * (1.0 - (q - 0.64) / 0.36) : a;
}
void main() {
    vec4 albedo = texture(_MainTex, uv) * _Color;
    vec3 n = normalize(worldNormal);
    vec3 c = (_LightMatrix0 * vec4(worldPosition, 1.0)).xyz;
    vec3 l = normalize(_WorldSpaceLightPos0.xyz - worldPosition);
    float a = attenuation(dot(c, c));
    fragColor = vec4(albedo.rgb * 2.0 * _LightColor0.rgb * max(0.0, dot(n, l)) * a, 0.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "POINT" "SHADOWS_CUBE" }
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
out vec2 uv;
out vec3 worldNormal;
out vec3 worldPosition;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    worldPosition = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _LightColor0;
uniform vec4 _WorldSpaceLightPos0;
uniform mat4 _LightMatrix0;
in vec2 uv;
in vec3 worldNormal;
in vec3 worldPosition;
float attenuation(float q) {
    if (q > 1.0)
        return 0.0;
    float a = 1.0 / (1.0 + 25.0 * q);
    return q >= 0.64 ? a * (1.0 - (q - 0.64) / 0.36) : a;
}
uniform vec4 _LightShadowData;
uniform vec4 tavix_ShadowFadeCenterAndType;
uniform mat4 tavix_MatrixV;
float shadowFade(vec3 p) {
    float viewDepth = -(tavix_MatrixV * vec4(p, 1.0)).z;
    float d = mix(viewDepth, length(p - tavix_ShadowFadeCenterAndType.xyz), tavix_ShadowFadeCenterAndType.w);
    return clamp(d * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
}
uniform samplerCube _ShadowMapTexture;
uniform vec4 _LightPositionRange;
float shadowTerm(vec3 p) {
    vec3 d = p - _LightPositionRange.xyz;
    float stored = dot(texture(_ShadowMapTexture, d), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
    float lit = length(d) * _LightPositionRange.w < stored ? 1.0 : _LightShadowData.x;
    return clamp(lit + shadowFade(p), 0.0, 1.0);
}
void main() {
    vec4 albedo = texture(_MainTex, uv) * _Color;
    vec3 n = normalize(worldNormal);
    vec3 c = (_LightMatrix0 * vec4(worldPosition, 1.0)).xyz;
    vec3 l = normalize(_WorldSpaceLightPos0.xyz - worldPosition);
    float a = attenuation(dot(c, c));
    fragColor = vec4(albedo.rgb * 2.0 * _LightColor0.rgb * max(0.0, dot(n, l)) * a * shadowTerm(worldPosition), 0.0);
}
#endif
"
            }
            SubProgram "gles " {
                Keywords { "POINT" }
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
varying vec2 uv;
varying vec3 worldNormal;
varying vec3 worldPosition;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    worldPosition = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _LightColor0;
uniform vec4 _WorldSpaceLightPos0;
uniform mat4 _LightMatrix0;
varying vec2 uv;
varying vec3 worldNormal;
varying vec3 worldPosition;
float attenuation(float q) {
    if (q > 1.0)
        return 0.0;
    float a = 1.0 / (1.0 + 25.0 * q);
    return q >= 0.64 ? a * (1.0 - (q - 0.64) / 0.36) : a;
}
void main() {
    vec4 albedo = texture2D(_MainTex, uv) * _Color;
    vec3 n = normalize(worldNormal);
    vec3 c = (_LightMatrix0 * vec4(worldPosition, 1.0)).xyz;
    vec3 l = normalize(_WorldSpaceLightPos0.xyz - worldPosition);
    float a = attenuation(dot(c, c));
    gl_FragColor = vec4(albedo.rgb * 2.0 * _LightColor0.rgb * max(0.0, dot(n, l)) * a, 0.0);
}
#endif
"
            }
            SubProgram "gles " {
                Keywords { "POINT" "SHADOWS_CUBE" }
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
varying vec2 uv;
varying vec3 worldNormal;
varying vec3 worldPosition;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    worldPosition = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _LightColor0;
uniform vec4 _WorldSpaceLightPos0;
uniform mat4 _LightMatrix0;
varying vec2 uv;
varying vec3 worldNormal;
varying vec3 worldPosition;
float attenuation(float q) {
    if (q > 1.0)
        return 0.0;
    float a = 1.0 / (1.0 + 25.0 * q);
    return q >= 0.64 ? a * (1.0 - (q - 0.64) / 0.36) : a;
}
uniform vec4 _LightShadowData;
uniform vec4 tavix_ShadowFadeCenterAndType;
uniform mat4 tavix_MatrixV;
float shadowFade(vec3 p) {
    float viewDepth = -(tavix_MatrixV * vec4(p, 1.0)).z;
    float d = mix(viewDepth, length(p - tavix_ShadowFadeCenterAndType.xyz), tavix_ShadowFadeCenterAndType.w);
    return clamp(d * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
}
uniform samplerCube _ShadowMapTexture;
uniform vec4 _LightPositionRange;
float shadowTerm(vec3 p) {
    vec3 d = p - _LightPositionRange.xyz;
    float stored = dot(textureCube(_ShadowMapTexture, d), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
    float lit = length(d) * _LightPositionRange.w < stored ? 1.0 : _LightShadowData.x;
    return clamp(lit + shadowFade(p), 0.0, 1.0);
}
void main() {
    vec4 albedo = texture2D(_MainTex, uv) * _Color;
    vec3 n = normalize(worldNormal);
    vec3 c = (_LightMatrix0 * vec4(worldPosition, 1.0)).xyz;
    vec3 l = normalize(_WorldSpaceLightPos0.xyz - worldPosition);
    float a = attenuation(dot(c, c));
    gl_FragColor = vec4(albedo.rgb * 2.0 * _LightColor0.rgb * max(0.0, dot(n, l)) * a * shadowTerm(worldPosition), 0.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "SPOT" }
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
out vec2 uv;
out vec3 worldNormal;
out vec3 worldPosition;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    worldPosition = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _LightColor0;
uniform vec4 _WorldSpaceLightPos0;
uniform mat4 _LightMatrix0;
in vec2 uv;
in vec3 worldNormal;
in vec3 worldPosition;
float attenuation(float q) {
    if (q > 1.0)
        return 0.0;
    float a = 1.0 / (1.0 + 25.0 * q);
    return q >= 0.64 ? a * (1.0 - (q - 0.64) / 0.36) : a;
}
void main() {
    vec4 albedo = texture(_MainTex, uv) * _Color;
    vec3 n = normalize(worldNormal);
    vec4 c = _LightMatrix0 * vec4(worldPosition, 1.0);
    vec3 l = normalize(_WorldSpaceLightPos0.xyz - worldPosition);
    float inside = c.z > 0.0 && length(c.xy) <= 0.5 * c.w ? 1.0 : 0.0;
    float a = attenuation(dot(c.xyz, c.xyz)) * inside;
    fragColor = vec4(albedo.rgb * 2.0 * _LightColor0.rgb * max(0.0, dot(n, l)) * a, 0.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" }
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
out vec2 uv;
out vec3 worldNormal;
out vec3 worldPosition;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    worldPosition = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _LightColor0;
uniform vec4 _WorldSpaceLightPos0;
uniform mat4 _LightMatrix0;
in vec2 uv;
in vec3 worldNormal;
in vec3 worldPosition;
float attenuation(float q) {
    if (q > 1.0)
        return 0.0;
    float a = 1.0 / (1.0 + 25.0 * q);
    return q >= 0.64 ? a * (1.0 - (q - 0.64) / 0.36) : a;
}
uniform vec4 _LightShadowData;
uniform vec4 tavix_ShadowFadeCenterAndType;
uniform mat4 tavix_MatrixV;
float shadowFade(vec3 p) {
    float viewDepth = -(tavix_MatrixV * vec4(p, 1.0)).z;
    float d = mix(viewDepth, length(p - tavix_ShadowFadeCenterAndType.xyz), tavix_ShadowFadeCenterAndType.w);
    return clamp(d * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
}
uniform mat4 _World2Shadow;
uniform highp sampler2DShadow _ShadowMapTexture;
float shadowTerm(vec3 p) {
    vec4 c = _World2Shadow * vec4(p, 1.0);
    float lit = mix(_LightShadowData.x, 1.0, texture(_ShadowMapTexture, c.xyz / c.w));
    return clamp(lit + shadowFade(p), 0.0, 1.0);
}
void main() {
    vec4 albedo = texture(_MainTex, uv) * _Color;
    vec3 n = normalize(worldNormal);
    vec4 c = _LightMatrix0 * vec4(worldPosition, 1.0);
    vec3 l = normalize(_WorldSpaceLightPos0.xyz - worldPosition);
    float inside = c.z > 0.0 && length(c.xy) <= 0.5 * c.w ? 1.0 : 0.0;
    float a = attenuation(dot(c.xyz, c.xyz)) * inside;
    fragColor = vec4(albedo.rgb * 2.0 * _LightColor0.rgb * max(0.0, dot(n, l)) * a * shadowTerm(worldPosition), 0.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" }
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
out vec2 uv;
out vec3 worldNormal;
out vec3 worldPosition;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    worldPosition = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _LightColor0;
uniform vec4 _WorldSpaceLightPos0;
uniform mat4 _LightMatrix0;
in vec2 uv;
in vec3 worldNormal;
in vec3 worldPosition;
float attenuation(float q) {
    if (q > 1.0)
        return 0.0;
    float a = 1.0 / (1.0 + 25.0 * q);
    return q >= 0.64 ? a * (1.0 - (q - 0.64) / 0.36) : a;
}
uniform vec4 _LightShadowData;
uniform vec4 tavix_ShadowFadeCenterAndType;
uniform mat4 tavix_MatrixV;
float shadowFade(vec3 p) {
    float viewDepth = -(tavix_MatrixV * vec4(p, 1.0)).z;
    float d = mix(viewDepth, length(p - tavix_ShadowFadeCenterAndType.xyz), tavix_ShadowFadeCenterAndType.w);
    return clamp(d * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
}
uniform mat4 _World2Shadow;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform vec4 _ShadowOffsets0;
uniform vec4 _ShadowOffsets1;
uniform vec4 _ShadowOffsets2;
uniform vec4 _ShadowOffsets3;
float shadowTerm(vec3 p) {
    vec4 c = _World2Shadow * vec4(p, 1.0);
    vec3 t = c.xyz / c.w;
    float taps = texture(_ShadowMapTexture, vec3(t.xy + _ShadowOffsets0.xy, t.z));
    taps += texture(_ShadowMapTexture, vec3(t.xy + _ShadowOffsets1.xy, t.z));
    taps += texture(_ShadowMapTexture, vec3(t.xy + _ShadowOffsets2.xy, t.z));
    taps += texture(_ShadowMapTexture, vec3(t.xy + _ShadowOffsets3.xy, t.z));
    float lit = mix(_LightShadowData.x, 1.0, taps * 0.25);
    return clamp(lit + shadowFade(p), 0.0, 1.0);
}
void main() {
    vec4 albedo = texture(_MainTex, uv) * _Color;
    vec3 n = normalize(worldNormal);
    vec4 c = _LightMatrix0 * vec4(worldPosition, 1.0);
    vec3 l = normalize(_WorldSpaceLightPos0.xyz - worldPosition);
    float inside = c.z > 0.0 && length(c.xy) <= 0.5 * c.w ? 1.0 : 0.0;
    float a = attenuation(dot(c.xyz, c.xyz)) * inside;
    fragColor = vec4(albedo.rgb * 2.0 * _LightColor0.rgb * max(0.0, dot(n, l)) * a * shadowTerm(worldPosition), 0.0);
}
#endif
"
            }
            SubProgram "gles " {
                Keywords { "SPOT" }
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
varying vec2 uv;
varying vec3 worldNormal;
varying vec3 worldPosition;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    worldPosition = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _LightColor0;
uniform vec4 _WorldSpaceLightPos0;
uniform mat4 _LightMatrix0;
varying vec2 uv;
varying vec3 worldNormal;
varying vec3 worldPosition;
float attenuation(float q) {
    if (q > 1.0)
        return 0.0;
    float a = 1.0 / (1.0 + 25.0 * q);
    return q >= 0.64 ? a * (1.0 - (q - 0.64) / 0.36) : a;
}
void main() {
    vec4 albedo = texture2D(_MainTex, uv) * _Color;
    vec3 n = normalize(worldNormal);
    vec4 c = _LightMatrix0 * vec4(worldPosition, 1.0);
    vec3 l = normalize(_WorldSpaceLightPos0.xyz - worldPosition);
    float inside = c.z > 0.0 && length(c.xy) <= 0.5 * c.w ? 1.0 : 0.0;
    float a = attenuation(dot(c.xyz, c.xyz)) * inside;
    gl_FragColor = vec4(albedo.rgb * 2.0 * _LightColor0.rgb * max(0.0, dot(n, l)) * a, 0.0);
}
#endif
"
            }
            SubProgram "gles " {
                Keywords { "SPOT" "SHADOWS_DEPTH" }
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
varying vec2 uv;
varying vec3 worldNormal;
varying vec3 worldPosition;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
    worldPosition = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _LightColor0;
uniform vec4 _WorldSpaceLightPos0;
uniform mat4 _LightMatrix0;
varying vec2 uv;
varying vec3 worldNormal;
varying vec3 worldPosition;
float attenuation(float q) {
    if (q > 1.0)
        return 0.0;
    float a = 1.0 / (1.0 + 25.0 * q);
    return q >= 0.64 ? a * (1.0 - (q - 0.64) / 0.36) : a;
}
uniform vec4 _LightShadowData;
uniform vec4 tavix_ShadowFadeCenterAndType;
uniform mat4 tavix_MatrixV;
float shadowFade(vec3 p) {
    float viewDepth = -(tavix_MatrixV * vec4(p, 1.0)).z;
    float d = mix(viewDepth, length(p - tavix_ShadowFadeCenterAndType.xyz), tavix_ShadowFadeCenterAndType.w);
    return clamp(d * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
}
uniform mat4 _World2Shadow;
uniform highp sampler2D _ShadowMapTexture;
float shadowTerm(vec3 p) {
    vec4 c = _World2Shadow * vec4(p, 1.0);
    vec3 t = c.xyz / c.w;
    float lit = texture2D(_ShadowMapTexture, t.xy).r < t.z ? _LightShadowData.x : 1.0;
    return clamp(lit + shadowFade(p), 0.0, 1.0);
}
void main() {
    vec4 albedo = texture2D(_MainTex, uv) * _Color;
    vec3 n = normalize(worldNormal);
    vec4 c = _LightMatrix0 * vec4(worldPosition, 1.0);
    vec3 l = normalize(_WorldSpaceLightPos0.xyz - worldPosition);
    float inside = c.z > 0.0 && length(c.xy) <= 0.5 * c.w ? 1.0 : 0.0;
    float a = attenuation(dot(c.xyz, c.xyz)) * inside;
    gl_FragColor = vec4(albedo.rgb * 2.0 * _LightColor0.rgb * max(0.0, dot(n, l)) * a * shadowTerm(worldPosition), 0.0);
}
#endif
"
            }
            SubProgram "metal " {
                Keywords { "DIRECTIONAL" }
                "metal_vs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float4 _glesVertex [[attribute(0)]];
    float3 _glesNormal [[attribute(1)]];
    float4 _glesMultiTexCoord0 [[attribute(2)]];
};
struct xlatMtlShaderOutput {
    float4 gl_Position [[position]];
    float2 uv;
    float3 worldNormal;
};
struct xlatMtlShaderUniform {
    float4x4 glstate_matrix_mvp;
    float4x4 _World2Object;
    float4 _MainTex_ST;
};
vertex xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o.gl_Position = _mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex;
    _mtl_o.uv = _mtl_i._glesMultiTexCoord0.xy * _mtl_u._MainTex_ST.xy + _mtl_u._MainTex_ST.zw;
    _mtl_o.worldNormal = (float4(_mtl_i._glesNormal, 0.0) * _mtl_u._World2Object).xyz;
    return _mtl_o;
}
"
            }
        }
        Program "fp" {
            SubProgram "metal " {
                Keywords { "DIRECTIONAL" }
                "metal_fs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float2 uv;
    float3 worldNormal;
};
struct xlatMtlShaderOutput {
    half4 _glesFragData_0 [[color(0)]];
};
struct xlatMtlShaderUniform {
    float4 _Color;
    float4 _LightColor0;
    float4 _WorldSpaceLightPos0;
};
fragment xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]],
                                         texture2d<float> _MainTex [[texture(0)]], sampler _mtlsmp__MainTex [[sampler(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    float4 albedo = _MainTex.sample(_mtlsmp__MainTex, _mtl_i.uv) * _mtl_u._Color;
    float3 n = normalize(_mtl_i.worldNormal);
    _mtl_o._glesFragData_0 = half4(float4(albedo.rgb * 2.0 * _mtl_u._LightColor0.rgb * max(0.0, dot(n, _mtl_u._WorldSpaceLightPos0.xyz)), 0.0));
    return _mtl_o;
}
"
            }
        }
    }
    // The deferred-lighting path's passes (formulas in world space, n the unit normal):
    //   PREPASSBASE   rgb = n / 2 + 1/2, a = 0, into the normals buffer
    //   PREPASSFINAL  rgb = albedo.rgb x (B + SH(n)), a = albedo.a, where B is the light buffer at the pixel:
    //                 -log2(buffer.rgb) in LDR (the buffer holds exp2(-light)), buffer.rgb with
    //                 "HDR_LIGHT_PREPASS_ON"; SH(n) as in the base pass above, holding the ambient and the
    //                 light probes' light.
    Pass {
        Name "PREPASS"
        Tags { "LightMode" = "PrePassBase" }
        Fog { Mode Off }
        Program "vp" {
            SubProgram "gles3 " {
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _World2Object;
out vec3 worldNormal;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    worldNormal = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
in vec3 worldNormal;
void main() {
    fragColor = vec4(normalize(worldNormal) * 0.5 + 0.5, 0.0);
}
#endif
"
            }
            SubProgram "gles " {
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _World2Object;
varying vec3 worldNormal;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    worldNormal = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
varying vec3 worldNormal;
void main() {
    gl_FragColor = vec4(normalize(worldNormal) * 0.5 + 0.5, 0.0);
}
#endif
"
            }
            SubProgram "metal " {
                "metal_vs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float4 _glesVertex [[attribute(0)]];
    float3 _glesNormal [[attribute(1)]];
};
struct xlatMtlShaderOutput {
    float4 gl_Position [[position]];
    float3 worldNormal;
};
struct xlatMtlShaderUniform {
    float4x4 glstate_matrix_mvp;
    float4x4 _World2Object;
};
vertex xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o.gl_Position = _mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex;
    _mtl_o.worldNormal = (float4(_mtl_i._glesNormal, 0.0) * _mtl_u._World2Object).xyz;
    return _mtl_o;
}
"
            }
        }
        Program "fp" {
            SubProgram "metal " {
                "metal_fs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float3 worldNormal;
};
struct xlatMtlShaderOutput {
    half4 _glesFragData_0 [[color(0)]];
};
struct xlatMtlShaderUniform {
    float4 _unused;
};
fragment xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o._glesFragData_0 = half4(float4(normalize(_mtl_i.worldNormal) * 0.5 + 0.5, 0.0));
    return _mtl_o;
}
"
            }
        }
    }
    Pass {
        Name "PREPASS"
        Tags { "LightMode" = "PrePassFinal" }
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " {
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
out vec2 uv;
out vec3 worldNormal;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform sampler2D _LightBuffer;
uniform vec4 _ScreenParams;
uniform vec4 tavix_SHAr;
uniform vec4 tavix_SHAg;
uniform vec4 tavix_SHAb;
uniform vec4 tavix_SHBr;
uniform vec4 tavix_SHBg;
uniform vec4 tavix_SHBb;
uniform vec4 tavix_SHC;
in vec2 uv;
in vec3 worldNormal;
vec3 shadeSH(vec3 n) {
    vec4 n1 = vec4(n, 1.0);
    vec4 b = n.xyzz * n.yzzx;
    vec3 l = vec3(dot(tavix_SHAr, n1), dot(tavix_SHAg, n1), dot(tavix_SHAb, n1));
    l += vec3(dot(tavix_SHBr, b), dot(tavix_SHBg, b), dot(tavix_SHBb, b));
    return l + tavix_SHC.rgb * (n.x * n.x - n.y * n.y);
}
void main() {
    vec4 albedo = texture(_MainTex, uv) * _Color;
    vec4 buffer = texture(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy);
    vec3 light = -log2(max(buffer.rgb, vec3(1.0 / 65536.0)));
    fragColor = vec4(albedo.rgb * (light + shadeSH(normalize(worldNormal))), albedo.a);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "HDR_LIGHT_PREPASS_ON" }
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
out vec2 uv;
out vec3 worldNormal;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform sampler2D _LightBuffer;
uniform vec4 _ScreenParams;
uniform vec4 tavix_SHAr;
uniform vec4 tavix_SHAg;
uniform vec4 tavix_SHAb;
uniform vec4 tavix_SHBr;
uniform vec4 tavix_SHBg;
uniform vec4 tavix_SHBb;
uniform vec4 tavix_SHC;
in vec2 uv;
in vec3 worldNormal;
vec3 shadeSH(vec3 n) {
    vec4 n1 = vec4(n, 1.0);
    vec4 b = n.xyzz * n.yzzx;
    vec3 l = vec3(dot(tavix_SHAr, n1), dot(tavix_SHAg, n1), dot(tavix_SHAb, n1));
    l += vec3(dot(tavix_SHBr, b), dot(tavix_SHBg, b), dot(tavix_SHBb, b));
    return l + tavix_SHC.rgb * (n.x * n.x - n.y * n.y);
}
void main() {
    vec4 albedo = texture(_MainTex, uv) * _Color;
    vec4 buffer = texture(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy);
    vec3 light = buffer.rgb;
    fragColor = vec4(albedo.rgb * (light + shadeSH(normalize(worldNormal))), albedo.a);
}
#endif
"
            }
            SubProgram "gles " {
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
varying vec2 uv;
varying vec3 worldNormal;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform sampler2D _LightBuffer;
uniform vec4 _ScreenParams;
uniform vec4 tavix_SHAr;
uniform vec4 tavix_SHAg;
uniform vec4 tavix_SHAb;
uniform vec4 tavix_SHBr;
uniform vec4 tavix_SHBg;
uniform vec4 tavix_SHBb;
uniform vec4 tavix_SHC;
varying vec2 uv;
varying vec3 worldNormal;
vec3 shadeSH(vec3 n) {
    vec4 n1 = vec4(n, 1.0);
    vec4 b = n.xyzz * n.yzzx;
    vec3 l = vec3(dot(tavix_SHAr, n1), dot(tavix_SHAg, n1), dot(tavix_SHAb, n1));
    l += vec3(dot(tavix_SHBr, b), dot(tavix_SHBg, b), dot(tavix_SHBb, b));
    return l + tavix_SHC.rgb * (n.x * n.x - n.y * n.y);
}
void main() {
    vec4 albedo = texture2D(_MainTex, uv) * _Color;
    vec4 buffer = texture2D(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy);
    vec3 light = -log2(max(buffer.rgb, vec3(1.0 / 65536.0)));
    gl_FragColor = vec4(albedo.rgb * (light + shadeSH(normalize(worldNormal))), albedo.a);
}
#endif
"
            }
            SubProgram "gles " {
                Keywords { "HDR_LIGHT_PREPASS_ON" }
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _World2Object;
uniform vec4 _MainTex_ST;
varying vec2 uv;
varying vec3 worldNormal;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = (vec4(_glesNormal, 0.0) * _World2Object).xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform sampler2D _LightBuffer;
uniform vec4 _ScreenParams;
uniform vec4 tavix_SHAr;
uniform vec4 tavix_SHAg;
uniform vec4 tavix_SHAb;
uniform vec4 tavix_SHBr;
uniform vec4 tavix_SHBg;
uniform vec4 tavix_SHBb;
uniform vec4 tavix_SHC;
varying vec2 uv;
varying vec3 worldNormal;
vec3 shadeSH(vec3 n) {
    vec4 n1 = vec4(n, 1.0);
    vec4 b = n.xyzz * n.yzzx;
    vec3 l = vec3(dot(tavix_SHAr, n1), dot(tavix_SHAg, n1), dot(tavix_SHAb, n1));
    l += vec3(dot(tavix_SHBr, b), dot(tavix_SHBg, b), dot(tavix_SHBb, b));
    return l + tavix_SHC.rgb * (n.x * n.x - n.y * n.y);
}
void main() {
    vec4 albedo = texture2D(_MainTex, uv) * _Color;
    vec4 buffer = texture2D(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy);
    vec3 light = buffer.rgb;
    gl_FragColor = vec4(albedo.rgb * (light + shadeSH(normalize(worldNormal))), albedo.a);
}
#endif
"
            }
            SubProgram "metal " {
                "metal_vs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float4 _glesVertex [[attribute(0)]];
    float3 _glesNormal [[attribute(1)]];
    float4 _glesMultiTexCoord0 [[attribute(2)]];
};
struct xlatMtlShaderOutput {
    float4 gl_Position [[position]];
    float2 uv;
    float3 worldNormal;
};
struct xlatMtlShaderUniform {
    float4x4 glstate_matrix_mvp;
    float4x4 _World2Object;
    float4 _MainTex_ST;
};
vertex xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o.gl_Position = _mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex;
    _mtl_o.uv = _mtl_i._glesMultiTexCoord0.xy * _mtl_u._MainTex_ST.xy + _mtl_u._MainTex_ST.zw;
    _mtl_o.worldNormal = (float4(_mtl_i._glesNormal, 0.0) * _mtl_u._World2Object).xyz;
    return _mtl_o;
}
"
            }
        }
        Program "fp" {
            SubProgram "metal " {
                "metal_fs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float4 position [[position]];
    float2 uv;
    float3 worldNormal;
};
struct xlatMtlShaderOutput {
    half4 _glesFragData_0 [[color(0)]];
};
struct xlatMtlShaderUniform {
    float4 _Color;
    float4 _ScreenParams;
    float4 tavix_SHAr;
    float4 tavix_SHAg;
    float4 tavix_SHAb;
    float4 tavix_SHBr;
    float4 tavix_SHBg;
    float4 tavix_SHBb;
    float4 tavix_SHC;
};
float3 shadeSH(float3 n, constant xlatMtlShaderUniform& u) {
    float4 n1 = float4(n, 1.0);
    float4 b = n.xyzz * n.yzzx;
    float3 l = float3(dot(u.tavix_SHAr, n1), dot(u.tavix_SHAg, n1), dot(u.tavix_SHAb, n1));
    l += float3(dot(u.tavix_SHBr, b), dot(u.tavix_SHBg, b), dot(u.tavix_SHBb, b));
    return l + u.tavix_SHC.rgb * (n.x * n.x - n.y * n.y);
}
fragment xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]],
                                         texture2d<float> _MainTex [[texture(0)]], sampler _mtlsmp__MainTex [[sampler(0)]],
                                         texture2d<float> _LightBuffer [[texture(1)]], sampler _mtlsmp__LightBuffer [[sampler(1)]]) {
    xlatMtlShaderOutput _mtl_o;
    float4 albedo = _MainTex.sample(_mtlsmp__MainTex, _mtl_i.uv) * _mtl_u._Color;
    float4 buffer = _LightBuffer.sample(_mtlsmp__LightBuffer, _mtl_i.position.xy / _mtl_u._ScreenParams.xy);
    float3 light = -log2(max(buffer.rgb, float3(1.0 / 65536.0)));
    _mtl_o._glesFragData_0 = half4(float4(albedo.rgb * (light + shadeSH(normalize(_mtl_i.worldNormal), _mtl_u)), albedo.a));
    return _mtl_o;
}
"
            }
            SubProgram "metal " {
                Keywords { "HDR_LIGHT_PREPASS_ON" }
                "metal_fs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float4 position [[position]];
    float2 uv;
    float3 worldNormal;
};
struct xlatMtlShaderOutput {
    half4 _glesFragData_0 [[color(0)]];
};
struct xlatMtlShaderUniform {
    float4 _Color;
    float4 _ScreenParams;
    float4 tavix_SHAr;
    float4 tavix_SHAg;
    float4 tavix_SHAb;
    float4 tavix_SHBr;
    float4 tavix_SHBg;
    float4 tavix_SHBb;
    float4 tavix_SHC;
};
float3 shadeSH(float3 n, constant xlatMtlShaderUniform& u) {
    float4 n1 = float4(n, 1.0);
    float4 b = n.xyzz * n.yzzx;
    float3 l = float3(dot(u.tavix_SHAr, n1), dot(u.tavix_SHAg, n1), dot(u.tavix_SHAb, n1));
    l += float3(dot(u.tavix_SHBr, b), dot(u.tavix_SHBg, b), dot(u.tavix_SHBb, b));
    return l + u.tavix_SHC.rgb * (n.x * n.x - n.y * n.y);
}
fragment xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]],
                                         texture2d<float> _MainTex [[texture(0)]], sampler _mtlsmp__MainTex [[sampler(0)]],
                                         texture2d<float> _LightBuffer [[texture(1)]], sampler _mtlsmp__LightBuffer [[sampler(1)]]) {
    xlatMtlShaderOutput _mtl_o;
    float4 albedo = _MainTex.sample(_mtlsmp__MainTex, _mtl_i.uv) * _mtl_u._Color;
    float4 buffer = _LightBuffer.sample(_mtlsmp__LightBuffer, _mtl_i.position.xy / _mtl_u._ScreenParams.xy);
    float3 light = buffer.rgb;
    _mtl_o._glesFragData_0 = half4(float4(albedo.rgb * (light + shadeSH(normalize(_mtl_i.worldNormal), _mtl_u)), albedo.a));
    return _mtl_o;
}
"
            }
        }
    }
    // Screen-space shadows of a directional light, on devices that collect them: the receiver's shadow term S (as
    // the base pass computes it) in every channel.
    Pass {
        Name "SHADOWCOLLECTOR"
        Tags { "LightMode" = "ShadowCollector" }
        Fog { Mode Off }
        Program "vp" {
            SubProgram "gles3 " {
                Keywords { "SHADOWS_DEPTH" }
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
out vec3 worldPosition;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    worldPosition = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
in vec3 worldPosition;
uniform vec4 _LightShadowData;
uniform vec4 tavix_ShadowFadeCenterAndType;
uniform mat4 tavix_MatrixV;
float shadowFade(vec3 p) {
    float viewDepth = -(tavix_MatrixV * vec4(p, 1.0)).z;
    float d = mix(viewDepth, length(p - tavix_ShadowFadeCenterAndType.xyz), tavix_ShadowFadeCenterAndType.w);
    return clamp(d * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
}
uniform mat4 _World2Shadow;
uniform highp sampler2D _ShadowMapTexture;
float shadowTerm(vec3 p) {
    vec4 c = _World2Shadow * vec4(p, 1.0);
    vec3 t = c.xyz / c.w;
    float lit = texture(_ShadowMapTexture, t.xy).r < t.z ? _LightShadowData.x : 1.0;
    return clamp(lit + shadowFade(p), 0.0, 1.0);
}
void main() {
    float s = shadowTerm(worldPosition);
    fragColor = vec4(s, s, s, s);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" }
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
out vec3 worldPosition;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    worldPosition = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
in vec3 worldPosition;
uniform vec4 _LightShadowData;
uniform vec4 tavix_ShadowFadeCenterAndType;
uniform mat4 tavix_MatrixV;
float shadowFade(vec3 p) {
    float viewDepth = -(tavix_MatrixV * vec4(p, 1.0)).z;
    float d = mix(viewDepth, length(p - tavix_ShadowFadeCenterAndType.xyz), tavix_ShadowFadeCenterAndType.w);
    return clamp(d * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
}
uniform mat4 _World2Shadow;
uniform highp sampler2DShadow _ShadowMapTexture;
float shadowTerm(vec3 p) {
    vec4 c = _World2Shadow * vec4(p, 1.0);
    float lit = mix(_LightShadowData.x, 1.0, texture(_ShadowMapTexture, c.xyz / c.w));
    return clamp(lit + shadowFade(p), 0.0, 1.0);
}
void main() {
    float s = shadowTerm(worldPosition);
    fragColor = vec4(s, s, s, s);
}
#endif
"
            }
            SubProgram "gles " {
                Keywords { "SHADOWS_DEPTH" }
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
varying vec3 worldPosition;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    worldPosition = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
varying vec3 worldPosition;
uniform vec4 _LightShadowData;
uniform vec4 tavix_ShadowFadeCenterAndType;
uniform mat4 tavix_MatrixV;
float shadowFade(vec3 p) {
    float viewDepth = -(tavix_MatrixV * vec4(p, 1.0)).z;
    float d = mix(viewDepth, length(p - tavix_ShadowFadeCenterAndType.xyz), tavix_ShadowFadeCenterAndType.w);
    return clamp(d * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
}
uniform mat4 _World2Shadow;
uniform highp sampler2D _ShadowMapTexture;
float shadowTerm(vec3 p) {
    vec4 c = _World2Shadow * vec4(p, 1.0);
    vec3 t = c.xyz / c.w;
    float lit = texture2D(_ShadowMapTexture, t.xy).r < t.z ? _LightShadowData.x : 1.0;
    return clamp(lit + shadowFade(p), 0.0, 1.0);
}
void main() {
    float s = shadowTerm(worldPosition);
    gl_FragColor = vec4(s, s, s, s);
}
#endif
"
            }
            SubProgram "metal " {
                Keywords { "SHADOWS_DEPTH" }
                "metal_vs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float4 _glesVertex [[attribute(0)]];
};
struct xlatMtlShaderOutput {
    float4 gl_Position [[position]];
    float3 worldPosition;
};
struct xlatMtlShaderUniform {
    float4x4 glstate_matrix_mvp;
    float4x4 _Object2World;
};
vertex xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o.gl_Position = _mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex;
    _mtl_o.worldPosition = (_mtl_u._Object2World * _mtl_i._glesVertex).xyz;
    return _mtl_o;
}
"
            }
            SubProgram "metal " {
                Keywords { "SHADOWS_DEPTH" }
                "metal_fs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float3 worldPosition;
};
struct xlatMtlShaderOutput {
    half4 _glesFragData_0 [[color(0)]];
};
struct xlatMtlShaderUniform {
    float4 _LightShadowData;
    float4x4 _World2Shadow;
};
fragment xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]],
                                         texture2d<float> _ShadowMapTexture [[texture(0)]], sampler _mtlsmp__ShadowMapTexture [[sampler(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    float4 c = _mtl_u._World2Shadow * float4(_mtl_i.worldPosition, 1.0);
    float3 t = c.xyz / c.w;
    float lit = _ShadowMapTexture.sample(_mtlsmp__ShadowMapTexture, t.xy).x < t.z ? _mtl_u._LightShadowData.x : 1.0;
    _mtl_o._glesFragData_0 = half4(lit);
    return _mtl_o;
}
"
            }
        }
    }
    // Shadow maps: depth only for the 2D maps of spot and directional lights (moved back by the light's bias);
    // for a point light's cube faces the distance to the light over its range, packed into the colour bytes
    // (r + g / 255 + b / 255^2 + a / 255^3).
    Pass {
        Name "SHADOWCASTER"
        Tags { "LightMode" = "ShadowCaster" }
        Program "vp" {
            SubProgram "gles3 " {
                Keywords { "SHADOWS_DEPTH" }
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
uniform vec4 tavix_LightShadowBias;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    gl_Position.z += tavix_LightShadowBias.x * gl_Position.w;
}
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
void main() {
    fragColor = vec4(0.0);
}
#endif
"
            }
            SubProgram "gles " {
                Keywords { "SHADOWS_DEPTH" }
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
uniform vec4 tavix_LightShadowBias;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    gl_Position.z += tavix_LightShadowBias.x * gl_Position.w;
}
#endif
#ifdef FRAGMENT
precision highp float;
void main() {
    gl_FragColor = vec4(0.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "SHADOWS_CUBE" }
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform vec4 _LightPositionRange;
out vec3 toLight;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    toLight = (_Object2World * _glesVertex).xyz - _LightPositionRange.xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform vec4 _LightPositionRange;
in vec3 toLight;
out vec4 fragColor;
void main() {
    float d = min(length(toLight) * _LightPositionRange.w, 0.999);
    vec4 bytes = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * d);
    fragColor = bytes - bytes.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
}
#endif
"
            }
            SubProgram "gles " {
                Keywords { "SHADOWS_CUBE" }
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform vec4 _LightPositionRange;
varying vec3 toLight;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    toLight = (_Object2World * _glesVertex).xyz - _LightPositionRange.xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform vec4 _LightPositionRange;
varying vec3 toLight;
void main() {
    float d = min(length(toLight) * _LightPositionRange.w, 0.999);
    vec4 bytes = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * d);
    gl_FragColor = bytes - bytes.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
}
#endif
"
            }
            SubProgram "metal " {
                Keywords { "SHADOWS_DEPTH" }
                "metal_vs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float4 _glesVertex [[attribute(0)]];
};
struct xlatMtlShaderOutput {
    float4 gl_Position [[position]];
};
struct xlatMtlShaderUniform {
    float4x4 glstate_matrix_mvp;
    float4 tavix_LightShadowBias;
};
vertex xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o.gl_Position = _mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex;
    _mtl_o.gl_Position.z += _mtl_u.tavix_LightShadowBias.x * _mtl_o.gl_Position.w;
    return _mtl_o;
}
"
            }
        }
        Program "fp" {
            SubProgram "metal " {
                Keywords { "SHADOWS_DEPTH" }
                "metal_fs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderOutput {
    half4 _glesFragData_0 [[color(0)]];
};
struct xlatMtlShaderUniform {
    float4 _unused;
};
fragment xlatMtlShaderOutput xlatMtlMain(constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o._glesFragData_0 = half4(0.0);
    return _mtl_o;
}
"
            }
        }
    }
}
}
