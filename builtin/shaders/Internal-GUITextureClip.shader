// GUI texture clipped to the visible rect: the vertex colour is the GUI's tint (white shows the texture as it is,
// half alpha fades it to half) and the clip texture's alpha (opaque inside the visible rect, transparent outside)
// cuts the result, so a fragment is
//   rgb = vertex colour.rgb * texture(_MainTex, uv).rgb
//   a   = vertex colour.a * texture(_MainTex, uv).a * texture(_GUIClipTexture, clipUV).a
//   clipUV = (_GUIClipTextureMatrix * (glstate_matrix_modelview0 * position)).xy
// blended over what is behind it by its alpha. The clip coordinates come from the eye-space position here, since
// the device has no fixed-function coordinate generation.
Shader "Hidden/Internal-GUITextureClip" {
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
uniform mat4 glstate_matrix_modelview0;
uniform mat4 _GUIClipTextureMatrix;
uniform vec4 _MainTex_ST;
out lowp vec4 tint;
out vec2 uv;
out vec2 clipUV;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; tint = _glesColor; uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw; clipUV = (_GUIClipTextureMatrix * (glstate_matrix_modelview0 * _glesVertex)).xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D _GUIClipTexture;
in lowp vec4 tint;
in vec2 uv;
in vec2 clipUV;
out vec4 fragColor;
void main() { vec4 c = tint * texture(_MainTex, uv); c.a *= texture(_GUIClipTexture, clipUV).a; fragColor = c; }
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
uniform vec4 _MainTex_ST;
varying lowp vec4 tint;
varying mediump vec2 uv;
varying mediump vec2 clipUV;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; tint = _glesColor; uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw; clipUV = (_GUIClipTextureMatrix * (glstate_matrix_modelview0 * _glesVertex)).xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D _GUIClipTexture;
varying lowp vec4 tint;
varying mediump vec2 uv;
varying mediump vec2 clipUV;
void main() { vec4 c = tint * texture2D(_MainTex, uv); c.a *= texture2D(_GUIClipTexture, clipUV).a; gl_FragColor = c; }
#endif
"
            }
        }
    }
}
}
