/*
 * Defines the effects' console variables and keeps the ambient-occlusion size factor in a form
 * ready for use. A change of ambient_occlusion_rtsizefactor arrives in OnValueChanged, which
 * stores the clamped factor and then has the effects manager rebuild its target.
 * GetAmbientOcclusionSizeFactor returns that stored number, not the raw variable. The remaining
 * variables are plain switches without a change handler.
 */
#include "qgame/effects/EffectsVariables.h"

#include "engine/system/variables/TVariable.h"
#include "qgame/effects/TEffectsManager.h"

#include <algorithm>

namespace {

// Starts at the variable's own default, so the getter agrees with the console before any change is
// made.
float s_AmbientOcclusionSizeFactor = 0.5f;

class Tambient_occlusion_rtsizefactorVariable : public TVariable
{
public:
    Tambient_occlusion_rtsizefactorVariable()
        : TVariable("ambient_occlusion_rtsizefactor", "SSAO render target factor (0.1..1).", 0,
                    TVariableValue::Float(0.5f))
    {
    }
    void OnValueChanged() override
    {
        // A value that is no number counts as the smallest factor.
        const bool number = value.type == TVariableValue::TypeInt || value.type == TVariableValue::TypeInt64 ||
                            value.type == TVariableValue::TypeFloat;
        const float factor = number ? value.ToFloat() : 0.1f;
        // Stored before the rebuild below, so that the new factor is already in place when the
        // target is made again: 3 is kept as 1.0, 0.02 as 0.1.
        s_AmbientOcclusionSizeFactor = std::clamp(factor, 0.1f, 1.0f);
        // With no manager there is nothing to rebuild; the stored factor simply waits for the next
        // reader.
        if (g_EffectsManager)
            g_EffectsManager->RebuildAmbientOcclusionTarget();
    }
};

// Read by the passes where they are drawn.
TVariable s_Haze("effect_haze", "Distance haze effect.", 0, TVariableValue::Int(1));
TVariable s_DepthOfField("effect_dof", "Depth-Of-Field effect.", 0, TVariableValue::Int(1));
TVariable s_Overlay("effect_overlay", "Screen overlay mask effect.", 0, TVariableValue::Int(1));
TVariable s_EdgeAntialiasing("effect_edgeaa", "Edge anti-aliasing.", 0, TVariableValue::Int(1));
TVariable s_MotionBlur("effect_motionblur", "Motion blur (object).", 0, TVariableValue::Int(1));
TVariable s_MotionBlurScreen("effect_motionblurss", "Motion blur (screen space).", 0, TVariableValue::Int(1));
TVariable s_ToneMapping("effect_tonemapping", "Tone mapping.", 0, TVariableValue::Int(0));
TVariable s_FilmGrain("effect_filmgrain", "Film grain.", 0, TVariableValue::Int(0));
TVariable s_AmbientOcclusion("ambient_occlusion", "Screen space ambient occlusion (SSAO).", 0,
                             TVariableValue::Int(0));
Tambient_occlusion_rtsizefactorVariable s_AmbientOcclusionSize;

} // namespace

float GetAmbientOcclusionSizeFactor()
{
    return s_AmbientOcclusionSizeFactor;
}
