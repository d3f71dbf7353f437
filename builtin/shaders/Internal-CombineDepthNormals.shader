// The deferred-lighting path's depth-normals texture from its depth ("_CameraDepthTexture") and world normals
// ("_CameraNormalsTexture", stored as n / 2 + 1/2): per pixel the normal in the camera's view space (z towards
// the eye) and the eye depth over the far distance, in the encoding of Hidden/Camera-DepthNormalTexture:
//   rg = n.xy / (n.z + 1) / 1.7777 x 1/2 + 1/2, ba = z01 as two bytes (b + a / 255).
// Pixels no object covers keep the cleared value.
Shader "Hidden/Internal-CombineDepthNormals" {
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Fog { Mode Off }
        Program "vp" {
            SubProgram "gles3 " {
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
out vec2 uv;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ZBufferParams;
uniform vec4 _ProjectionParams;
uniform mat4 _WorldToCamera;
in vec2 uv;
void main() {
    float d = texture(_CameraDepthTexture, uv).r;
    if (d >= 1.0)
        discard;
    float eyeDepth = 1.0 / (d * _ZBufferParams.z + _ZBufferParams.w);
    vec3 world = texture(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0;
    vec3 n = normalize((_WorldToCamera * vec4(world, 0.0)).xyz * vec3(1.0, 1.0, -1.0));
    vec2 e = n.xy / (n.z + 1.0) / 1.7777 * 0.5 + 0.5;
    vec2 z = fract(vec2(1.0, 255.0) * clamp(eyeDepth * _ProjectionParams.w, 0.0, 0.999));
    z.x -= z.y / 255.0;
    fragColor = vec4(e, z);
}
#endif
"
            }
            SubProgram "gles " {
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
varying vec2 uv;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ZBufferParams;
uniform vec4 _ProjectionParams;
uniform mat4 _WorldToCamera;
varying vec2 uv;
void main() {
    float d = texture2D(_CameraDepthTexture, uv).r;
    if (d >= 1.0)
        discard;
    float eyeDepth = 1.0 / (d * _ZBufferParams.z + _ZBufferParams.w);
    vec3 world = texture2D(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0;
    vec3 n = normalize((_WorldToCamera * vec4(world, 0.0)).xyz * vec3(1.0, 1.0, -1.0));
    vec2 e = n.xy / (n.z + 1.0) / 1.7777 * 0.5 + 0.5;
    vec2 z = fract(vec2(1.0, 255.0) * clamp(eyeDepth * _ProjectionParams.w, 0.0, 0.999));
    z.x -= z.y / 255.0;
    gl_FragColor = vec4(e, z);
}
#endif
"
            }
        }
    }
}
}
