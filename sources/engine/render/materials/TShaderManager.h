#pragma once
// TShaderManager: the manager "Shader", holding the shaders and the global
// shader parameters, whose values the shader-parameter plug-ins write.
//
// The back end registers its implementation as ("Shader", "Dx"). Operations
// it does not offer are fatal "unimplemented". They are defined here, in the
// header (the class has no key function), so that code below this library
// may call them through the global pointer without linking it.

#include "core/system/TName.h"
#include "engine/renderinterfaces/Unimplemented.h"
#include "engine/system/managers/TManager.h"
#include "engine/system/resources/TResourceMethods.h"

#include <cstdint>

class TShader;
class TShaderParameter;

class TShaderManager : public TManager, public TResourceMethods
{
public:
    virtual int GetShaderCount() { UNIMPLEMENTED("TShaderManager::GetShaderCount"); }
    virtual TShader* GetShader(int /*index*/) { UNIMPLEMENTED("TShaderManager::GetShader"); }
    virtual TShader* CreateShader(TName /*name*/) { UNIMPLEMENTED("TShaderManager::CreateShader"); }
    // Null when missing.
    virtual TShader* FindShader(TName /*name*/) { UNIMPLEMENTED("TShaderManager::FindShader"); }
    virtual int GetGlobalParameterCount() { UNIMPLEMENTED("TShaderManager::GetGlobalParameterCount"); }
    virtual TShaderParameter* GetGlobalParameter(int /*index*/) { UNIMPLEMENTED("TShaderManager::GetGlobalParameter"); }
    virtual TShaderParameter* FindGlobalParameter(TName /*name*/)
    {
        UNIMPLEMENTED("TShaderManager::FindGlobalParameter");
    }
    // Every global parameter's plug-in writes its value.
    virtual void UpdateGlobalParameters() { UNIMPLEMENTED("TShaderManager::UpdateGlobalParameters"); }
    // Marks every shader for reloading.
    virtual void ReloadShaders() { UNIMPLEMENTED("TShaderManager::ReloadShaders"); }
    // Clears the texture slots whose texture is not loaded.
    virtual void DropUnloadedTextures() { UNIMPLEMENTED("TShaderManager::DropUnloadedTextures"); }
};

// The program's "Shader" manager; null until an implementation registers.
extern TShaderManager* g_ShaderManager;
