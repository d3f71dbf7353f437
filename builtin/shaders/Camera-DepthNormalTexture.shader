// The camera's depth-normals texture: per pixel the view-space normal n and the depth over the far distance z01,
// packed into four bytes:
//   rg = n.xy / (n.z + 1) / 1.7777 x 1/2 + 1/2   (a stereographic projection of the normal)
//   ba = z01 as two bytes: b + a / 255 = z01 (z01 clamped to [0, 0.999])
// Replaces shaders by their "RenderType" tag; an object whose value is not here is not drawn.
Shader "Hidden/Camera-DepthNormalTexture" {
SubShader {
    Tags { "RenderType" = "Opaque" }
    Pass {
        Fog { Mode Off }
        Program "vp" {
            SubProgram "gles3 " {
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform mat4 glstate_matrix_mvp;
uniform mat4 glstate_matrix_modelview0;
uniform mat4 glstate_matrix_invtrans_modelview0;
uniform vec4 _ProjectionParams;
out vec3 viewNormal;
out float depth01;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    viewNormal = (glstate_matrix_invtrans_modelview0 * vec4(_glesNormal, 0.0)).xyz;
    depth01 = -(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w;
}
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
in vec3 viewNormal;
in float depth01;
void main() {
    vec3 n = normalize(viewNormal);
    vec2 e = n.xy / (n.z + 1.0) / 1.7777 * 0.5 + 0.5;
    vec2 d = fract(vec2(1.0, 255.0) * clamp(depth01, 0.0, 0.999));
    d.x -= d.y / 255.0;
    fragColor = vec4(e, d);
}
#endif
"
            }
            SubProgram "gles " {
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform mat4 glstate_matrix_mvp;
uniform mat4 glstate_matrix_modelview0;
uniform mat4 glstate_matrix_invtrans_modelview0;
uniform vec4 _ProjectionParams;
varying vec3 viewNormal;
varying float depth01;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    viewNormal = (glstate_matrix_invtrans_modelview0 * vec4(_glesNormal, 0.0)).xyz;
    depth01 = -(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w;
}
#endif
#ifdef FRAGMENT
precision highp float;
varying vec3 viewNormal;
varying float depth01;
void main() {
    vec3 n = normalize(viewNormal);
    vec2 e = n.xy / (n.z + 1.0) / 1.7777 * 0.5 + 0.5;
    vec2 d = fract(vec2(1.0, 255.0) * clamp(depth01, 0.0, 0.999));
    d.x -= d.y / 255.0;
    gl_FragColor = vec4(e, d);
}
#endif
"
            }
        }
    }
}
}
