/*
 * Keeps the one global set of sky values and hands it to the shaders through five plug-ins, each
 * passing the address of its own part to the shader parameter it is called for. The atmosphere
 * manager changes the set between draws, so a plug-in delivers what it holds at that moment.
 */
#include "qgame/atmosphere/AtmosphereParameters.h"

#include "engine/render/materials/TShaderParameter.h"
#include "engine/render/materials/TShaderParameterPlugin.h"

namespace {

constexpr TVector Ones(1.0f, 1.0f, 1.0f, 1.0f);
// Constant-initialised: a shader may read them during start-up.
constexpr TAtmosphereParameters StartValues = {
    Ones,
    Ones,
    Ones,
    TVector(0.5f, 0.5f, 0.5f, 0.0f),
    {TVector(0.0f, 0.0f, 0.0f, 1.0f), TVector(0.0f, 1.0f, 0.0f, 0.0f), Ones, Ones, Ones},
};

} // namespace

TAtmosphereParameters TAtmosphereParameters::Start()
{
    // Returned by value, so a caller can change the result without touching the constants.
    return StartValues;
}

// constinit makes the compiler reject an initialiser that would have to run at start-up, so static
// objects in other files can read the set whatever their construction order.
constinit TAtmosphereParameters g_AtmosphereParameters = StartValues;

namespace {

class TAtmosphereColor : public TShaderParameterPlugin
{
public:
    void SetParameter(TRenderObject*, TShader*, TShaderParameter* parameter, TMaterial*, void*) override
    {
        parameter->SetVector(&g_AtmosphereParameters.atmosphereColor.x);
    }
};

class TLightDirection : public TShaderParameterPlugin
{
public:
    void SetParameter(TRenderObject*, TShader*, TShaderParameter* parameter, TMaterial*, void*) override
    {
        // The w read here depends on the draw in progress: DrawAtmosphere leaves the night factor
        // in it for the stars, sets 1 for the dome and 1 minus the atmosphere colour's w for the
        // sun, then restores the night factor for the clouds.
        parameter->SetVector(&g_AtmosphereParameters.lightDirection.x);
    }
};

class TLightColor : public TShaderParameterPlugin
{
public:
    void SetParameter(TRenderObject*, TShader*, TShaderParameter* parameter, TMaterial*, void*) override
    {
        parameter->SetVector(&g_AtmosphereParameters.lightColor.x);
    }
};

class TAtmosphereSunAndTime : public TShaderParameterPlugin
{
public:
    void SetParameter(TRenderObject*, TShader*, TShaderParameter* parameter, TMaterial*, void*) override
    {
        parameter->SetVector(&g_AtmosphereParameters.sunAndTime.x);
    }
};

class TAtmosphereParam : public TShaderParameterPlugin
{
public:
    void SetParameter(TRenderObject*, TShader*, TShaderParameter* parameter, TMaterial*, void*) override
    {
        // Vector 0 is constant whatever was written into it.
        g_AtmosphereParameters.params[0] = TVector(0.0f, 0.0f, 0.0f, 1.0f);
        // Passes the array by its first float, relying on the five vectors lying one after
        // another.
        parameter->SetVectorArray(TAtmosphereParameters::ParamCount, &g_AtmosphereParameters.params[0].x);
    }
};

QUELLARY_PLUGIN(TAtmosphereColor, TShaderParameterPlugin);
QUELLARY_PLUGIN(TLightDirection, TShaderParameterPlugin);
QUELLARY_PLUGIN(TLightColor, TShaderParameterPlugin);
QUELLARY_PLUGIN(TAtmosphereSunAndTime, TShaderParameterPlugin);
QUELLARY_PLUGIN(TAtmosphereParam, TShaderParameterPlugin);

} // namespace

int __AtmosphereParametersLinkAnchor()
{
    // The plug-ins register themselves.
    return 0;
}
