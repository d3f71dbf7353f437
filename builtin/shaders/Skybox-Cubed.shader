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
    float3 direction;
};
struct xlatMtlShaderUniform {
    float4x4 glstate_matrix_mvp;
};
vertex xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o.gl_Position = _mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex;
    _mtl_o.direction = _mtl_i._glesMultiTexCoord0.xyz;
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
    float3 direction;
};
struct xlatMtlShaderOutput {
    half4 _glesFragData_0 [[color(0)]];
};
struct xlatMtlShaderUniform {
    float4 _unused;
};
fragment xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]], texturecube<half> _Tex [[texture(0)]], sampler _mtlsmp__Tex [[sampler(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o._glesFragData_0 = _Tex.sample(_mtlsmp__Tex, _mtl_i.direction);
    return _mtl_o;
}
"
            }
        }
    }
}
Fallback Off
}
