// A sky from one cube map in one pass: the sky drawing gives every vertex of its cube its own position as a 3D
// texture coordinate, which is the direction from the camera to that point of the sky.
Shader "Skybox/Cubemap" {
Properties {
    _Tex ("Cubemap", Cube) = "grey" {}
}
SubShader {
    Tags { "Queue" = "Background" "RenderType" = "Background" }
    Pass {
        ZWrite Off
        Cull Off
        Fog { Mode Off }
        Program "vp" {
            SubProgram "gles3 " {
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
out vec3 direction;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; direction = _glesMultiTexCoord0.xyz; }
#endif
#ifdef FRAGMENT
uniform samplerCube _Tex;
in vec3 direction;
out vec4 fragColor;
void main() { fragColor = texture(_Tex, direction); }
#endif
"
            }
            SubProgram "gles " {
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
varying mediump vec3 direction;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; direction = _glesMultiTexCoord0.xyz; }
#endif
#ifdef FRAGMENT
uniform samplerCube _Tex;
varying mediump vec3 direction;
void main() { gl_FragColor = textureCube(_Tex, direction); }
#endif
"
            }
        }
    }
}
Fallback Off
}
