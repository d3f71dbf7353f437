// Textured diffuse lighting with a directional or a point light, and a shadow caster.
Shader "Diffuse" {
Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _MainTex ("Base (RGB)", 2D) = "white" {}
}
SubShader {
    Tags { "RenderType" = "Opaque" }
    LOD 200
    Pass {
        Name "FORWARD"
        Tags { "LightMode" = "ForwardBase" }
        Program "vp" {
            SubProgram "gles3 " {
                Keywords { "DIRECTIONAL" }
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _MainTex_ST;
out vec2 uv;
out float diffuse;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    vec3 normal = normalize((_Object2World * vec4(_glesNormal, 0.0)).xyz);
    diffuse = max(0.0, dot(normal, normalize(_WorldSpaceLightPos0.xyz)));
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _LightColor0;
in vec2 uv;
in float diffuse;
out vec4 fragColor;
void main() {
    vec4 albedo = texture(_MainTex, uv) * _Color;
    fragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * 2.0), albedo.a);
}
#endif
"
            }
            SubProgram "gles " {
                Keywords { "DIRECTIONAL" }
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _MainTex_ST;
varying vec2 uv;
varying float diffuse;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    vec3 normal = normalize((_Object2World * vec4(_glesNormal, 0.0)).xyz);
    diffuse = max(0.0, dot(normal, normalize(_WorldSpaceLightPos0.xyz)));
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _LightColor0;
varying vec2 uv;
varying float diffuse;
void main() {
    vec4 albedo = texture2D(_MainTex, uv) * _Color;
    gl_FragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * 2.0), albedo.a);
}
#endif
"
            }
            SubProgram "gles3 " {
                Keywords { "POINT" }
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _MainTex_ST;
out vec2 uv;
out float diffuse;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    vec3 normal = normalize((_Object2World * vec4(_glesNormal, 0.0)).xyz);
    diffuse = max(0.0, dot(normal, normalize(_WorldSpaceLightPos0.xyz - (_Object2World * _glesVertex).xyz)));
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _LightColor0;
in vec2 uv;
in float diffuse;
out vec4 fragColor;
void main() {
    vec4 albedo = texture(_MainTex, uv) * _Color;
    fragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * 2.0), albedo.a);
}
#endif
"
            }
            SubProgram "gles " {
                Keywords { "POINT" }
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _MainTex_ST;
varying vec2 uv;
varying float diffuse;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    vec3 normal = normalize((_Object2World * vec4(_glesNormal, 0.0)).xyz);
    diffuse = max(0.0, dot(normal, normalize(_WorldSpaceLightPos0.xyz - (_Object2World * _glesVertex).xyz)));
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _LightColor0;
varying vec2 uv;
varying float diffuse;
void main() {
    vec4 albedo = texture2D(_MainTex, uv) * _Color;
    gl_FragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * 2.0), albedo.a);
}
#endif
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
        }
    }
}
}
