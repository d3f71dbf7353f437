// Compiled programs for several graphics APIs; the tree keeps those of the renderer asked for.
Shader "Tests/Programs" {
SubShader {
    Pass {
        ZTest LEqual
        Program "vp" {
            SubProgram "gles " {
                Keywords { "POINT" "TESTS_FEATURE" }
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Vector 4 [_MainTex_ST]
                "!!GLES
#ifdef VERTEX
void main() {}
#endif
"
            }
            SubProgram "d3d9 " {
                Vector 0 [_Skipped]
                "vs_2_0"
            }
            SubProgram {
                ConstBuffer "PerDrawValues" 64
                Matrix 0 [glstate_matrix_mvp]
                BindCB "PerDrawValues" 0
                "unnamed"
            }
        }
        Program "fp" {
            SubProgram "gles " {
                Vector 0 [_Color]
                SetTexture 0 [_MainTex] 2D
                "!!GLES fragment"
            }
        }
        Program "fp" {
            SubProgram "gles " { "!!GLES second fragment" }
        }
        Program "cs" { }
    }
}
}
