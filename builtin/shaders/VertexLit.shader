// Per-vertex diffuse lighting through the device's fixed-function lights, for the vertex-lit path and for objects
// whose shader has no forward passes.
//
// The formula, per vertex in eye space (n the unit normal, e the position, the device ambient is half the
// scene's ambient colour, each light i of the device with colour C_i = light colour x intensity x fade):
//   primary = clamp(_Color.rgb x ambient / 2 + sum over lights of clamp(_Color.rgb x C_i x max(0, n . l_i) x A_i))
//     directional: l_i = the direction towards the light, A_i = 1
//     point: l_i = normalize(light position - e), A_i = 1 / (1 + 25 / range^2 x |light position - e|^2)
//   rgb = texture(_MainTex) x primary x 2 (clamped to [0, 1])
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
}
}
