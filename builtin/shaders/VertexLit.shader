// Per-vertex diffuse lighting through the device's fixed-function lights, for the vertex-lit path and for objects
// whose shader has no forward passes.
//
// The formula, per vertex in eye space (n the unit normal, e the position, the device ambient is half the
// scene's ambient colour, each light i of the device with colour C_i = light colour x intensity x fade):
//   primary = clamp(_Color.rgb x ambient / 2 + sum over lights of clamp(_Color.rgb x C_i x max(0, n . l_i) x A_i))
//     directional: l_i = the direction towards the light, A_i = 1
//     point: l_i = normalize(light position - e), A_i = 1 / (1 + 25 / range^2 x |light position - e|^2)
//   rgb = texture(_MainTex) x primary x 2 (clamped to [0, 1])
//
// Lightmapped objects draw the "VertexLM" pass instead, unlit by the device's lights:
//   uv1 = texcoord1.xy x tavix_LightmapST.xy + tavix_LightmapST.zw
//   lightmap = 2 x texture(tavix_Lightmap, uv1).rgb   (the lightmap keeps double the light in its 8 bits)
//   rgb = texture(_MainTex, uv) x _Color x lightmap (clamped to [0, 1]); a = texture(_MainTex, uv).a x _Color.a
// Only "LIGHTMAP_ON" has the lightmap bound; "LIGHTMAP_OFF" gives albedo alone, so nothing reads an unbound map.
Shader "Tavix/VertexLit" {
Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _MainTex ("Base (RGB)", 2D) = "white" {}
}
SubShader {
    Tags { "RenderType" = "Opaque" }
    Pass {
        Tags { "LightMode" = "Vertex" }
        Lighting On
        Material { Diffuse [_Color] Ambient [_Color] }
        SetTexture [_MainTex] { Combine texture * primary DOUBLE }
    }
    Pass {
        Tags { "LightMode" = "VertexLM" }
        Program "vp" {
            SubProgram "gles3 " {
                Keywords { "LIGHTMAP_ON" }
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
in vec4 _glesMultiTexCoord1;
uniform mat4 glstate_matrix_mvp;
uniform vec4 _MainTex_ST;
uniform vec4 tavix_LightmapST;
out vec2 uv;
out vec2 uv1;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    uv1 = _glesMultiTexCoord1.xy * tavix_LightmapST.xy + tavix_LightmapST.zw;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform sampler2D tavix_Lightmap;
uniform vec4 _Color;
in vec2 uv;
in vec2 uv1;
out vec4 fragColor;
void main() {
    vec4 albedo = texture(_MainTex, uv) * _Color;
    vec3 rgb = albedo.rgb;
    rgb *= 2.0 * texture(tavix_Lightmap, uv1).rgb;
    fragColor = vec4(clamp(rgb, 0.0, 1.0), albedo.a);
}
#endif
"
            }
            SubProgram "gles " {
                Keywords { "LIGHTMAP_ON" }
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
attribute vec4 _glesMultiTexCoord1;
uniform mat4 glstate_matrix_mvp;
uniform vec4 _MainTex_ST;
uniform vec4 tavix_LightmapST;
varying vec2 uv;
varying vec2 uv1;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    uv1 = _glesMultiTexCoord1.xy * tavix_LightmapST.xy + tavix_LightmapST.zw;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform sampler2D tavix_Lightmap;
uniform vec4 _Color;
varying vec2 uv;
varying vec2 uv1;
void main() {
    vec4 albedo = texture2D(_MainTex, uv) * _Color;
    vec3 rgb = albedo.rgb;
    rgb *= 2.0 * texture2D(tavix_Lightmap, uv1).rgb;
    gl_FragColor = vec4(clamp(rgb, 0.0, 1.0), albedo.a);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "LIGHTMAP_OFF" }
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
in vec4 _glesMultiTexCoord1;
uniform mat4 glstate_matrix_mvp;
uniform vec4 _MainTex_ST;
uniform vec4 tavix_LightmapST;
out vec2 uv;
out vec2 uv1;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    uv1 = _glesMultiTexCoord1.xy * tavix_LightmapST.xy + tavix_LightmapST.zw;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform vec4 _Color;
in vec2 uv;
in vec2 uv1;
out vec4 fragColor;
void main() {
    vec4 albedo = texture(_MainTex, uv) * _Color;
    vec3 rgb = albedo.rgb;
    fragColor = vec4(clamp(rgb, 0.0, 1.0), albedo.a);
}
#endif
"
            }
            SubProgram "gles " {
                Keywords { "LIGHTMAP_OFF" }
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
attribute vec4 _glesMultiTexCoord1;
uniform mat4 glstate_matrix_mvp;
uniform vec4 _MainTex_ST;
uniform vec4 tavix_LightmapST;
varying vec2 uv;
varying vec2 uv1;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    uv1 = _glesMultiTexCoord1.xy * tavix_LightmapST.xy + tavix_LightmapST.zw;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform vec4 _Color;
varying vec2 uv;
varying vec2 uv1;
void main() {
    vec4 albedo = texture2D(_MainTex, uv) * _Color;
    vec3 rgb = albedo.rgb;
    gl_FragColor = vec4(clamp(rgb, 0.0, 1.0), albedo.a);
}
#endif
"
            }
            SubProgram "metal " {
                Keywords { "LIGHTMAP_ON" }
                "metal_vs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float4 _glesVertex [[attribute(0)]];
    float4 _glesMultiTexCoord0 [[attribute(1)]];
    float4 _glesMultiTexCoord1 [[attribute(2)]];
};
struct xlatMtlShaderOutput {
    float4 gl_Position [[position]];
    float2 uv;
    float2 uv1;
};
struct xlatMtlShaderUniform {
    float4x4 glstate_matrix_mvp;
    float4 _MainTex_ST;
    float4 tavix_LightmapST;
};
vertex xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o.gl_Position = _mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex;
    _mtl_o.uv = _mtl_i._glesMultiTexCoord0.xy * _mtl_u._MainTex_ST.xy + _mtl_u._MainTex_ST.zw;
    _mtl_o.uv1 = _mtl_i._glesMultiTexCoord1.xy * _mtl_u.tavix_LightmapST.xy + _mtl_u.tavix_LightmapST.zw;
    return _mtl_o;
}
"
            }
            SubProgram "metal " {
                Keywords { "LIGHTMAP_OFF" }
                "metal_vs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float4 _glesVertex [[attribute(0)]];
    float4 _glesMultiTexCoord0 [[attribute(1)]];
    float4 _glesMultiTexCoord1 [[attribute(2)]];
};
struct xlatMtlShaderOutput {
    float4 gl_Position [[position]];
    float2 uv;
    float2 uv1;
};
struct xlatMtlShaderUniform {
    float4x4 glstate_matrix_mvp;
    float4 _MainTex_ST;
    float4 tavix_LightmapST;
};
vertex xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o.gl_Position = _mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex;
    _mtl_o.uv = _mtl_i._glesMultiTexCoord0.xy * _mtl_u._MainTex_ST.xy + _mtl_u._MainTex_ST.zw;
    _mtl_o.uv1 = _mtl_i._glesMultiTexCoord1.xy * _mtl_u.tavix_LightmapST.xy + _mtl_u.tavix_LightmapST.zw;
    return _mtl_o;
}
"
            }
        }
        Program "fp" {
            SubProgram "metal " {
                Keywords { "LIGHTMAP_ON" }
                "metal_fs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float2 uv;
    float2 uv1;
};
struct xlatMtlShaderOutput {
    half4 _glesFragData_0 [[color(0)]];
};
struct xlatMtlShaderUniform {
    float4 _Color;
};
fragment xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]],
                                         texture2d<float> _MainTex [[texture(0)]], sampler _mtlsmp__MainTex [[sampler(0)]],
                                         texture2d<float> tavix_Lightmap [[texture(1)]], sampler _mtlsmp_tavix_Lightmap [[sampler(1)]]) {
    xlatMtlShaderOutput _mtl_o;
    float4 albedo = _MainTex.sample(_mtlsmp__MainTex, _mtl_i.uv) * _mtl_u._Color;
    float3 rgb = albedo.rgb;
    rgb *= 2.0 * tavix_Lightmap.sample(_mtlsmp_tavix_Lightmap, _mtl_i.uv1).rgb;
    _mtl_o._glesFragData_0 = half4(float4(clamp(rgb, 0.0, 1.0), albedo.a));
    return _mtl_o;
}
"
            }
            SubProgram "metal " {
                Keywords { "LIGHTMAP_OFF" }
                "metal_fs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float2 uv;
    float2 uv1;
};
struct xlatMtlShaderOutput {
    half4 _glesFragData_0 [[color(0)]];
};
struct xlatMtlShaderUniform {
    float4 _Color;
};
fragment xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]],
                                         texture2d<float> _MainTex [[texture(0)]], sampler _mtlsmp__MainTex [[sampler(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    float4 albedo = _MainTex.sample(_mtlsmp__MainTex, _mtl_i.uv) * _mtl_u._Color;
    float3 rgb = albedo.rgb;
    _mtl_o._glesFragData_0 = half4(float4(clamp(rgb, 0.0, 1.0), albedo.a));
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
            SubProgram "metal " {
                Keywords { "SHADOWS_CUBE" }
                "metal_vs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float4 _glesVertex [[attribute(0)]];
};
struct xlatMtlShaderOutput {
    float4 gl_Position [[position]];
    float3 toLight;
};
struct xlatMtlShaderUniform {
    float4x4 glstate_matrix_mvp;
    float4x4 _Object2World;
    float4 _LightPositionRange;
};
vertex xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o.gl_Position = _mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex;
    _mtl_o.toLight = (_mtl_u._Object2World * _mtl_i._glesVertex).xyz - _mtl_u._LightPositionRange.xyz;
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
            SubProgram "metal " {
                Keywords { "SHADOWS_CUBE" }
                "metal_fs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float3 toLight;
};
struct xlatMtlShaderOutput {
    half4 _glesFragData_0 [[color(0)]];
};
struct xlatMtlShaderUniform {
    float4 _LightPositionRange;
};
fragment xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    float d = min(length(_mtl_i.toLight) * _mtl_u._LightPositionRange.w, 0.999);
    float4 bytes = fract(float4(1.0, 255.0, 65025.0, 16581375.0) * d);
    _mtl_o._glesFragData_0 = half4(bytes - bytes.yzww * float4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0));
    return _mtl_o;
}
"
            }
        }
    }
}
}
