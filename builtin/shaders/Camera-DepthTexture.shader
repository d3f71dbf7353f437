// The camera's depth texture: the scene's opaque objects drawn for their depth alone (the colour written is 0).
// Replaces shaders by their "RenderType" tag; an object whose value is not here is not drawn.
Shader "Hidden/Camera-DepthTexture" {
SubShader {
    Tags { "RenderType" = "Opaque" }
    Pass {
        Fog { Mode Off }
        Program "vp" {
            SubProgram "gles3 " {
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
void main() {
    fragColor = vec4(0.0);
}
#endif
"
            }
            SubProgram "gles " {
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
precision highp float;
void main() {
    gl_FragColor = vec4(0.0);
}
#endif
"
            }
        }
    }
}
}
