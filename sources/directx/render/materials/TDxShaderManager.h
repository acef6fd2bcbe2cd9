#pragma once
// TDxShaderManager: the shader manager of the Direct3D back end. It holds
// the shaders, the global parameters that every effect shares through one
// effect pool (read from the global effect), the shader-parameter plug-ins by
// name, and the fixed pools that loading shaders takes from: 3,000 programs,
// 16,000 binding parameters, 42,000 effect handles and 4,096 effect slots.
// Running out of any of them is fatal ("count too big").
//
// Shaders are the cluster array of type 35 (their variant records the
// dynamic array of type 34); the manager's memory blocks are the global
// parameter table (block 0: a count, then the records) and the compiled
// global effect (block 1). The blocks are restored from images but not
// written back, unless a data tool asks for them (WriteBlocks).

#include "core/cluster/TClusterMethods.h"
#include "core/system/templates/DArray.h"
#include "directx/render/materials/TDxShader.h"
#include "directx/render/materials/TDxShaderParameter.h"
#include "engine/renderinterfaces/TDeviceMethods.h"
#include "engine/render/materials/TShaderManager.h"

#include <memory>
#include <vector>

class TClusterDynManager;
class TDxEffectStateFilter;
class TShaderParameterPlugin;

// A global parameter: its name, then the parameter.
struct TDxGlobalParameter
{
    TName key;
    TDxShaderParameter parameter;
};

class TDxShaderManager : public TShaderManager, public TDeviceMethods, public TClusterMethods
{
public:
    // The key of the manager's memory blocks in cluster images.
    static constexpr int32_t MemoryKey = 35;
    static constexpr int MaxPlugins = 64;
    static constexpr int MaxHandles = 42000;
    static constexpr int MaxEffects = 4096;
    static constexpr int MaxPrograms = 3000;
    static constexpr int MaxBindings = 16000;
    // The first growth of the shader array makes room for this many.
    static constexpr int InitialCapacity = 16;

    struct TPluginEntry
    {
        TName name;
        TShaderParameterPlugin* plugin;
        TDxShaderParameter* global;
    };

    TDxShaderManager();
    ~TDxShaderManager() override;

    // Listens to the device and takes every plug-in of the interface
    // "TShaderParameterPlugin", unbound.
    void BeginManager() override;
    void EndManager() override;

    // Type 35 only: the shaders, adopted in place from a loaded image.
    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    int SetArray(uint32_t typeId, void* data, int32_t count) override;

    // Block 0 is the global parameter table (a count, then the records),
    // block 1 the compiled global effect; neither is written back unless
    // WriteBlocks asked for it.
    int GetBlockCount() override { return 2; }
    int GetDataSize() override;
    int GetBlock(int index, const void** data, int32_t* size) override;
    int SetBlock(int index, const void* data, int32_t size) override;

    // A re-created device builds the global effect again; a destroyed one
    // takes it and the pool along, and empties the handle and effect tables.
    void OnDeviceCreated() override;
    void OnDeviceDestroyed() override;
    void OnDeviceRestore() override;

    // The shaders of the new cluster fill the handle and effect tables again.
    void OnClusterLoad() override;

    // A data tool saves the blocks it set; the running program never does.
    void WriteBlocks(bool write) { writeBlocks = write; }
    // The type-34 array that an image of shaders made at run time carries:
    // every shader's variants must lie in it (not owned). 1 without a
    // cluster registry.
    int SetVariantRecords(TDxShaderProgramData* records, int count);
    // The type-34 array's manager, to list beside this one when saving.
    TClusterManager* GetVariantArray() const;
    // The manager whose shader array holds the shader, or null.
    static TDxShaderManager* OwnerOf(const TDxShader* shader);

    int GetShaderCount() override { return shaders.Count(); }
    TShader* GetShader(int index) override;
    TShader* CreateShader(TName name) override;
    TShader* FindShader(TName name) override;
    int GetGlobalParameterCount() override { return static_cast<int>(globals.size()); }
    TShaderParameter* GetGlobalParameter(int index) override;
    TShaderParameter* FindGlobalParameter(TName name) override;
    void UpdateGlobalParameters() override;
    void ReloadShaders() override;
    void DropUnloadedTextures() override;

    // The device and the filter every effect uses as its state manager.
    void SetDevice(IDirect3DDevice9* device, TDxEffectStateFilter* filter);
    IDirect3DDevice9* GetDevice() const { return device; }
    TDxEffectStateFilter* GetFilter() const { return filter; }
    ID3DXEffectPool* GetEffectPool() const { return effectPool; }
    ID3DXEffect* GetGlobalEffect() const { return globalEffect; }

    // The global parameter table (sorted here by name) and the compiled
    // global effect, which is built at once when it has bytes and a device.
    void SetGlobalParameters(const TDxGlobalParameter* records, int count);
    void SetGlobalEffect(const void* data, uint32_t size);
    int _PrepareGlobalParameters(const void* data, uint32_t size);
    void ReleaseGlobalEffect();
    // A new cluster or device: the handle and effect tables start empty.
    void ClearTables();

    // Null when the name is not in the set; Enter adds it without plug-in.
    TPluginEntry* FindPlugin(TName name);
    TPluginEntry* EnterPlugin(TName name);

    // A run of count program records, each reset; returned whole.
    TDxShaderProgram* TakePrograms(int count);
    void ReturnPrograms(TDxShaderProgram* run, int count);
    TDxShaderParameter* TakeBinding(D3DXHANDLE handle, ID3DXEffect* effect);
    void ReturnBinding(TDxShaderParameter* binding);
    TDxEffectHandle* TakeHandles(int count);
    ID3DXEffect** TakeEffects(int count);
    int GetFreeProgramCount() const { return freeProgramCount; }
    int GetFreeBindingCount() const { return static_cast<int>(freeBindings.size()); }

private:
    IDirect3DDevice9* device = nullptr;
    TDxEffectStateFilter* filter = nullptr;
    DArray<TDxShader, 1> shaders;
    std::vector<TDxGlobalParameter> globals;
    std::vector<uint8_t> globalEffectData;
    ID3DXEffectPool* effectPool = nullptr;
    ID3DXEffect* globalEffect = nullptr;
    int32_t pluginCount = 0;
    TPluginEntry aPlugin[MaxPlugins] = {};

    std::unique_ptr<TDxShaderProgram[]> programPool;
    // One byte per pool record: 1 while a shader holds it.
    std::unique_ptr<uint8_t[]> programUsed;
    int32_t freeProgramCount = MaxPrograms;
    std::unique_ptr<TDxShaderParameter[]> bindingPool;
    std::vector<TDxShaderParameter*> freeBindings;
    std::unique_ptr<TDxEffectHandle[]> handleTable;
    int32_t handleCount = 0;
    std::unique_ptr<ID3DXEffect*[]> effectTable;
    int32_t effectCount = 0;
    bool writeBlocks = false;
    TClusterDynManager* variantArray = nullptr;
    // The table as block 0 is written.
    std::vector<uint8_t> tableBlock;
    TDxShaderManager* nextManager = nullptr;
    static inline constinit TDxShaderManager* firstManager = nullptr;
};
