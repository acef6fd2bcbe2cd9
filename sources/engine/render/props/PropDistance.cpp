/*
 * Keeps the imposter distances in a variable whose handler derives the outer distance, and reads
 * them back through a by-name reference with two fallbacks: the variable object itself, then the
 * built-in defaults.
 */
#include "engine/render/props/PropDistance.h"

#include "engine/system/variables/TDeferredVariable.h"
#include "engine/system/variables/TVariable.h"

namespace {

constexpr TVector DefaultDistance{50.0f, 50.0f, 100.0f, 1.0f};

class Timposter_distanceVariable : public TVariable
{
public:
    Timposter_distanceVariable()
        : TVariable("imposter_distance", "Imposter distance", 0,
                    TVariableValue::Float4(DefaultDistance.x, DefaultDistance.y, DefaultDistance.z, DefaultDistance.w))
    {
    }
    // The outer distance follows the inner one and the fade length. The
    // value is written in place: a setter would call this handler again.
    void OnValueChanged() override
    {
        // A value of another type becomes zeros with w at 1, so its outer distance comes out as 0.
        const TVariableValue typed =
            value.type == TVariableValue::TypeFloat4 ? value : TVariableValue::Float4(0.0f, 0.0f, 0.0f, 1.0f);
        // With 50 and 50 the outer distance is 100; with 40 and no fade length it is 80, twice the
        // inner.
        const float outer = typed.y != 0.0f ? typed.x + typed.y : typed.x + typed.x;
        value = TVariableValue::Float4(typed.x, typed.y, outer, typed.w);
    }
};

Timposter_distanceVariable s_ImposterDistance;
TDeferredVariable s_ImposterDistanceReference("imposter_distance");

} // namespace

TVector GetImposterDistance()
{
    const TVariableValue& referenced = s_ImposterDistanceReference.GetValue();
    const TVariableValue& value =
        referenced.type == TVariableValue::TypeFloat4 ? referenced : s_ImposterDistance.GetValue();
    if (value.type != TVariableValue::TypeFloat4)
        return DefaultDistance;
    return TVector(value.x, value.y, value.z, value.w);
}
