// GUI text clipped to the visible rect: the glyph texture holds coverage in its alpha, so a fragment is
//   rgb = vertex colour.rgb * _Color.rgb
//   a   = vertex colour.a * _Color.a * texture(_MainTex, uv).a * texture(_GUIClipTexture, clipUV).a
//   clipUV = (_GUIClipTextureMatrix * (glstate_matrix_modelview0 * position)).xy
// blended over what is behind it. The clip coordinates come from the eye-space position (the text mesh is moved to
// its rect by the view matrix), since the device has no fixed-function coordinate generation.
Shader "Hidden/Internal-GUITextureClipText" {
Properties {
    _MainTex ("Font Texture", 2D) = "white" {}
    _Color ("Text Color", Color) = (1, 1, 1, 1)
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
uniform mat4 glstate_matrix_modelview0;
uniform mat4 _GUIClipTextureMatrix;
uniform lowp vec4 _Color;
out lowp vec4 tint;
out vec2 uv;
out vec2 clipUV;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; tint = _glesColor * _Color; uv = _glesMultiTexCoord0.xy; clipUV = (_GUIClipTextureMatrix * (glstate_matrix_modelview0 * _glesVertex)).xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D _GUIClipTexture;
in lowp vec4 tint;
in vec2 uv;
in vec2 clipUV;
out vec4 fragColor;
void main() { fragColor = vec4(tint.rgb, tint.a * texture(_MainTex, uv).a * texture(_GUIClipTexture, clipUV).a); }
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
uniform mat4 glstate_matrix_modelview0;
uniform mat4 _GUIClipTextureMatrix;
uniform lowp vec4 _Color;
varying lowp vec4 tint;
varying mediump vec2 uv;
varying mediump vec2 clipUV;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; tint = _glesColor * _Color; uv = _glesMultiTexCoord0.xy; clipUV = (_GUIClipTextureMatrix * (glstate_matrix_modelview0 * _glesVertex)).xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D _GUIClipTexture;
varying lowp vec4 tint;
varying mediump vec2 uv;
varying mediump vec2 clipUV;
void main() { gl_FragColor = vec4(tint.rgb, tint.a * texture2D(_MainTex, uv).a * texture2D(_GUIClipTexture, clipUV).a); }
#endif
"
            }
        }
    }
}
}
