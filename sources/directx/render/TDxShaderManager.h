#pragma once
// TDxShaderManager: the shader manager of the Direct3D back end. It holds
// the shaders, the global parameters that every effect shares through one
// effect pool (read from the global effect), the shader-parameter plug-ins by
// name, and the fixed pools that loading shaders takes from: 3,000 programs,
// 16,000 binding parameters, 42,000 effect handles and 4,096 effect slots.
// Running out of any of them is fatal ("count too big").

#include "directx/render/TDxShader.h"
#include "directx/render/TDxShaderParameter.h"
#include "engine/render/TDeviceMethods.h"
#include "engine/render/TShaderManager.h"

#include <deque>
#include <memory>
#include <vector>

class TDxEffectStateFilter;
class TShaderParameterPlugin;

// A global parameter: its name, then the parameter.
struct TDxGlobalParameter
{
    TName key;
    TDxShaderParameter parameter;
};

class TDxShaderManager : public TShaderManager, public TDeviceMethods
{
public:
    static constexpr int MaxPlugins = 64;
    static constexpr int MaxHandles = 42000;
    static constexpr int MaxEffects = 4096;
    static constexpr int MaxPrograms = 3000;
    static constexpr int MaxBindings = 16000;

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

    // Block 0 is the global parameter table (a count, then the records),
    // block 1 the compiled global effect; neither is written back.
    int GetBlockCount() override { return 2; }
    int GetDataSize() override;
    int GetBlock(int index, const void** data, int32_t* size) override;
    int SetBlock(int index, const void* data, int32_t size) override;

    // A re-created device builds the global effect again; a destroyed one
    // takes it and the pool along, and empties the handle and effect tables.
    void OnDeviceCreated() override;
    void OnDeviceDestroyed() override;
    void OnDeviceRestore() override;

    int GetShaderCount() override { return static_cast<int>(shaders.size()); }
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
    // global effect, which is built at once when it has bytes.
    void SetGlobalParameters(const TDxGlobalParameter* records, int count);
    void SetGlobalEffect(const void* data, uint32_t size);
    int _PrepareGlobalParameters(const void* data, uint32_t size);
    void ReleaseGlobalEffect();
    // A new cluster or device: the handle and effect tables start empty.
    void ClearTables();

    // Null when the name is not in the set; Enter adds it without plug-in.
    TPluginEntry* FindPlugin(TName name);
    TPluginEntry* EnterPlugin(TName name);

    TDxShaderProgram* TakeProgram();
    void ReturnProgram(TDxShaderProgram* program);
    TDxShaderParameter* TakeBinding(D3DXHANDLE handle, ID3DXEffect* effect);
    void ReturnBinding(TDxShaderParameter* binding);
    TDxEffectHandle* TakeHandles(int count);
    ID3DXEffect** TakeEffects(int count);
    int GetFreeProgramCount() const { return static_cast<int>(freePrograms.size()); }
    int GetFreeBindingCount() const { return static_cast<int>(freeBindings.size()); }

private:
    IDirect3DDevice9* device = nullptr;
    TDxEffectStateFilter* filter = nullptr;
    std::deque<TDxShader> shaders;
    std::vector<TDxGlobalParameter> globals;
    std::vector<uint8_t> globalEffectData;
    ID3DXEffectPool* effectPool = nullptr;
    ID3DXEffect* globalEffect = nullptr;
    int32_t pluginCount = 0;
    TPluginEntry aPlugin[MaxPlugins] = {};

    std::unique_ptr<TDxShaderProgram[]> programPool;
    std::vector<TDxShaderProgram*> freePrograms;
    std::unique_ptr<TDxShaderParameter[]> bindingPool;
    std::vector<TDxShaderParameter*> freeBindings;
    std::unique_ptr<TDxEffectHandle[]> handleTable;
    int32_t handleCount = 0;
    std::unique_ptr<ID3DXEffect*[]> effectTable;
    int32_t effectCount = 0;
};
