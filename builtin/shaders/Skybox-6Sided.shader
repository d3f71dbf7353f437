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
            SubProgram "metal " {
                "metal_vs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float4 _glesVertex [[attribute(0)]];
    float4 _glesMultiTexCoord0 [[attribute(1)]];
};
struct xlatMtlShaderOutput {
    float4 gl_Position [[position]];
    float2 uv;
};
struct xlatMtlShaderUniform {
    float4x4 glstate_matrix_mvp;
};
vertex xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o.gl_Position = _mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex;
    _mtl_o.uv = _mtl_i._glesMultiTexCoord0.xy;
    return _mtl_o;
}
"
            }
        }
        Program "fp" {
            SubProgram "metal " {
                "metal_fs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float2 uv;
};
struct xlatMtlShaderOutput {
    half4 _glesFragData_0 [[color(0)]];
};
struct xlatMtlShaderUniform {
    float4 _unused;
};
fragment xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]], texture2d<half> _FrontTex [[texture(0)]], sampler _mtlsmp__FrontTex [[sampler(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o._glesFragData_0 = _FrontTex.sample(_mtlsmp__FrontTex, _mtl_i.uv);
    return _mtl_o;
}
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
            SubProgram "metal " {
                "metal_vs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float4 _glesVertex [[attribute(0)]];
    float4 _glesMultiTexCoord0 [[attribute(1)]];
};
struct xlatMtlShaderOutput {
    float4 gl_Position [[position]];
    float2 uv;
};
struct xlatMtlShaderUniform {
    float4x4 glstate_matrix_mvp;
};
vertex xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o.gl_Position = _mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex;
    _mtl_o.uv = _mtl_i._glesMultiTexCoord0.xy;
    return _mtl_o;
}
"
            }
        }
        Program "fp" {
            SubProgram "metal " {
                "metal_fs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float2 uv;
};
struct xlatMtlShaderOutput {
    half4 _glesFragData_0 [[color(0)]];
};
struct xlatMtlShaderUniform {
    float4 _unused;
};
fragment xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]], texture2d<half> _BackTex [[texture(0)]], sampler _mtlsmp__BackTex [[sampler(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o._glesFragData_0 = _BackTex.sample(_mtlsmp__BackTex, _mtl_i.uv);
    return _mtl_o;
}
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
            SubProgram "metal " {
                "metal_vs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float4 _glesVertex [[attribute(0)]];
    float4 _glesMultiTexCoord0 [[attribute(1)]];
};
struct xlatMtlShaderOutput {
    float4 gl_Position [[position]];
    float2 uv;
};
struct xlatMtlShaderUniform {
    float4x4 glstate_matrix_mvp;
};
vertex xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o.gl_Position = _mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex;
    _mtl_o.uv = _mtl_i._glesMultiTexCoord0.xy;
    return _mtl_o;
}
"
            }
        }
        Program "fp" {
            SubProgram "metal " {
                "metal_fs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float2 uv;
};
struct xlatMtlShaderOutput {
    half4 _glesFragData_0 [[color(0)]];
};
struct xlatMtlShaderUniform {
    float4 _unused;
};
fragment xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]], texture2d<half> _LeftTex [[texture(0)]], sampler _mtlsmp__LeftTex [[sampler(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o._glesFragData_0 = _LeftTex.sample(_mtlsmp__LeftTex, _mtl_i.uv);
    return _mtl_o;
}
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
            SubProgram "metal " {
                "metal_vs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float4 _glesVertex [[attribute(0)]];
    float4 _glesMultiTexCoord0 [[attribute(1)]];
};
struct xlatMtlShaderOutput {
    float4 gl_Position [[position]];
    float2 uv;
};
struct xlatMtlShaderUniform {
    float4x4 glstate_matrix_mvp;
};
vertex xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o.gl_Position = _mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex;
    _mtl_o.uv = _mtl_i._glesMultiTexCoord0.xy;
    return _mtl_o;
}
"
            }
        }
        Program "fp" {
            SubProgram "metal " {
                "metal_fs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float2 uv;
};
struct xlatMtlShaderOutput {
    half4 _glesFragData_0 [[color(0)]];
};
struct xlatMtlShaderUniform {
    float4 _unused;
};
fragment xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]], texture2d<half> _RightTex [[texture(0)]], sampler _mtlsmp__RightTex [[sampler(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o._glesFragData_0 = _RightTex.sample(_mtlsmp__RightTex, _mtl_i.uv);
    return _mtl_o;
}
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
            SubProgram "metal " {
                "metal_vs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float4 _glesVertex [[attribute(0)]];
    float4 _glesMultiTexCoord0 [[attribute(1)]];
};
struct xlatMtlShaderOutput {
    float4 gl_Position [[position]];
    float2 uv;
};
struct xlatMtlShaderUniform {
    float4x4 glstate_matrix_mvp;
};
vertex xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o.gl_Position = _mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex;
    _mtl_o.uv = _mtl_i._glesMultiTexCoord0.xy;
    return _mtl_o;
}
"
            }
        }
        Program "fp" {
            SubProgram "metal " {
                "metal_fs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float2 uv;
};
struct xlatMtlShaderOutput {
    half4 _glesFragData_0 [[color(0)]];
};
struct xlatMtlShaderUniform {
    float4 _unused;
};
fragment xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]], texture2d<half> _UpTex [[texture(0)]], sampler _mtlsmp__UpTex [[sampler(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o._glesFragData_0 = _UpTex.sample(_mtlsmp__UpTex, _mtl_i.uv);
    return _mtl_o;
}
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
            SubProgram "metal " {
                "metal_vs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float4 _glesVertex [[attribute(0)]];
    float4 _glesMultiTexCoord0 [[attribute(1)]];
};
struct xlatMtlShaderOutput {
    float4 gl_Position [[position]];
    float2 uv;
};
struct xlatMtlShaderUniform {
    float4x4 glstate_matrix_mvp;
};
vertex xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o.gl_Position = _mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex;
    _mtl_o.uv = _mtl_i._glesMultiTexCoord0.xy;
    return _mtl_o;
}
"
            }
        }
        Program "fp" {
            SubProgram "metal " {
                "metal_fs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float2 uv;
};
struct xlatMtlShaderOutput {
    half4 _glesFragData_0 [[color(0)]];
};
struct xlatMtlShaderUniform {
    float4 _unused;
};
fragment xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]], texture2d<half> _DownTex [[texture(0)]], sampler _mtlsmp__DownTex [[sampler(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o._glesFragData_0 = _DownTex.sample(_mtlsmp__DownTex, _mtl_i.uv);
    return _mtl_o;
}
"
            }
        }
    }
}
Fallback Off
}
