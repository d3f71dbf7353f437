// Halo glow: the vertex colour (the halo's colour, faded near the camera) times the falloff texture's alpha,
// added to what is behind it. The vertices come in camera space, so the view matrix is the identity.
// "_HaloFalloff" is not a property of the material: the render settings bind the falloff texture globally, and a
// material property would hide it.
Shader "Hidden/Internal-Halo" {
SubShader {
    Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
    Pass {
        Cull Off
        Lighting Off
        ZWrite Off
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
uniform sampler2D _HaloFalloff;
in lowp vec4 tint;
in vec2 uv;
out vec4 fragColor;
void main() { fragColor = tint * texture(_HaloFalloff, uv).a; }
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
uniform sampler2D _HaloFalloff;
varying lowp vec4 tint;
varying mediump vec2 uv;
void main() { gl_FragColor = tint * texture2D(_HaloFalloff, uv).a; }
#endif
"
            }
        }
    }
}
}
