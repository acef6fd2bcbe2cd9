#pragma once
// TDxMaterialManager: the material manager of the back end, registered as
// ("Material", "Dx"). It holds the materials (class type 39), adopted from a
// loaded cluster or appended empty by CreateMaterial.

#include "core/cluster/TClassDescription.h"
#include "core/system/templates/DArray.h"
#include "engine/render/materials/TMaterialManager.h"

class TDxMaterial : public TMaterial
{
public:
    static TClassDescription& GetDescription();
};

class TDxMaterialManager : public TMaterialManager
{
public:
    TDxMaterialManager();
    ~TDxMaterialManager() override;

    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    int SetArray(uint32_t typeId, void* data, int32_t count) override;

    int GetMaterialCount() override { return materials.Count(); }
    TMaterial* GetMaterial(int index) override { return &materials[index]; }
    TMaterial* CreateMaterial(TName name) override;

private:
    DArray<TDxMaterial, 1> materials;
};

int __DxMaterialManagerLinkAnchor();
