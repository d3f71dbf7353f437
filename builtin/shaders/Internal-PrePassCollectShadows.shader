// The deferred-lighting path's screen-space shadows of a directional light: a screen quad whose corners carry,
// as their normals, the far-plane points of the view in the camera's own space (z forward). Per pixel the
// surface point is that ray scaled to the eye depth e of the camera depth texture (e = 1 / (d x _ZBufferParams.z
// + _ZBufferParams.w)), taken to the world by _CameraToWorld; its shadow term S, as the lit shader's receivers
// compute it from _World2Shadow and "_ShadowMapTexture" (fade by the distance in front of the camera), is written
// to every channel. The lighting stage multiplies the light by it.
Shader "Hidden/Internal-PrePassCollectShadows" {
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Fog { Mode Off }
        Program "vp" {
            SubProgram "gles3 " {
                Keywords { "SHADOWS_DEPTH" }
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
out vec2 uv;
out vec3 ray;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy;
    ray = _glesNormal;
}
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform vec4 _ZBufferParams;
uniform mat4 _CameraToWorld;
in vec2 uv;
in vec3 ray;
uniform vec4 _LightShadowData;
uniform vec4 tavix_ShadowFadeCenterAndType;
uniform mat4 _WorldToCamera;
float shadowFade(vec3 p) {
    float viewDepth = (_WorldToCamera * vec4(p, 1.0)).z;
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
    float d = texture(_CameraDepthTexture, uv).r;
    float eyeDepth = 1.0 / (d * _ZBufferParams.z + _ZBufferParams.w);
    vec3 p = (_CameraToWorld * vec4(ray * (eyeDepth / ray.z), 1.0)).xyz;
    float s = shadowTerm(p);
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
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
out vec2 uv;
out vec3 ray;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy;
    ray = _glesNormal;
}
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform vec4 _ZBufferParams;
uniform mat4 _CameraToWorld;
in vec2 uv;
in vec3 ray;
uniform vec4 _LightShadowData;
uniform vec4 tavix_ShadowFadeCenterAndType;
uniform mat4 _WorldToCamera;
float shadowFade(vec3 p) {
    float viewDepth = (_WorldToCamera * vec4(p, 1.0)).z;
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
    float d = texture(_CameraDepthTexture, uv).r;
    float eyeDepth = 1.0 / (d * _ZBufferParams.z + _ZBufferParams.w);
    vec3 p = (_CameraToWorld * vec4(ray * (eyeDepth / ray.z), 1.0)).xyz;
    float s = shadowTerm(p);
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
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
varying vec2 uv;
varying vec3 ray;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy;
    ray = _glesNormal;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
uniform vec4 _ZBufferParams;
uniform mat4 _CameraToWorld;
varying vec2 uv;
varying vec3 ray;
uniform vec4 _LightShadowData;
uniform vec4 tavix_ShadowFadeCenterAndType;
uniform mat4 _WorldToCamera;
float shadowFade(vec3 p) {
    float viewDepth = (_WorldToCamera * vec4(p, 1.0)).z;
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
    float d = texture2D(_CameraDepthTexture, uv).r;
    float eyeDepth = 1.0 / (d * _ZBufferParams.z + _ZBufferParams.w);
    vec3 p = (_CameraToWorld * vec4(ray * (eyeDepth / ray.z), 1.0)).xyz;
    float s = shadowTerm(p);
    gl_FragColor = vec4(s, s, s, s);
}
#endif
"
            }
        }
    }
}
}
