// Per-vertex diffuse lighting through the device's fixed-function lights, for the vertex-lit path and for objects
// whose shader has no forward passes.
//
// The formula, per vertex in eye space (n the unit normal, e the position, the device ambient is half the
// scene's ambient colour, each light i of the device with colour C_i = light colour x intensity x fade):
//   primary = clamp(_Color.rgb x ambient / 2 + sum over lights of clamp(_Color.rgb x C_i x max(0, n . l_i) x A_i))
//     directional: l_i = the direction towards the light, A_i = 1
//     point: l_i = normalize(light position - e), A_i = 1 / (1 + 25 / range^2 x |light position - e|^2)
//   rgb = texture(_MainTex) x primary x 2 (clamped to [0, 1])
//
// Lightmapped objects draw the "VertexLM" pass instead, unlit by the device's lights:
//   uv1 = texcoord1.xy x tavix_LightmapST.xy + tavix_LightmapST.zw
//   lightmap = 2 x texture(tavix_Lightmap, uv1).rgb   (the lightmap keeps double the light in its 8 bits)
//   rgb = texture(_MainTex, uv) x _Color x lightmap (clamped to [0, 1]); a = texture(_MainTex, uv).a x _Color.a
// Only "LIGHTMAP_ON" has the lightmap bound; "LIGHTMAP_OFF" gives albedo alone, so nothing reads an unbound map.
Shader "Tavix/VertexLit" {
Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _MainTex ("Base (RGB)", 2D) = "white" {}
}
SubShader {
    Tags { "RenderType" = "Opaque" }
    Pass {
        Tags { "LightMode" = "Vertex" }
        Lighting On
        Material { Diffuse [_Color] Ambient [_Color] }
        SetTexture [_MainTex] { Combine texture * primary DOUBLE }
    }
    Pass {
        Tags { "LightMode" = "VertexLM" }
        Program "vp" {
            SubProgram "gles3 " {
                Keywords { "LIGHTMAP_ON" }
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
in vec4 _glesMultiTexCoord1;
uniform mat4 glstate_matrix_mvp;
uniform vec4 _MainTex_ST;
uniform vec4 tavix_LightmapST;
out vec2 uv;
out vec2 uv1;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    uv1 = _glesMultiTexCoord1.xy * tavix_LightmapST.xy + tavix_LightmapST.zw;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform sampler2D tavix_Lightmap;
uniform vec4 _Color;
in vec2 uv;
in vec2 uv1;
out vec4 fragColor;
void main() {
    vec4 albedo = texture(_MainTex, uv) * _Color;
    vec3 rgb = albedo.rgb;
    rgb *= 2.0 * texture(tavix_Lightmap, uv1).rgb;
    fragColor = vec4(clamp(rgb, 0.0, 1.0), albedo.a);
}
#endif
"
            }
            SubProgram "gles " {
                Keywords { "LIGHTMAP_ON" }
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
attribute vec4 _glesMultiTexCoord1;
uniform mat4 glstate_matrix_mvp;
uniform vec4 _MainTex_ST;
uniform vec4 tavix_LightmapST;
varying vec2 uv;
varying vec2 uv1;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    uv1 = _glesMultiTexCoord1.xy * tavix_LightmapST.xy + tavix_LightmapST.zw;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform sampler2D tavix_Lightmap;
uniform vec4 _Color;
varying vec2 uv;
varying vec2 uv1;
void main() {
    vec4 albedo = texture2D(_MainTex, uv) * _Color;
    vec3 rgb = albedo.rgb;
    rgb *= 2.0 * texture2D(tavix_Lightmap, uv1).rgb;
    gl_FragColor = vec4(clamp(rgb, 0.0, 1.0), albedo.a);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "LIGHTMAP_OFF" }
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
in vec4 _glesMultiTexCoord1;
uniform mat4 glstate_matrix_mvp;
uniform vec4 _MainTex_ST;
uniform vec4 tavix_LightmapST;
out vec2 uv;
out vec2 uv1;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    uv1 = _glesMultiTexCoord1.xy * tavix_LightmapST.xy + tavix_LightmapST.zw;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform vec4 _Color;
in vec2 uv;
in vec2 uv1;
out vec4 fragColor;
void main() {
    vec4 albedo = texture(_MainTex, uv) * _Color;
    vec3 rgb = albedo.rgb;
    fragColor = vec4(clamp(rgb, 0.0, 1.0), albedo.a);
}
#endif
"
            }
            SubProgram "gles " {
                Keywords { "LIGHTMAP_OFF" }
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
attribute vec4 _glesMultiTexCoord1;
uniform mat4 glstate_matrix_mvp;
uniform vec4 _MainTex_ST;
uniform vec4 tavix_LightmapST;
varying vec2 uv;
varying vec2 uv1;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    uv1 = _glesMultiTexCoord1.xy * tavix_LightmapST.xy + tavix_LightmapST.zw;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform vec4 _Color;
varying vec2 uv;
varying vec2 uv1;
void main() {
    vec4 albedo = texture2D(_MainTex, uv) * _Color;
    vec3 rgb = albedo.rgb;
    gl_FragColor = vec4(clamp(rgb, 0.0, 1.0), albedo.a);
}
#endif
"
            }
        }
    }
    // Shadow maps: depth only for the 2D maps of spot and directional lights (moved back by the light's bias);
    // for a point light's cube faces the distance to the light over its range, packed into the colour bytes
    // (r + g / 255 + b / 255^2 + a / 255^3).
    Pass {
        Name "SHADOWCASTER"
        Tags { "LightMode" = "ShadowCaster" }
        Program "vp" {
            SubProgram "gles3 " {
                Keywords { "SHADOWS_DEPTH" }
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
uniform vec4 tavix_LightShadowBias;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    gl_Position.z += tavix_LightShadowBias.x * gl_Position.w;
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
                Keywords { "SHADOWS_DEPTH" }
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
uniform vec4 tavix_LightShadowBias;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    gl_Position.z += tavix_LightShadowBias.x * gl_Position.w;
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
            SubProgram "gles3 " {
                Keywords { "SHADOWS_CUBE" }
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform vec4 _LightPositionRange;
out vec3 toLight;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    toLight = (_Object2World * _glesVertex).xyz - _LightPositionRange.xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform vec4 _LightPositionRange;
in vec3 toLight;
out vec4 fragColor;
void main() {
    float d = min(length(toLight) * _LightPositionRange.w, 0.999);
    vec4 bytes = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * d);
    fragColor = bytes - bytes.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
}
#endif
"
            }
            SubProgram "gles " {
                Keywords { "SHADOWS_CUBE" }
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform vec4 _LightPositionRange;
varying vec3 toLight;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    toLight = (_Object2World * _glesVertex).xyz - _LightPositionRange.xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform vec4 _LightPositionRange;
varying vec3 toLight;
void main() {
    float d = min(length(toLight) * _LightPositionRange.w, 0.999);
    vec4 bytes = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * d);
    gl_FragColor = bytes - bytes.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
}
#endif
"
            }
        }
    }
}
}
