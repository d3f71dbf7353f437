// The quad clear of a partial viewport: pass N clears what the bits of N name (1 colour, 2 depth, 4 stencil).
// The quad's vertex colour is the clear colour; it lies on the far plane.
Shader "Hidden/InternalClear" {
SubShader {
    Pass {
        ZTest Always Cull Off
        ColorMask 0
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " {
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesColor;
uniform mat4 glstate_matrix_mvp;
out vec4 color;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }
#endif
#ifdef FRAGMENT
in vec4 color;
out vec4 fragColor;
void main() { fragColor = color; }
#endif
"
            }
            SubProgram "gles " {
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
uniform mat4 glstate_matrix_mvp;
varying vec4 color;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }
#endif
#ifdef FRAGMENT
varying vec4 color;
void main() { gl_FragColor = color; }
#endif
"
            }
            SubProgram "metal " {
                "metal_vs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float4 _glesVertex [[attribute(0)]];
    float4 _glesColor [[attribute(1)]];
};
struct xlatMtlShaderOutput {
    float4 gl_Position [[position]];
    half4 color;
};
struct xlatMtlShaderUniform {
    float4x4 glstate_matrix_mvp;
};
vertex xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o.gl_Position = _mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex;
    _mtl_o.color = half4(_mtl_i._glesColor);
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
    half4 color;
};
struct xlatMtlShaderOutput {
    half4 _glesFragData_0 [[color(0)]];
};
struct xlatMtlShaderUniform {
    float4 _unused;
};
fragment xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o._glesFragData_0 = _mtl_i.color;
    return _mtl_o;
}
"
            }
        }
    }
    Pass {
        ZTest Always Cull Off
        ColorMask RGBA
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " {
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesColor;
uniform mat4 glstate_matrix_mvp;
out vec4 color;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }
#endif
#ifdef FRAGMENT
in vec4 color;
out vec4 fragColor;
void main() { fragColor = color; }
#endif
"
            }
            SubProgram "gles " {
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
uniform mat4 glstate_matrix_mvp;
varying vec4 color;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }
#endif
#ifdef FRAGMENT
varying vec4 color;
void main() { gl_FragColor = color; }
#endif
"
            }
            SubProgram "metal " {
                "metal_vs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float4 _glesVertex [[attribute(0)]];
    float4 _glesColor [[attribute(1)]];
};
struct xlatMtlShaderOutput {
    float4 gl_Position [[position]];
    half4 color;
};
struct xlatMtlShaderUniform {
    float4x4 glstate_matrix_mvp;
};
vertex xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o.gl_Position = _mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex;
    _mtl_o.color = half4(_mtl_i._glesColor);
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
    half4 color;
};
struct xlatMtlShaderOutput {
    half4 _glesFragData_0 [[color(0)]];
};
struct xlatMtlShaderUniform {
    float4 _unused;
};
fragment xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o._glesFragData_0 = _mtl_i.color;
    return _mtl_o;
}
"
            }
        }
    }
    Pass {
        ZTest Always Cull Off
        ColorMask 0
        ZWrite On
        Program "vp" {
            SubProgram "gles3 " {
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesColor;
uniform mat4 glstate_matrix_mvp;
out vec4 color;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }
#endif
#ifdef FRAGMENT
in vec4 color;
out vec4 fragColor;
void main() { fragColor = color; }
#endif
"
            }
            SubProgram "gles " {
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
uniform mat4 glstate_matrix_mvp;
varying vec4 color;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }
#endif
#ifdef FRAGMENT
varying vec4 color;
void main() { gl_FragColor = color; }
#endif
"
            }
            SubProgram "metal " {
                "metal_vs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float4 _glesVertex [[attribute(0)]];
    float4 _glesColor [[attribute(1)]];
};
struct xlatMtlShaderOutput {
    float4 gl_Position [[position]];
    half4 color;
};
struct xlatMtlShaderUniform {
    float4x4 glstate_matrix_mvp;
};
vertex xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o.gl_Position = _mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex;
    _mtl_o.color = half4(_mtl_i._glesColor);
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
    half4 color;
};
struct xlatMtlShaderOutput {
    half4 _glesFragData_0 [[color(0)]];
};
struct xlatMtlShaderUniform {
    float4 _unused;
};
fragment xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o._glesFragData_0 = _mtl_i.color;
    return _mtl_o;
}
"
            }
        }
    }
    Pass {
        ZTest Always Cull Off
        ColorMask RGBA
        ZWrite On
        Program "vp" {
            SubProgram "gles3 " {
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesColor;
uniform mat4 glstate_matrix_mvp;
out vec4 color;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }
#endif
#ifdef FRAGMENT
in vec4 color;
out vec4 fragColor;
void main() { fragColor = color; }
#endif
"
            }
            SubProgram "gles " {
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
uniform mat4 glstate_matrix_mvp;
varying vec4 color;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }
#endif
#ifdef FRAGMENT
varying vec4 color;
void main() { gl_FragColor = color; }
#endif
"
            }
            SubProgram "metal " {
                "metal_vs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float4 _glesVertex [[attribute(0)]];
    float4 _glesColor [[attribute(1)]];
};
struct xlatMtlShaderOutput {
    float4 gl_Position [[position]];
    half4 color;
};
struct xlatMtlShaderUniform {
    float4x4 glstate_matrix_mvp;
};
vertex xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o.gl_Position = _mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex;
    _mtl_o.color = half4(_mtl_i._glesColor);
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
    half4 color;
};
struct xlatMtlShaderOutput {
    half4 _glesFragData_0 [[color(0)]];
};
struct xlatMtlShaderUniform {
    float4 _unused;
};
fragment xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o._glesFragData_0 = _mtl_i.color;
    return _mtl_o;
}
"
            }
        }
    }
    Pass {
        ZTest Always Cull Off
        ColorMask 0
        ZWrite Off
        Stencil { Ref 0 Comp Always Pass Replace }
        Program "vp" {
            SubProgram "gles3 " {
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesColor;
uniform mat4 glstate_matrix_mvp;
out vec4 color;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }
#endif
#ifdef FRAGMENT
in vec4 color;
out vec4 fragColor;
void main() { fragColor = color; }
#endif
"
            }
            SubProgram "gles " {
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
uniform mat4 glstate_matrix_mvp;
varying vec4 color;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }
#endif
#ifdef FRAGMENT
varying vec4 color;
void main() { gl_FragColor = color; }
#endif
"
            }
            SubProgram "metal " {
                "metal_vs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float4 _glesVertex [[attribute(0)]];
    float4 _glesColor [[attribute(1)]];
};
struct xlatMtlShaderOutput {
    float4 gl_Position [[position]];
    half4 color;
};
struct xlatMtlShaderUniform {
    float4x4 glstate_matrix_mvp;
};
vertex xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o.gl_Position = _mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex;
    _mtl_o.color = half4(_mtl_i._glesColor);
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
    half4 color;
};
struct xlatMtlShaderOutput {
    half4 _glesFragData_0 [[color(0)]];
};
struct xlatMtlShaderUniform {
    float4 _unused;
};
fragment xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o._glesFragData_0 = _mtl_i.color;
    return _mtl_o;
}
"
            }
        }
    }
    Pass {
        ZTest Always Cull Off
        ColorMask RGBA
        ZWrite Off
        Stencil { Ref 0 Comp Always Pass Replace }
        Program "vp" {
            SubProgram "gles3 " {
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesColor;
uniform mat4 glstate_matrix_mvp;
out vec4 color;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }
#endif
#ifdef FRAGMENT
in vec4 color;
out vec4 fragColor;
void main() { fragColor = color; }
#endif
"
            }
            SubProgram "gles " {
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
uniform mat4 glstate_matrix_mvp;
varying vec4 color;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }
#endif
#ifdef FRAGMENT
varying vec4 color;
void main() { gl_FragColor = color; }
#endif
"
            }
            SubProgram "metal " {
                "metal_vs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float4 _glesVertex [[attribute(0)]];
    float4 _glesColor [[attribute(1)]];
};
struct xlatMtlShaderOutput {
    float4 gl_Position [[position]];
    half4 color;
};
struct xlatMtlShaderUniform {
    float4x4 glstate_matrix_mvp;
};
vertex xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o.gl_Position = _mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex;
    _mtl_o.color = half4(_mtl_i._glesColor);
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
    half4 color;
};
struct xlatMtlShaderOutput {
    half4 _glesFragData_0 [[color(0)]];
};
struct xlatMtlShaderUniform {
    float4 _unused;
};
fragment xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o._glesFragData_0 = _mtl_i.color;
    return _mtl_o;
}
"
            }
        }
    }
    Pass {
        ZTest Always Cull Off
        ColorMask 0
        ZWrite On
        Stencil { Ref 0 Comp Always Pass Replace }
        Program "vp" {
            SubProgram "gles3 " {
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesColor;
uniform mat4 glstate_matrix_mvp;
out vec4 color;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }
#endif
#ifdef FRAGMENT
in vec4 color;
out vec4 fragColor;
void main() { fragColor = color; }
#endif
"
            }
            SubProgram "gles " {
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
uniform mat4 glstate_matrix_mvp;
varying vec4 color;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }
#endif
#ifdef FRAGMENT
varying vec4 color;
void main() { gl_FragColor = color; }
#endif
"
            }
            SubProgram "metal " {
                "metal_vs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float4 _glesVertex [[attribute(0)]];
    float4 _glesColor [[attribute(1)]];
};
struct xlatMtlShaderOutput {
    float4 gl_Position [[position]];
    half4 color;
};
struct xlatMtlShaderUniform {
    float4x4 glstate_matrix_mvp;
};
vertex xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o.gl_Position = _mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex;
    _mtl_o.color = half4(_mtl_i._glesColor);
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
    half4 color;
};
struct xlatMtlShaderOutput {
    half4 _glesFragData_0 [[color(0)]];
};
struct xlatMtlShaderUniform {
    float4 _unused;
};
fragment xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o._glesFragData_0 = _mtl_i.color;
    return _mtl_o;
}
"
            }
        }
    }
    Pass {
        ZTest Always Cull Off
        ColorMask RGBA
        ZWrite On
        Stencil { Ref 0 Comp Always Pass Replace }
        Program "vp" {
            SubProgram "gles3 " {
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesColor;
uniform mat4 glstate_matrix_mvp;
out vec4 color;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }
#endif
#ifdef FRAGMENT
in vec4 color;
out vec4 fragColor;
void main() { fragColor = color; }
#endif
"
            }
            SubProgram "gles " {
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
uniform mat4 glstate_matrix_mvp;
varying vec4 color;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }
#endif
#ifdef FRAGMENT
varying vec4 color;
void main() { gl_FragColor = color; }
#endif
"
            }
            SubProgram "metal " {
                "metal_vs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float4 _glesVertex [[attribute(0)]];
    float4 _glesColor [[attribute(1)]];
};
struct xlatMtlShaderOutput {
    float4 gl_Position [[position]];
    half4 color;
};
struct xlatMtlShaderUniform {
    float4x4 glstate_matrix_mvp;
};
vertex xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o.gl_Position = _mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex;
    _mtl_o.color = half4(_mtl_i._glesColor);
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
    half4 color;
};
struct xlatMtlShaderOutput {
    half4 _glesFragData_0 [[color(0)]];
};
struct xlatMtlShaderUniform {
    float4 _unused;
};
fragment xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o._glesFragData_0 = _mtl_i.color;
    return _mtl_o;
}
"
            }
        }
    }
}
Fallback Off
}
