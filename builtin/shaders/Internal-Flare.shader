// Lens flare elements: the atlas "_FlareTexture" times the vertex colour (the element's colour, faded by the
// flare's visibility), added to what is behind it. The vertices come in view space, so the view matrix is the
// identity; flares draw over the scene without testing or writing depth. "_FlareTexture" is not a property of the
// material: the flare manager binds each flare's atlas globally.
Shader "Hidden/Internal-Flare" {
SubShader {
    Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Overlay" }
    Pass {
        Cull Off
        Lighting Off
        ZWrite Off
        ZTest Always
        Fog { Mode Off }
        Blend One One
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
uniform sampler2D _FlareTexture;
in lowp vec4 tint;
in vec2 uv;
out vec4 fragColor;
void main() { fragColor = tint * texture(_FlareTexture, uv); }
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
uniform sampler2D _FlareTexture;
varying lowp vec4 tint;
varying mediump vec2 uv;
void main() { gl_FragColor = tint * texture2D(_FlareTexture, uv); }
#endif
"
            }
        }
    }
}
}
