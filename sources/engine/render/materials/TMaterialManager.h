#pragma once
// TMaterialManager: the manager "Material", holding the materials.
//
// The back end registers its implementation as ("Material", "Dx"). Operations
// it does not offer are fatal "unimplemented". They are defined here, in the
// header (the class has no key function), so that code below this library
// may call them through the global pointer without linking it.

#include "core/system/TName.h"
#include "engine/render/materials/TMaterial.h"
#include "engine/renderinterfaces/Unimplemented.h"
#include "engine/system/managers/TManager.h"

#include <cstdint>

class TMaterialManager : public TManager
{
public:
    virtual int GetMaterialCount() { UNIMPLEMENTED("TMaterialManager::GetMaterialCount"); }
    virtual TMaterial* GetMaterial(int /*index*/) { UNIMPLEMENTED("TMaterialManager::GetMaterial"); }
    virtual TMaterial* CreateMaterial(TName /*name*/) { UNIMPLEMENTED("TMaterialManager::CreateMaterial"); }
    // The first material of that name, or null: walks GetMaterial, re-reading
    // the count after every step.
    virtual TMaterial* FindMaterial(TName name)
    {
        for (int i = 0; i < GetMaterialCount(); ++i)
        {
            TMaterial* material = GetMaterial(i);
            if (material->name == name)
                return material;
        }
        return nullptr;
    }
};

// The program's "Material" manager; null until an implementation registers.
extern TMaterialManager* g_MaterialManager;
