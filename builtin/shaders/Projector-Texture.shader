// A projector test material: the texture "_ShadowTex" laid over what the projector covers, where
// uv = (_Projector * vertex).xy / w and the depth d = (_ProjectorClip * vertex).x; fragments with uv outside the unit
// square or d outside [0, 1] are discarded, the others show the texture as it is.
Shader "Tests/Projector Texture" {
Properties {
    _ShadowTex ("Projected", 2D) = "white" {}
}
SubShader {
    Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" }
    Pass {
        ZWrite Off
        ZTest LEqual
        Offset -1, -1
        Fog { Mode Off }
        Program "vp" {
            SubProgram "gles3 " {
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Projector;
uniform mat4 _ProjectorClip;
out vec4 projected;
out float depth;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; projected = _Projector * _glesVertex; depth = (_ProjectorClip * _glesVertex).x; }
#endif
#ifdef FRAGMENT
uniform sampler2D _ShadowTex;
in vec4 projected;
in float depth;
out vec4 fragColor;
void main() {
    vec2 uv = projected.xy / projected.w;
    if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0 || depth < 0.0 || depth > 1.0) discard;
    fragColor = texture(_ShadowTex, uv);
}
#endif
"
            }
            SubProgram "gles " {
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Projector;
uniform mat4 _ProjectorClip;
varying highp vec4 projected;
varying highp float depth;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; projected = _Projector * _glesVertex; depth = (_ProjectorClip * _glesVertex).x; }
#endif
#ifdef FRAGMENT
uniform sampler2D _ShadowTex;
varying highp vec4 projected;
varying highp float depth;
void main() {
    highp vec2 uv = projected.xy / projected.w;
    if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0 || depth < 0.0 || depth > 1.0) discard;
    gl_FragColor = texture2D(_ShadowTex, uv);
}
#endif
"
            }
        }
    }
}
}
