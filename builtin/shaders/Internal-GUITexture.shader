// GUI texture: the vertex colour is a tint around 0.5 grey, so a fragment is
//   rgba = 2 * vertex colour * texture(_MainTex, uv * _MainTex_ST.xy + _MainTex_ST.zw)
// blended over what is behind it by its alpha; a tint of (0.5, 0.5, 0.5, 0.5) shows the texture as it is.
Shader "Hidden/Internal-GUITexture" {
Properties {
    _MainTex ("Texture", 2D) = "white" {}
}
SubShader {
    Tags { "Queue" = "Overlay" "IgnoreProjector" = "True" "RenderType" = "Overlay" }
    Pass {
        Cull Off
        Lighting Off
        ZWrite Off
        ZTest Always
        Fog { Mode Off }
        Blend SrcAlpha OneMinusSrcAlpha
        Program "vp" {
            SubProgram "gles3 " {
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesColor;
in vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform vec4 _MainTex_ST;
out lowp vec4 tint;
out vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; tint = _glesColor; uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw; }
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
in lowp vec4 tint;
in vec2 uv;
out vec4 fragColor;
void main() { fragColor = 2.0 * tint * texture(_MainTex, uv); }
#endif
"
            }
            SubProgram "gles " {
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform vec4 _MainTex_ST;
varying lowp vec4 tint;
varying mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; tint = _glesColor; uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw; }
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying lowp vec4 tint;
varying mediump vec2 uv;
void main() { gl_FragColor = 2.0 * tint * texture2D(_MainTex, uv); }
#endif
"
            }
        }
    }
}
}
