#pragma once
// TShaderParameterPlugin: writes the value of a global shader parameter.
// The shader manager finds a plug-in by the parameter's name when it binds
// a shader, and calls it whenever the parameter needs its value. A plug-in
// is declared with
//
//     class TLightSettings : public TShaderParameterPlugin { ... };
//     QUELLARY_PLUGIN(TLightSettings, TShaderParameterPlugin);
//
// and so registered as ("TShaderParameterPlugin", "TLightSettings").

#include "core/system/TPlugin.h"

class TMaterial;
class TRenderObject;
class TShader;
class TShaderParameter;

class TShaderParameterPlugin : public TPlugin
{
public:
    // Writes the value through one of the parameter's setters; the object
    // and the material may be null.
    virtual void SetParameter(TRenderObject* object, TShader* shader, TShaderParameter* parameter, TMaterial* material,
                              void* context) = 0;
};
