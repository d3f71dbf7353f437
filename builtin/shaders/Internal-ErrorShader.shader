// What a shader that cannot run on this device draws with: solid magenta, and a depth-only shadow caster.
Shader "Hidden/InternalErrorShader" {
SubShader {
    Pass {
        Program "vp" {
            SubProgram "gles3 " {
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
out vec4 fragColor;
void main() { fragColor = vec4(1.0, 0.0, 1.0, 1.0); }
#endif
"
            }
            SubProgram "gles " {
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(1.0, 0.0, 1.0, 1.0); }
#endif
"
            }
            SubProgram "metal " {
                "metal_vs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float4 _glesVertex [[attribute(0)]];
};
struct xlatMtlShaderOutput {
    float4 gl_Position [[position]];
};
struct xlatMtlShaderUniform {
    float4x4 glstate_matrix_mvp;
};
vertex xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o.gl_Position = _mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex;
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
struct xlatMtlShaderOutput {
    half4 _glesFragData_0 [[color(0)]];
};
struct xlatMtlShaderUniform {
    float4 _unused;
};
fragment xlatMtlShaderOutput xlatMtlMain(constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o._glesFragData_0 = half4(1.0, 0.0, 1.0, 1.0);
    return _mtl_o;
}
"
            }
        }
    }
    Pass {
        Name "ShadowCaster"
        Tags { "LightMode" = "ShadowCaster" }
        ColorMask 0
        Program "vp" {
            SubProgram "gles3 " {
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
out vec4 fragColor;
void main() { fragColor = vec4(0.0); }
#endif
"
            }
            SubProgram "gles " {
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(0.0); }
#endif
"
            }
            SubProgram "metal " {
                "metal_vs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float4 _glesVertex [[attribute(0)]];
};
struct xlatMtlShaderOutput {
    float4 gl_Position [[position]];
};
struct xlatMtlShaderUniform {
    float4x4 glstate_matrix_mvp;
};
vertex xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o.gl_Position = _mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex;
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
struct xlatMtlShaderOutput {
    half4 _glesFragData_0 [[color(0)]];
};
struct xlatMtlShaderUniform {
    float4 _unused;
};
fragment xlatMtlShaderOutput xlatMtlMain(constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o._glesFragData_0 = half4(0.0);
    return _mtl_o;
}
"
            }
        }
    }
}
Fallback Off
}
