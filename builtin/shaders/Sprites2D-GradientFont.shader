// Toolkit text of a gradient font: the gradient texture at the second texture coordinates times the vertex colour,
// under the glyph sheet's alpha, blended over what is behind it.
Shader "Sprites2D/GradientFont" {
Properties {
    _MainTex ("Glyph Sheet", 2D) = "white" {}
    _GradientTex ("Gradient", 2D) = "white" {}
}
SubShader {
    Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
    Pass {
        Cull Off
        Lighting Off
        ZWrite Off
        Blend SrcAlpha OneMinusSrcAlpha
        Program "vp" {
            SubProgram "gles3 " {
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesColor;
in vec4 _glesMultiTexCoord0;
in vec4 _glesMultiTexCoord1;
uniform mat4 glstate_matrix_mvp;
out lowp vec4 tint;
out vec2 uv;
out vec2 uv2;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex; tint = _glesColor; uv = _glesMultiTexCoord0.xy;
    uv2 = _glesMultiTexCoord1.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D _GradientTex;
in lowp vec4 tint;
in vec2 uv;
in vec2 uv2;
out vec4 fragColor;
void main() { fragColor = texture(_GradientTex, uv2) * vec4(tint.rgb, tint.a * texture(_MainTex, uv).a); }
#endif
"
            }
            SubProgram "gles " {
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
attribute vec4 _glesMultiTexCoord0;
attribute vec4 _glesMultiTexCoord1;
uniform mat4 glstate_matrix_mvp;
varying lowp vec4 tint;
varying mediump vec2 uv;
varying mediump vec2 uv2;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex; tint = _glesColor; uv = _glesMultiTexCoord0.xy;
    uv2 = _glesMultiTexCoord1.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D _GradientTex;
varying lowp vec4 tint;
varying mediump vec2 uv;
varying mediump vec2 uv2;
void main() { gl_FragColor = texture2D(_GradientTex, uv2) * vec4(tint.rgb, tint.a * texture2D(_MainTex, uv).a); }
#endif
"
            }
            SubProgram "metal " {
                "metal_vs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float4 _glesVertex [[attribute(0)]];
    float4 _glesColor [[attribute(1)]];
    float4 _glesMultiTexCoord0 [[attribute(2)]];
    float4 _glesMultiTexCoord1 [[attribute(3)]];
};
struct xlatMtlShaderOutput {
    float4 gl_Position [[position]];
    half4 tint;
    float2 uv;
    float2 uv2;
};
struct xlatMtlShaderUniform {
    float4x4 glstate_matrix_mvp;
};
vertex xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o.gl_Position = _mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex;
    _mtl_o.tint = half4(_mtl_i._glesColor);
    _mtl_o.uv = _mtl_i._glesMultiTexCoord0.xy;
    _mtl_o.uv2 = _mtl_i._glesMultiTexCoord1.xy;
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
    half4 tint;
    float2 uv;
    float2 uv2;
};
struct xlatMtlShaderOutput {
    half4 _glesFragData_0 [[color(0)]];
};
struct xlatMtlShaderUniform {
    float4 _unused;
};
fragment xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]],
                                         texture2d<half> _MainTex [[texture(0)]], sampler _mtlsmp__MainTex [[sampler(0)]],
                                         texture2d<half> _GradientTex [[texture(1)]],
                                         sampler _mtlsmp__GradientTex [[sampler(1)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o._glesFragData_0 = _GradientTex.sample(_mtlsmp__GradientTex, _mtl_i.uv2) *
                             half4(_mtl_i.tint.rgb, _mtl_i.tint.a * _MainTex.sample(_mtlsmp__MainTex, _mtl_i.uv).a);
    return _mtl_o;
}
"
            }
        }
    }
}
}
