// Blending, depth writes, culling and the stencil test come from the material's properties.
Shader "Tavix/Configurable State" {
Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _MainTex ("Base (RGB)", 2D) = "white" {}
    _SrcBlend ("Source Blend", Float) = 1
    _DstBlend ("Destination Blend", Float) = 0
    _ZWrite ("Depth Write", Float) = 1
    _Cull ("Cull", Float) = 2
    _StencilRef ("Stencil Reference", Float) = 0
    _StencilComp ("Stencil Compare", Float) = 8
    _StencilOp ("Stencil Operation", Float) = 0
}
SubShader {
    Pass {
        Blend [_SrcBlend] [_DstBlend]
        ZWrite [_ZWrite]
        Cull [_Cull]
        Stencil { Ref [_StencilRef] Comp [_StencilComp] Pass [_StencilOp] }
        Program "vp" {
            SubProgram "gles3 " {
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform vec4 _MainTex_ST;
out vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw; }
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Color;
in vec2 uv;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, uv) * _Color; }
#endif
"
            }
            SubProgram "gles " {
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform vec4 _MainTex_ST;
varying vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw; }
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Color;
varying vec2 uv;
void main() { gl_FragColor = texture2D(_MainTex, uv) * _Color; }
#endif
"
            }
        }
    }
}
}
