// A fixed-function shader: every state block, scopes, texture stages and the pass kinds.
Shader "Tests/Fixed Function" {
Properties {
    _Color ("Main Color", Color) = (1, 0.5, 0.25, 1)
    [HideInInspector] [Toggle(FOO)] _Cutoff ("Cutoff", Range(0, 1)) = 0.5
    _MainTex ("Base (RGB)", 2D) = "white" { TexGen SphereMap }
    _Scale ("Scale", Int) = 2
}
Category {
    Tags { "Queue" = "Transparent" }
    Blend SrcAlpha OneMinusSrcAlpha
    ZWrite Off
    SubShader {
        LOD 200
        Cull Front
        Pass {
            Name "Base"
            Tags { "Queue" = "Geometry" LightMode = Always }
            Material { Diffuse [_Color] Shininess 0.5 }
            Fog { Mode Linear Range 1, 100 }
            Stencil { Ref 2 Comp Equal PassFront Replace }
            AlphaTest Greater [_Cutoff]
            ColorMask RGB
            Offset -1, -1
            BindChannels { Bind "vertex", vertex Bind "texcoord", texcoord0 }
            SetTexture [_MainTex] { Combine texture * primary Double }
            SetTexture [_MainTex] { ConstantColor (0, 0, 0, 0.5) Combine previous lerp(constant) texture, previous }
        }
        GrabPass { Name "grab" "_GrabTexture" }
        UsePass "Other/Shader/SHADOW"
    }
}
Fallback "Tests/Simple", 1
Dependency "Base" = "Tests/Base"
}
