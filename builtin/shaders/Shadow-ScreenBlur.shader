// The blur of collected screen-space shadows ("_MainTex", the shadow term in r): the mean of the centre and the
// eight taps at uv + _BlurOffsets0..7.xy, written to every channel.
Shader "Hidden/Shadow-ScreenBlur" {
Properties {
    _MainTex ("Base", 2D) = "white" {}
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Fog { Mode Off }
        Program "vp" {
            SubProgram "gles3 " {
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
out vec2 uv;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
precision highp float;
out vec4 fragColor;
uniform sampler2D _MainTex;
uniform vec4 _BlurOffsets0;
uniform vec4 _BlurOffsets1;
uniform vec4 _BlurOffsets2;
uniform vec4 _BlurOffsets3;
uniform vec4 _BlurOffsets4;
uniform vec4 _BlurOffsets5;
uniform vec4 _BlurOffsets6;
uniform vec4 _BlurOffsets7;
in vec2 uv;
void main() {
    float sum = texture(_MainTex, uv).r;
    sum += texture(_MainTex, uv + _BlurOffsets0.xy).r;
    sum += texture(_MainTex, uv + _BlurOffsets1.xy).r;
    sum += texture(_MainTex, uv + _BlurOffsets2.xy).r;
    sum += texture(_MainTex, uv + _BlurOffsets3.xy).r;
    sum += texture(_MainTex, uv + _BlurOffsets4.xy).r;
    sum += texture(_MainTex, uv + _BlurOffsets5.xy).r;
    sum += texture(_MainTex, uv + _BlurOffsets6.xy).r;
    sum += texture(_MainTex, uv + _BlurOffsets7.xy).r;
    float s = sum / 9.0;
    fragColor = vec4(s, s, s, s);
}
#endif
"
            }
            SubProgram "gles " {
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
varying vec2 uv;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform vec4 _BlurOffsets0;
uniform vec4 _BlurOffsets1;
uniform vec4 _BlurOffsets2;
uniform vec4 _BlurOffsets3;
uniform vec4 _BlurOffsets4;
uniform vec4 _BlurOffsets5;
uniform vec4 _BlurOffsets6;
uniform vec4 _BlurOffsets7;
varying vec2 uv;
void main() {
    float sum = texture2D(_MainTex, uv).r;
    sum += texture2D(_MainTex, uv + _BlurOffsets0.xy).r;
    sum += texture2D(_MainTex, uv + _BlurOffsets1.xy).r;
    sum += texture2D(_MainTex, uv + _BlurOffsets2.xy).r;
    sum += texture2D(_MainTex, uv + _BlurOffsets3.xy).r;
    sum += texture2D(_MainTex, uv + _BlurOffsets4.xy).r;
    sum += texture2D(_MainTex, uv + _BlurOffsets5.xy).r;
    sum += texture2D(_MainTex, uv + _BlurOffsets6.xy).r;
    sum += texture2D(_MainTex, uv + _BlurOffsets7.xy).r;
    float s = sum / 9.0;
    gl_FragColor = vec4(s, s, s, s);
}
#endif
"
            }
        }
    }
}
}
