// A texture tinted by a colour through the fixed-function texture stages, without programs.
Shader "Tavix/Fixed Function Unlit" {
Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _MainTex ("Base (RGB)", 2D) = "white" {}
}
SubShader {
    Pass {
        Lighting Off
        SetTexture [_MainTex] { ConstantColor [_Color] Combine texture * constant }
    }
}
}
