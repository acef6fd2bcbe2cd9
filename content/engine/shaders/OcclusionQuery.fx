// The occlusion test square of the lens flares: depth-tested against the
// scene, writing neither colour nor depth, so only the query sees it.
// Canvas vertex: POSITION0 (x, y, z), TEXCOORD0, COLOR0.
//! vertex canvas

parameter shared float4x4 TFinalMatrix

technique defaultshader
{
    pass p0
    {
        state CullMode = 1
        state ZEnable = 1
        state ZFunc = 4
        state ZWriteEnable = false
        state AlphaBlendEnable = false
        state ColorWriteEnable = 0
        vertex <<<
            in vec4 POSITION0;
            in vec2 TEXCOORD0;
            in vec4 COLOR0;
            void main() { gl_Position = TFinalMatrix * vec4(POSITION0.xyz, 1.0); }
        >>>
        pixel <<<
            out vec4 COLOR0;
            void main() { COLOR0 = vec4(1.0); }
        >>>
    }
}
