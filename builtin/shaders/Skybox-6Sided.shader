// A sky of six pictures, one per cube face: the sky drawing draws face i with pass i, each pass sampling its own
// picture at the face's 2D texture coordinate (0, 0 at the bottom left of the face seen from inside the cube).
Shader "Skybox/6 Sided" {
Properties {
    _FrontTex ("Front (+Z)", 2D) = "white" {}
    _BackTex ("Back (-Z)", 2D) = "white" {}
    _LeftTex ("Left (+X)", 2D) = "white" {}
    _RightTex ("Right (-X)", 2D) = "white" {}
    _UpTex ("Up (+Y)", 2D) = "white" {}
    _DownTex ("Down (-Y)", 2D) = "white" {}
}
SubShader {
    Tags { "Queue" = "Background" "RenderType" = "Background" }
    Pass {
        // +Z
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
out vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _FrontTex;
in vec2 uv;
out vec4 fragColor;
void main() { fragColor = texture(_FrontTex, uv); }
#endif
"
            }
            SubProgram "gles " {
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
varying mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _FrontTex;
varying mediump vec2 uv;
void main() { gl_FragColor = texture2D(_FrontTex, uv); }
#endif
"
            }
        }
    }
    Pass {
        // -Z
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
out vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _BackTex;
in vec2 uv;
out vec4 fragColor;
void main() { fragColor = texture(_BackTex, uv); }
#endif
"
            }
            SubProgram "gles " {
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
varying mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _BackTex;
varying mediump vec2 uv;
void main() { gl_FragColor = texture2D(_BackTex, uv); }
#endif
"
            }
        }
    }
    Pass {
        // +X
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
out vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _LeftTex;
in vec2 uv;
out vec4 fragColor;
void main() { fragColor = texture(_LeftTex, uv); }
#endif
"
            }
            SubProgram "gles " {
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
varying mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _LeftTex;
varying mediump vec2 uv;
void main() { gl_FragColor = texture2D(_LeftTex, uv); }
#endif
"
            }
        }
    }
    Pass {
        // -X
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
out vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _RightTex;
in vec2 uv;
out vec4 fragColor;
void main() { fragColor = texture(_RightTex, uv); }
#endif
"
            }
            SubProgram "gles " {
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
varying mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _RightTex;
varying mediump vec2 uv;
void main() { gl_FragColor = texture2D(_RightTex, uv); }
#endif
"
            }
        }
    }
    Pass {
        // +Y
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
out vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _UpTex;
in vec2 uv;
out vec4 fragColor;
void main() { fragColor = texture(_UpTex, uv); }
#endif
"
            }
            SubProgram "gles " {
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
varying mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _UpTex;
varying mediump vec2 uv;
void main() { gl_FragColor = texture2D(_UpTex, uv); }
#endif
"
            }
        }
    }
    Pass {
        // -Y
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
out vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _DownTex;
in vec2 uv;
out vec4 fragColor;
void main() { fragColor = texture(_DownTex, uv); }
#endif
"
            }
            SubProgram "gles " {
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
varying mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _DownTex;
varying mediump vec2 uv;
void main() { gl_FragColor = texture2D(_DownTex, uv); }
#endif
"
            }
        }
    }
}
Fallback Off
}
