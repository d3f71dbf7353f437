// Text: the glyph texture holds coverage only, in its alpha. A fragment is
//   rgb = vertex colour.rgb * _Color.rgb
//   a   = vertex colour.a * _Color.a * glyph texture.a
// blended over what is behind it, so a glyph's edge fades with its coverage.
Shader "GUI/Text Shader" {
Properties {
    _MainTex ("Font Texture", 2D) = "white" {}
    _Color ("Text Color", Color) = (1, 1, 1, 1)
}
SubShader {
    Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
    Pass {
        Cull Off
        Lighting Off
        ZWrite Off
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
uniform lowp vec4 _Color;
out lowp vec4 tint;
out vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; tint = _glesColor * _Color; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
in lowp vec4 tint;
in vec2 uv;
out vec4 fragColor;
void main() { fragColor = vec4(tint.rgb, tint.a * texture(_MainTex, uv).a); }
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
uniform lowp vec4 _Color;
varying lowp vec4 tint;
varying mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; tint = _glesColor * _Color; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying lowp vec4 tint;
varying mediump vec2 uv;
void main() { gl_FragColor = vec4(tint.rgb, tint.a * texture2D(_MainTex, uv).a); }
#endif
"
            }
        }
    }
}
}
