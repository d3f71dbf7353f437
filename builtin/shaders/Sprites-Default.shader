// Sprites: the sprite's texture times the vertex colour (the renderer's tint), blended over what is behind it.
Shader "Sprites/Default" {
Properties {
    _MainTex ("Sprite Texture", 2D) = "white" {}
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
uniform mat4 glstate_matrix_mvp;
out lowp vec4 tint;
out vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; tint = _glesColor; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
in lowp vec4 tint;
in vec2 uv;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, uv) * tint; }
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
varying lowp vec4 tint;
varying mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; tint = _glesColor; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying lowp vec4 tint;
varying mediump vec2 uv;
void main() { gl_FragColor = texture2D(_MainTex, uv) * tint; }
#endif
"
            }
        }
    }
}
}
