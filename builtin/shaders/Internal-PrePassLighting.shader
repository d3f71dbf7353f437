// The lighting stage of the deferred-lighting path: each light's volume (or a screen quad) drawn into the light
// buffer, reading the scene's depth ("_CameraDepthTexture") and normals ("_CameraNormalsTexture").
//
// Per pixel, at the surface point p rebuilt from the depth (e the eye depth 1 / (d x _ZBufferParams.z +
// _ZBufferParams.w) of depth d, the ray through the pixel scaled to eye depth e) with normal n (stored as n / 2 + 1/2):
//
//   L(p)      = _LightColor.rgb x max(0, n . l) x A
//   DIRECTIONAL   l = -_LightDir.xyz, A = 1
//   POINT         l = normalize(_LightPos.xyz - p), q = |_LightPos.xyz - p|^2 x _LightPos.w,
//                 A = F(q) = 1 / (1 + 25 q), times 1 - (q - 0.64) / 0.36 when q >= 0.64, and 0 when q > 1
//                 (the curve of the attenuation texture "_LightTextureB0")
//   SPOT          as POINT, and A = 0 outside the cone: c = _LightMatrix0 x (p, 1), inside when c.w < 0 and
//                 |c.xy / c.w - (1/2, 1/2)| <= 1/2
//
// Shadows scale A by the light's shadow term: "SHADOWS_SCREEN" (directional) by r of the collected
// "_ShadowMapTexture" at the pixel; "SHADOWS_DEPTH" (spot) by S(p) of the map, as the lit shader's receivers read
// it through _World2Shadow; "SHADOWS_CUBE" (point) by S(p) of the cube map along p - _LightPositionRange.xyz.
//
// Pass 0 (LDR) multiplies the buffer, cleared to 1, by exp2(-L): the buffer holds exp2(-sum of L).
// Pass 1 (HDR) adds L to the buffer, cleared to 0: the buffer holds the sum of L.
// _LightColor is the light's colour x intensity x 2.
Shader "Hidden/Internal-PrePassLighting" {
SubShader {
    Pass {
        ZWrite Off
        Fog { Mode Off }
        Blend DstColor Zero
        Program "vp" {
            SubProgram "gles3 " {
                Keywords { "DIRECTIONAL" }
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _WorldToCamera;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightAsQuad;
out vec3 rayDelta;
out float rayDepth;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec3 world = mix((_Object2World * _glesVertex).xyz, _glesNormal, _LightAsQuad.x);
    rayDelta = world - _WorldSpaceCameraPos.xyz;
    rayDepth = (_WorldToCamera * vec4(world, 1.0)).z;
}
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
in vec3 rayDelta;
in float rayDepth;
float attenuation(float q) {
    if (q > 1.0)
        return 0.0;
    float a = 1.0 / (1.0 + 25.0 * q);
    return q >= 0.64 ? a * (1.0 - (q - 0.64) / 0.36) : a;
}
void main() {
    vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    float d = texture(_CameraDepthTexture, uv).r;
    float eyeDepth = 1.0 / (d * _ZBufferParams.z + _ZBufferParams.w);
    vec3 p = _WorldSpaceCameraPos.xyz + rayDelta * (eyeDepth / rayDepth);
    vec3 n = normalize(texture(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 l = -_LightDir.xyz;
    float a = 1.0;
    vec3 light = _LightColor.rgb * max(0.0, dot(n, l)) * a;
    fragColor = vec4(exp2(-light), 1.0);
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
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _WorldToCamera;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightAsQuad;
out vec3 rayDelta;
out float rayDepth;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec3 world = mix((_Object2World * _glesVertex).xyz, _glesNormal, _LightAsQuad.x);
    rayDelta = world - _WorldSpaceCameraPos.xyz;
    rayDepth = (_WorldToCamera * vec4(world, 1.0)).z;
}
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
uniform sampler2D _ShadowMapTexture;
in vec3 rayDelta;
in float rayDepth;
float attenuation(float q) {
    if (q > 1.0)
        return 0.0;
    float a = 1.0 / (1.0 + 25.0 * q);
    return q >= 0.64 ? a * (1.0 - (q - 0.64) / 0.36) : a;
}
void main() {
    vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    float d = texture(_CameraDepthTexture, uv).r;
    float eyeDepth = 1.0 / (d * _ZBufferParams.z + _ZBufferParams.w);
    vec3 p = _WorldSpaceCameraPos.xyz + rayDelta * (eyeDepth / rayDepth);
    vec3 n = normalize(texture(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 l = -_LightDir.xyz;
    float a = texture(_ShadowMapTexture, uv).r;
    vec3 light = _LightColor.rgb * max(0.0, dot(n, l)) * a;
    fragColor = vec4(exp2(-light), 1.0);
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
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _WorldToCamera;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightAsQuad;
varying vec3 rayDelta;
varying float rayDepth;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec3 world = mix((_Object2World * _glesVertex).xyz, _glesNormal, _LightAsQuad.x);
    rayDelta = world - _WorldSpaceCameraPos.xyz;
    rayDepth = (_WorldToCamera * vec4(world, 1.0)).z;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
varying vec3 rayDelta;
varying float rayDepth;
float attenuation(float q) {
    if (q > 1.0)
        return 0.0;
    float a = 1.0 / (1.0 + 25.0 * q);
    return q >= 0.64 ? a * (1.0 - (q - 0.64) / 0.36) : a;
}
void main() {
    vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    float d = texture2D(_CameraDepthTexture, uv).r;
    float eyeDepth = 1.0 / (d * _ZBufferParams.z + _ZBufferParams.w);
    vec3 p = _WorldSpaceCameraPos.xyz + rayDelta * (eyeDepth / rayDepth);
    vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 l = -_LightDir.xyz;
    float a = 1.0;
    vec3 light = _LightColor.rgb * max(0.0, dot(n, l)) * a;
    gl_FragColor = vec4(exp2(-light), 1.0);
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
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _WorldToCamera;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightAsQuad;
varying vec3 rayDelta;
varying float rayDepth;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec3 world = mix((_Object2World * _glesVertex).xyz, _glesNormal, _LightAsQuad.x);
    rayDelta = world - _WorldSpaceCameraPos.xyz;
    rayDepth = (_WorldToCamera * vec4(world, 1.0)).z;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
uniform sampler2D _ShadowMapTexture;
varying vec3 rayDelta;
varying float rayDepth;
float attenuation(float q) {
    if (q > 1.0)
        return 0.0;
    float a = 1.0 / (1.0 + 25.0 * q);
    return q >= 0.64 ? a * (1.0 - (q - 0.64) / 0.36) : a;
}
void main() {
    vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    float d = texture2D(_CameraDepthTexture, uv).r;
    float eyeDepth = 1.0 / (d * _ZBufferParams.z + _ZBufferParams.w);
    vec3 p = _WorldSpaceCameraPos.xyz + rayDelta * (eyeDepth / rayDepth);
    vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 l = -_LightDir.xyz;
    float a = texture2D(_ShadowMapTexture, uv).r;
    vec3 light = _LightColor.rgb * max(0.0, dot(n, l)) * a;
    gl_FragColor = vec4(exp2(-light), 1.0);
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
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _WorldToCamera;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightAsQuad;
out vec3 rayDelta;
out float rayDepth;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec3 world = mix((_Object2World * _glesVertex).xyz, _glesNormal, _LightAsQuad.x);
    rayDelta = world - _WorldSpaceCameraPos.xyz;
    rayDepth = (_WorldToCamera * vec4(world, 1.0)).z;
}
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
in vec3 rayDelta;
in float rayDepth;
float attenuation(float q) {
    if (q > 1.0)
        return 0.0;
    float a = 1.0 / (1.0 + 25.0 * q);
    return q >= 0.64 ? a * (1.0 - (q - 0.64) / 0.36) : a;
}
void main() {
    vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    float d = texture(_CameraDepthTexture, uv).r;
    float eyeDepth = 1.0 / (d * _ZBufferParams.z + _ZBufferParams.w);
    vec3 p = _WorldSpaceCameraPos.xyz + rayDelta * (eyeDepth / rayDepth);
    vec3 n = normalize(texture(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 toLight = _LightPos.xyz - p;
    vec3 l = normalize(toLight);
    float a = attenuation(dot(toLight, toLight) * _LightPos.w);
    vec3 light = _LightColor.rgb * max(0.0, dot(n, l)) * a;
    fragColor = vec4(exp2(-light), 1.0);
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
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _WorldToCamera;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightAsQuad;
out vec3 rayDelta;
out float rayDepth;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec3 world = mix((_Object2World * _glesVertex).xyz, _glesNormal, _LightAsQuad.x);
    rayDelta = world - _WorldSpaceCameraPos.xyz;
    rayDepth = (_WorldToCamera * vec4(world, 1.0)).z;
}
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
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
in vec3 rayDelta;
in float rayDepth;
float attenuation(float q) {
    if (q > 1.0)
        return 0.0;
    float a = 1.0 / (1.0 + 25.0 * q);
    return q >= 0.64 ? a * (1.0 - (q - 0.64) / 0.36) : a;
}
void main() {
    vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    float d = texture(_CameraDepthTexture, uv).r;
    float eyeDepth = 1.0 / (d * _ZBufferParams.z + _ZBufferParams.w);
    vec3 p = _WorldSpaceCameraPos.xyz + rayDelta * (eyeDepth / rayDepth);
    vec3 n = normalize(texture(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 toLight = _LightPos.xyz - p;
    vec3 l = normalize(toLight);
    float a = attenuation(dot(toLight, toLight) * _LightPos.w) * shadowTerm(p);
    vec3 light = _LightColor.rgb * max(0.0, dot(n, l)) * a;
    fragColor = vec4(exp2(-light), 1.0);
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
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _WorldToCamera;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightAsQuad;
varying vec3 rayDelta;
varying float rayDepth;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec3 world = mix((_Object2World * _glesVertex).xyz, _glesNormal, _LightAsQuad.x);
    rayDelta = world - _WorldSpaceCameraPos.xyz;
    rayDepth = (_WorldToCamera * vec4(world, 1.0)).z;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
varying vec3 rayDelta;
varying float rayDepth;
float attenuation(float q) {
    if (q > 1.0)
        return 0.0;
    float a = 1.0 / (1.0 + 25.0 * q);
    return q >= 0.64 ? a * (1.0 - (q - 0.64) / 0.36) : a;
}
void main() {
    vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    float d = texture2D(_CameraDepthTexture, uv).r;
    float eyeDepth = 1.0 / (d * _ZBufferParams.z + _ZBufferParams.w);
    vec3 p = _WorldSpaceCameraPos.xyz + rayDelta * (eyeDepth / rayDepth);
    vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 toLight = _LightPos.xyz - p;
    vec3 l = normalize(toLight);
    float a = attenuation(dot(toLight, toLight) * _LightPos.w);
    vec3 light = _LightColor.rgb * max(0.0, dot(n, l)) * a;
    gl_FragColor = vec4(exp2(-light), 1.0);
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
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _WorldToCamera;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightAsQuad;
varying vec3 rayDelta;
varying float rayDepth;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec3 world = mix((_Object2World * _glesVertex).xyz, _glesNormal, _LightAsQuad.x);
    rayDelta = world - _WorldSpaceCameraPos.xyz;
    rayDepth = (_WorldToCamera * vec4(world, 1.0)).z;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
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
varying vec3 rayDelta;
varying float rayDepth;
float attenuation(float q) {
    if (q > 1.0)
        return 0.0;
    float a = 1.0 / (1.0 + 25.0 * q);
    return q >= 0.64 ? a * (1.0 - (q - 0.64) / 0.36) : a;
}
void main() {
    vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    float d = texture2D(_CameraDepthTexture, uv).r;
    float eyeDepth = 1.0 / (d * _ZBufferParams.z + _ZBufferParams.w);
    vec3 p = _WorldSpaceCameraPos.xyz + rayDelta * (eyeDepth / rayDepth);
    vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 toLight = _LightPos.xyz - p;
    vec3 l = normalize(toLight);
    float a = attenuation(dot(toLight, toLight) * _LightPos.w) * shadowTerm(p);
    vec3 light = _LightColor.rgb * max(0.0, dot(n, l)) * a;
    gl_FragColor = vec4(exp2(-light), 1.0);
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
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _WorldToCamera;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightAsQuad;
out vec3 rayDelta;
out float rayDepth;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec3 world = mix((_Object2World * _glesVertex).xyz, _glesNormal, _LightAsQuad.x);
    rayDelta = world - _WorldSpaceCameraPos.xyz;
    rayDepth = (_WorldToCamera * vec4(world, 1.0)).z;
}
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
in vec3 rayDelta;
in float rayDepth;
float attenuation(float q) {
    if (q > 1.0)
        return 0.0;
    float a = 1.0 / (1.0 + 25.0 * q);
    return q >= 0.64 ? a * (1.0 - (q - 0.64) / 0.36) : a;
}
void main() {
    vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    float d = texture(_CameraDepthTexture, uv).r;
    float eyeDepth = 1.0 / (d * _ZBufferParams.z + _ZBufferParams.w);
    vec3 p = _WorldSpaceCameraPos.xyz + rayDelta * (eyeDepth / rayDepth);
    vec3 n = normalize(texture(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 toLight = _LightPos.xyz - p;
    vec3 l = normalize(toLight);
    vec4 c = _LightMatrix0 * vec4(p, 1.0);
    float inside = c.w < 0.0 && length(c.xy / c.w - vec2(0.5)) <= 0.5 ? 1.0 : 0.0;
    float a = attenuation(dot(toLight, toLight) * _LightPos.w) * inside;
    vec3 light = _LightColor.rgb * max(0.0, dot(n, l)) * a;
    fragColor = vec4(exp2(-light), 1.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "SPOT" "SHADOWS_DEPTH" }
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _WorldToCamera;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightAsQuad;
out vec3 rayDelta;
out float rayDepth;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec3 world = mix((_Object2World * _glesVertex).xyz, _glesNormal, _LightAsQuad.x);
    rayDelta = world - _WorldSpaceCameraPos.xyz;
    rayDepth = (_WorldToCamera * vec4(world, 1.0)).z;
}
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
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
in vec3 rayDelta;
in float rayDepth;
float attenuation(float q) {
    if (q > 1.0)
        return 0.0;
    float a = 1.0 / (1.0 + 25.0 * q);
    return q >= 0.64 ? a * (1.0 - (q - 0.64) / 0.36) : a;
}
void main() {
    vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    float d = texture(_CameraDepthTexture, uv).r;
    float eyeDepth = 1.0 / (d * _ZBufferParams.z + _ZBufferParams.w);
    vec3 p = _WorldSpaceCameraPos.xyz + rayDelta * (eyeDepth / rayDepth);
    vec3 n = normalize(texture(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 toLight = _LightPos.xyz - p;
    vec3 l = normalize(toLight);
    vec4 c = _LightMatrix0 * vec4(p, 1.0);
    float inside = c.w < 0.0 && length(c.xy / c.w - vec2(0.5)) <= 0.5 ? 1.0 : 0.0;
    float a = attenuation(dot(toLight, toLight) * _LightPos.w) * inside * shadowTerm(p);
    vec3 light = _LightColor.rgb * max(0.0, dot(n, l)) * a;
    fragColor = vec4(exp2(-light), 1.0);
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
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _WorldToCamera;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightAsQuad;
out vec3 rayDelta;
out float rayDepth;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec3 world = mix((_Object2World * _glesVertex).xyz, _glesNormal, _LightAsQuad.x);
    rayDelta = world - _WorldSpaceCameraPos.xyz;
    rayDepth = (_WorldToCamera * vec4(world, 1.0)).z;
}
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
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
in vec3 rayDelta;
in float rayDepth;
float attenuation(float q) {
    if (q > 1.0)
        return 0.0;
    float a = 1.0 / (1.0 + 25.0 * q);
    return q >= 0.64 ? a * (1.0 - (q - 0.64) / 0.36) : a;
}
void main() {
    vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    float d = texture(_CameraDepthTexture, uv).r;
    float eyeDepth = 1.0 / (d * _ZBufferParams.z + _ZBufferParams.w);
    vec3 p = _WorldSpaceCameraPos.xyz + rayDelta * (eyeDepth / rayDepth);
    vec3 n = normalize(texture(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 toLight = _LightPos.xyz - p;
    vec3 l = normalize(toLight);
    vec4 c = _LightMatrix0 * vec4(p, 1.0);
    float inside = c.w < 0.0 && length(c.xy / c.w - vec2(0.5)) <= 0.5 ? 1.0 : 0.0;
    float a = attenuation(dot(toLight, toLight) * _LightPos.w) * inside * shadowTerm(p);
    vec3 light = _LightColor.rgb * max(0.0, dot(n, l)) * a;
    fragColor = vec4(exp2(-light), 1.0);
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
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _WorldToCamera;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightAsQuad;
varying vec3 rayDelta;
varying float rayDepth;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec3 world = mix((_Object2World * _glesVertex).xyz, _glesNormal, _LightAsQuad.x);
    rayDelta = world - _WorldSpaceCameraPos.xyz;
    rayDepth = (_WorldToCamera * vec4(world, 1.0)).z;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
varying vec3 rayDelta;
varying float rayDepth;
float attenuation(float q) {
    if (q > 1.0)
        return 0.0;
    float a = 1.0 / (1.0 + 25.0 * q);
    return q >= 0.64 ? a * (1.0 - (q - 0.64) / 0.36) : a;
}
void main() {
    vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    float d = texture2D(_CameraDepthTexture, uv).r;
    float eyeDepth = 1.0 / (d * _ZBufferParams.z + _ZBufferParams.w);
    vec3 p = _WorldSpaceCameraPos.xyz + rayDelta * (eyeDepth / rayDepth);
    vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 toLight = _LightPos.xyz - p;
    vec3 l = normalize(toLight);
    vec4 c = _LightMatrix0 * vec4(p, 1.0);
    float inside = c.w < 0.0 && length(c.xy / c.w - vec2(0.5)) <= 0.5 ? 1.0 : 0.0;
    float a = attenuation(dot(toLight, toLight) * _LightPos.w) * inside;
    vec3 light = _LightColor.rgb * max(0.0, dot(n, l)) * a;
    gl_FragColor = vec4(exp2(-light), 1.0);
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
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _WorldToCamera;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightAsQuad;
varying vec3 rayDelta;
varying float rayDepth;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec3 world = mix((_Object2World * _glesVertex).xyz, _glesNormal, _LightAsQuad.x);
    rayDelta = world - _WorldSpaceCameraPos.xyz;
    rayDepth = (_WorldToCamera * vec4(world, 1.0)).z;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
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
varying vec3 rayDelta;
varying float rayDepth;
float attenuation(float q) {
    if (q > 1.0)
        return 0.0;
    float a = 1.0 / (1.0 + 25.0 * q);
    return q >= 0.64 ? a * (1.0 - (q - 0.64) / 0.36) : a;
}
void main() {
    vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    float d = texture2D(_CameraDepthTexture, uv).r;
    float eyeDepth = 1.0 / (d * _ZBufferParams.z + _ZBufferParams.w);
    vec3 p = _WorldSpaceCameraPos.xyz + rayDelta * (eyeDepth / rayDepth);
    vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 toLight = _LightPos.xyz - p;
    vec3 l = normalize(toLight);
    vec4 c = _LightMatrix0 * vec4(p, 1.0);
    float inside = c.w < 0.0 && length(c.xy / c.w - vec2(0.5)) <= 0.5 ? 1.0 : 0.0;
    float a = attenuation(dot(toLight, toLight) * _LightPos.w) * inside * shadowTerm(p);
    vec3 light = _LightColor.rgb * max(0.0, dot(n, l)) * a;
    gl_FragColor = vec4(exp2(-light), 1.0);
}
#endif
"
            }
        }
    }
    Pass {
        ZWrite Off
        Fog { Mode Off }
        Blend One One
        Program "vp" {
            SubProgram "gles3 " {
                Keywords { "DIRECTIONAL" }
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _WorldToCamera;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightAsQuad;
out vec3 rayDelta;
out float rayDepth;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec3 world = mix((_Object2World * _glesVertex).xyz, _glesNormal, _LightAsQuad.x);
    rayDelta = world - _WorldSpaceCameraPos.xyz;
    rayDepth = (_WorldToCamera * vec4(world, 1.0)).z;
}
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
in vec3 rayDelta;
in float rayDepth;
float attenuation(float q) {
    if (q > 1.0)
        return 0.0;
    float a = 1.0 / (1.0 + 25.0 * q);
    return q >= 0.64 ? a * (1.0 - (q - 0.64) / 0.36) : a;
}
void main() {
    vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    float d = texture(_CameraDepthTexture, uv).r;
    float eyeDepth = 1.0 / (d * _ZBufferParams.z + _ZBufferParams.w);
    vec3 p = _WorldSpaceCameraPos.xyz + rayDelta * (eyeDepth / rayDepth);
    vec3 n = normalize(texture(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 l = -_LightDir.xyz;
    float a = 1.0;
    vec3 light = _LightColor.rgb * max(0.0, dot(n, l)) * a;
    fragColor = vec4(light, 0.0);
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
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _WorldToCamera;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightAsQuad;
out vec3 rayDelta;
out float rayDepth;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec3 world = mix((_Object2World * _glesVertex).xyz, _glesNormal, _LightAsQuad.x);
    rayDelta = world - _WorldSpaceCameraPos.xyz;
    rayDepth = (_WorldToCamera * vec4(world, 1.0)).z;
}
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
uniform sampler2D _ShadowMapTexture;
in vec3 rayDelta;
in float rayDepth;
float attenuation(float q) {
    if (q > 1.0)
        return 0.0;
    float a = 1.0 / (1.0 + 25.0 * q);
    return q >= 0.64 ? a * (1.0 - (q - 0.64) / 0.36) : a;
}
void main() {
    vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    float d = texture(_CameraDepthTexture, uv).r;
    float eyeDepth = 1.0 / (d * _ZBufferParams.z + _ZBufferParams.w);
    vec3 p = _WorldSpaceCameraPos.xyz + rayDelta * (eyeDepth / rayDepth);
    vec3 n = normalize(texture(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 l = -_LightDir.xyz;
    float a = texture(_ShadowMapTexture, uv).r;
    vec3 light = _LightColor.rgb * max(0.0, dot(n, l)) * a;
    fragColor = vec4(light, 0.0);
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
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _WorldToCamera;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightAsQuad;
varying vec3 rayDelta;
varying float rayDepth;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec3 world = mix((_Object2World * _glesVertex).xyz, _glesNormal, _LightAsQuad.x);
    rayDelta = world - _WorldSpaceCameraPos.xyz;
    rayDepth = (_WorldToCamera * vec4(world, 1.0)).z;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
varying vec3 rayDelta;
varying float rayDepth;
float attenuation(float q) {
    if (q > 1.0)
        return 0.0;
    float a = 1.0 / (1.0 + 25.0 * q);
    return q >= 0.64 ? a * (1.0 - (q - 0.64) / 0.36) : a;
}
void main() {
    vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    float d = texture2D(_CameraDepthTexture, uv).r;
    float eyeDepth = 1.0 / (d * _ZBufferParams.z + _ZBufferParams.w);
    vec3 p = _WorldSpaceCameraPos.xyz + rayDelta * (eyeDepth / rayDepth);
    vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 l = -_LightDir.xyz;
    float a = 1.0;
    vec3 light = _LightColor.rgb * max(0.0, dot(n, l)) * a;
    gl_FragColor = vec4(light, 0.0);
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
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _WorldToCamera;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightAsQuad;
varying vec3 rayDelta;
varying float rayDepth;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec3 world = mix((_Object2World * _glesVertex).xyz, _glesNormal, _LightAsQuad.x);
    rayDelta = world - _WorldSpaceCameraPos.xyz;
    rayDepth = (_WorldToCamera * vec4(world, 1.0)).z;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
uniform sampler2D _ShadowMapTexture;
varying vec3 rayDelta;
varying float rayDepth;
float attenuation(float q) {
    if (q > 1.0)
        return 0.0;
    float a = 1.0 / (1.0 + 25.0 * q);
    return q >= 0.64 ? a * (1.0 - (q - 0.64) / 0.36) : a;
}
void main() {
    vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    float d = texture2D(_CameraDepthTexture, uv).r;
    float eyeDepth = 1.0 / (d * _ZBufferParams.z + _ZBufferParams.w);
    vec3 p = _WorldSpaceCameraPos.xyz + rayDelta * (eyeDepth / rayDepth);
    vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 l = -_LightDir.xyz;
    float a = texture2D(_ShadowMapTexture, uv).r;
    vec3 light = _LightColor.rgb * max(0.0, dot(n, l)) * a;
    gl_FragColor = vec4(light, 0.0);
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
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _WorldToCamera;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightAsQuad;
out vec3 rayDelta;
out float rayDepth;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec3 world = mix((_Object2World * _glesVertex).xyz, _glesNormal, _LightAsQuad.x);
    rayDelta = world - _WorldSpaceCameraPos.xyz;
    rayDepth = (_WorldToCamera * vec4(world, 1.0)).z;
}
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
in vec3 rayDelta;
in float rayDepth;
float attenuation(float q) {
    if (q > 1.0)
        return 0.0;
    float a = 1.0 / (1.0 + 25.0 * q);
    return q >= 0.64 ? a * (1.0 - (q - 0.64) / 0.36) : a;
}
void main() {
    vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    float d = texture(_CameraDepthTexture, uv).r;
    float eyeDepth = 1.0 / (d * _ZBufferParams.z + _ZBufferParams.w);
    vec3 p = _WorldSpaceCameraPos.xyz + rayDelta * (eyeDepth / rayDepth);
    vec3 n = normalize(texture(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 toLight = _LightPos.xyz - p;
    vec3 l = normalize(toLight);
    float a = attenuation(dot(toLight, toLight) * _LightPos.w);
    vec3 light = _LightColor.rgb * max(0.0, dot(n, l)) * a;
    fragColor = vec4(light, 0.0);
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
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _WorldToCamera;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightAsQuad;
out vec3 rayDelta;
out float rayDepth;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec3 world = mix((_Object2World * _glesVertex).xyz, _glesNormal, _LightAsQuad.x);
    rayDelta = world - _WorldSpaceCameraPos.xyz;
    rayDepth = (_WorldToCamera * vec4(world, 1.0)).z;
}
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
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
in vec3 rayDelta;
in float rayDepth;
float attenuation(float q) {
    if (q > 1.0)
        return 0.0;
    float a = 1.0 / (1.0 + 25.0 * q);
    return q >= 0.64 ? a * (1.0 - (q - 0.64) / 0.36) : a;
}
void main() {
    vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    float d = texture(_CameraDepthTexture, uv).r;
    float eyeDepth = 1.0 / (d * _ZBufferParams.z + _ZBufferParams.w);
    vec3 p = _WorldSpaceCameraPos.xyz + rayDelta * (eyeDepth / rayDepth);
    vec3 n = normalize(texture(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 toLight = _LightPos.xyz - p;
    vec3 l = normalize(toLight);
    float a = attenuation(dot(toLight, toLight) * _LightPos.w) * shadowTerm(p);
    vec3 light = _LightColor.rgb * max(0.0, dot(n, l)) * a;
    fragColor = vec4(light, 0.0);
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
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _WorldToCamera;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightAsQuad;
varying vec3 rayDelta;
varying float rayDepth;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec3 world = mix((_Object2World * _glesVertex).xyz, _glesNormal, _LightAsQuad.x);
    rayDelta = world - _WorldSpaceCameraPos.xyz;
    rayDepth = (_WorldToCamera * vec4(world, 1.0)).z;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
varying vec3 rayDelta;
varying float rayDepth;
float attenuation(float q) {
    if (q > 1.0)
        return 0.0;
    float a = 1.0 / (1.0 + 25.0 * q);
    return q >= 0.64 ? a * (1.0 - (q - 0.64) / 0.36) : a;
}
void main() {
    vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    float d = texture2D(_CameraDepthTexture, uv).r;
    float eyeDepth = 1.0 / (d * _ZBufferParams.z + _ZBufferParams.w);
    vec3 p = _WorldSpaceCameraPos.xyz + rayDelta * (eyeDepth / rayDepth);
    vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 toLight = _LightPos.xyz - p;
    vec3 l = normalize(toLight);
    float a = attenuation(dot(toLight, toLight) * _LightPos.w);
    vec3 light = _LightColor.rgb * max(0.0, dot(n, l)) * a;
    gl_FragColor = vec4(light, 0.0);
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
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _WorldToCamera;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightAsQuad;
varying vec3 rayDelta;
varying float rayDepth;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec3 world = mix((_Object2World * _glesVertex).xyz, _glesNormal, _LightAsQuad.x);
    rayDelta = world - _WorldSpaceCameraPos.xyz;
    rayDepth = (_WorldToCamera * vec4(world, 1.0)).z;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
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
varying vec3 rayDelta;
varying float rayDepth;
float attenuation(float q) {
    if (q > 1.0)
        return 0.0;
    float a = 1.0 / (1.0 + 25.0 * q);
    return q >= 0.64 ? a * (1.0 - (q - 0.64) / 0.36) : a;
}
void main() {
    vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    float d = texture2D(_CameraDepthTexture, uv).r;
    float eyeDepth = 1.0 / (d * _ZBufferParams.z + _ZBufferParams.w);
    vec3 p = _WorldSpaceCameraPos.xyz + rayDelta * (eyeDepth / rayDepth);
    vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 toLight = _LightPos.xyz - p;
    vec3 l = normalize(toLight);
    float a = attenuation(dot(toLight, toLight) * _LightPos.w) * shadowTerm(p);
    vec3 light = _LightColor.rgb * max(0.0, dot(n, l)) * a;
    gl_FragColor = vec4(light, 0.0);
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
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _WorldToCamera;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightAsQuad;
out vec3 rayDelta;
out float rayDepth;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec3 world = mix((_Object2World * _glesVertex).xyz, _glesNormal, _LightAsQuad.x);
    rayDelta = world - _WorldSpaceCameraPos.xyz;
    rayDepth = (_WorldToCamera * vec4(world, 1.0)).z;
}
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
in vec3 rayDelta;
in float rayDepth;
float attenuation(float q) {
    if (q > 1.0)
        return 0.0;
    float a = 1.0 / (1.0 + 25.0 * q);
    return q >= 0.64 ? a * (1.0 - (q - 0.64) / 0.36) : a;
}
void main() {
    vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    float d = texture(_CameraDepthTexture, uv).r;
    float eyeDepth = 1.0 / (d * _ZBufferParams.z + _ZBufferParams.w);
    vec3 p = _WorldSpaceCameraPos.xyz + rayDelta * (eyeDepth / rayDepth);
    vec3 n = normalize(texture(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 toLight = _LightPos.xyz - p;
    vec3 l = normalize(toLight);
    vec4 c = _LightMatrix0 * vec4(p, 1.0);
    float inside = c.w < 0.0 && length(c.xy / c.w - vec2(0.5)) <= 0.5 ? 1.0 : 0.0;
    float a = attenuation(dot(toLight, toLight) * _LightPos.w) * inside;
    vec3 light = _LightColor.rgb * max(0.0, dot(n, l)) * a;
    fragColor = vec4(light, 0.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "SPOT" "SHADOWS_DEPTH" }
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _WorldToCamera;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightAsQuad;
out vec3 rayDelta;
out float rayDepth;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec3 world = mix((_Object2World * _glesVertex).xyz, _glesNormal, _LightAsQuad.x);
    rayDelta = world - _WorldSpaceCameraPos.xyz;
    rayDepth = (_WorldToCamera * vec4(world, 1.0)).z;
}
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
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
in vec3 rayDelta;
in float rayDepth;
float attenuation(float q) {
    if (q > 1.0)
        return 0.0;
    float a = 1.0 / (1.0 + 25.0 * q);
    return q >= 0.64 ? a * (1.0 - (q - 0.64) / 0.36) : a;
}
void main() {
    vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    float d = texture(_CameraDepthTexture, uv).r;
    float eyeDepth = 1.0 / (d * _ZBufferParams.z + _ZBufferParams.w);
    vec3 p = _WorldSpaceCameraPos.xyz + rayDelta * (eyeDepth / rayDepth);
    vec3 n = normalize(texture(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 toLight = _LightPos.xyz - p;
    vec3 l = normalize(toLight);
    vec4 c = _LightMatrix0 * vec4(p, 1.0);
    float inside = c.w < 0.0 && length(c.xy / c.w - vec2(0.5)) <= 0.5 ? 1.0 : 0.0;
    float a = attenuation(dot(toLight, toLight) * _LightPos.w) * inside * shadowTerm(p);
    vec3 light = _LightColor.rgb * max(0.0, dot(n, l)) * a;
    fragColor = vec4(light, 0.0);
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
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _WorldToCamera;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightAsQuad;
out vec3 rayDelta;
out float rayDepth;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec3 world = mix((_Object2World * _glesVertex).xyz, _glesNormal, _LightAsQuad.x);
    rayDelta = world - _WorldSpaceCameraPos.xyz;
    rayDepth = (_WorldToCamera * vec4(world, 1.0)).z;
}
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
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
in vec3 rayDelta;
in float rayDepth;
float attenuation(float q) {
    if (q > 1.0)
        return 0.0;
    float a = 1.0 / (1.0 + 25.0 * q);
    return q >= 0.64 ? a * (1.0 - (q - 0.64) / 0.36) : a;
}
void main() {
    vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    float d = texture(_CameraDepthTexture, uv).r;
    float eyeDepth = 1.0 / (d * _ZBufferParams.z + _ZBufferParams.w);
    vec3 p = _WorldSpaceCameraPos.xyz + rayDelta * (eyeDepth / rayDepth);
    vec3 n = normalize(texture(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 toLight = _LightPos.xyz - p;
    vec3 l = normalize(toLight);
    vec4 c = _LightMatrix0 * vec4(p, 1.0);
    float inside = c.w < 0.0 && length(c.xy / c.w - vec2(0.5)) <= 0.5 ? 1.0 : 0.0;
    float a = attenuation(dot(toLight, toLight) * _LightPos.w) * inside * shadowTerm(p);
    vec3 light = _LightColor.rgb * max(0.0, dot(n, l)) * a;
    fragColor = vec4(light, 0.0);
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
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _WorldToCamera;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightAsQuad;
varying vec3 rayDelta;
varying float rayDepth;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec3 world = mix((_Object2World * _glesVertex).xyz, _glesNormal, _LightAsQuad.x);
    rayDelta = world - _WorldSpaceCameraPos.xyz;
    rayDepth = (_WorldToCamera * vec4(world, 1.0)).z;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
varying vec3 rayDelta;
varying float rayDepth;
float attenuation(float q) {
    if (q > 1.0)
        return 0.0;
    float a = 1.0 / (1.0 + 25.0 * q);
    return q >= 0.64 ? a * (1.0 - (q - 0.64) / 0.36) : a;
}
void main() {
    vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    float d = texture2D(_CameraDepthTexture, uv).r;
    float eyeDepth = 1.0 / (d * _ZBufferParams.z + _ZBufferParams.w);
    vec3 p = _WorldSpaceCameraPos.xyz + rayDelta * (eyeDepth / rayDepth);
    vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 toLight = _LightPos.xyz - p;
    vec3 l = normalize(toLight);
    vec4 c = _LightMatrix0 * vec4(p, 1.0);
    float inside = c.w < 0.0 && length(c.xy / c.w - vec2(0.5)) <= 0.5 ? 1.0 : 0.0;
    float a = attenuation(dot(toLight, toLight) * _LightPos.w) * inside;
    vec3 light = _LightColor.rgb * max(0.0, dot(n, l)) * a;
    gl_FragColor = vec4(light, 0.0);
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
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _WorldToCamera;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightAsQuad;
varying vec3 rayDelta;
varying float rayDepth;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec3 world = mix((_Object2World * _glesVertex).xyz, _glesNormal, _LightAsQuad.x);
    rayDelta = world - _WorldSpaceCameraPos.xyz;
    rayDepth = (_WorldToCamera * vec4(world, 1.0)).z;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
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
varying vec3 rayDelta;
varying float rayDepth;
float attenuation(float q) {
    if (q > 1.0)
        return 0.0;
    float a = 1.0 / (1.0 + 25.0 * q);
    return q >= 0.64 ? a * (1.0 - (q - 0.64) / 0.36) : a;
}
void main() {
    vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    float d = texture2D(_CameraDepthTexture, uv).r;
    float eyeDepth = 1.0 / (d * _ZBufferParams.z + _ZBufferParams.w);
    vec3 p = _WorldSpaceCameraPos.xyz + rayDelta * (eyeDepth / rayDepth);
    vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);
    vec3 toLight = _LightPos.xyz - p;
    vec3 l = normalize(toLight);
    vec4 c = _LightMatrix0 * vec4(p, 1.0);
    float inside = c.w < 0.0 && length(c.xy / c.w - vec2(0.5)) <= 0.5 ? 1.0 : 0.0;
    float a = attenuation(dot(toLight, toLight) * _LightPos.w) * inside * shadowTerm(p);
    vec3 light = _LightColor.rgb * max(0.0, dot(n, l)) * a;
    gl_FragColor = vec4(light, 0.0);
}
#endif
"
            }
        }
    }
}
}
