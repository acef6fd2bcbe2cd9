/*
 * Keeps the Direct3D shaders and joins them to the device, the plug-ins and the shared effect
 * data. Image data enters through SetArray and SetBlock, plug-ins through BeginManager, and
 * _PrepareGlobalParameters ties them together by building the global effect and giving the global
 * parameters their handles. UpdateGlobalParameters then lets the bound plug-ins write values.
 * Programs and bindings are taken and returned individually, while handle and effect slices are
 * cut from rising counters and freed together by ClearTables. Shaders have to hand back what they
 * hold before their array is replaced or destroyed.
 */
#include "directx/render/materials/TDxShaderManager.h"

#include "core/cluster/TClusterArray.h"
#include "core/cluster/TCluster.h"
#include "core/system/Abort.h"
#include "core/system/TPluginRegistry.h"
#include "core/system/TSystemLog.h"
#include "directx/render/device/DxState.h"
#include "directx/render/materials/TDxEffectStateFilter.h"
#include "engine/render/materials/TShaderParameterPlugin.h"
#include "engine/render/materials/TTexture.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/system/managers/TManagerManager.h"

#include <cassert>
#include <cstddef>
#include <cstring>

#include <algorithm>

namespace {

// The program's shader manager, registered as ("Shader", "Dx").
struct TDxShaderManagerInstance
{
    // Declared before registered because members are built in declaration order: the manager is
    // complete when its address is given to RegisterManager.
    TDxShaderManager manager;
    int registered;
    TDxShaderManagerInstance()
        : registered(g_ManagerManager->RegisterManager("Shader", "Dx", &g_ShaderManager, &manager))
    {
    }
    ~TDxShaderManagerInstance()
    {
        // This body runs before the manager member is destroyed, and it clears the global pointer
        // only if no other manager has taken its place.
        if (g_ShaderManager == &manager)
            g_ShaderManager = nullptr;
    }
};

TDxShaderManagerInstance s_ShaderManager;

// The comma expression runs InternNames during static initialisation and yields 0. Objects in one
// source file are initialised in order, so this comes after s_ShaderManager.
[[maybe_unused]] const int s_NamesInterned = (DxTextureSlots::InternNames(), 0);

} // namespace

// The trailing () on programUsed zeroes it, so the whole pool starts free. The handle and effect
// tables are left unfilled; whoever takes a slice writes it before reading.
TDxShaderManager::TDxShaderManager()
    : programPool(new TDxShaderProgram[MaxPrograms]), programUsed(new uint8_t[MaxPrograms]()),
      bindingPool(new TDxShaderParameter[MaxBindings]), handleTable(new TDxEffectHandle[MaxHandles]),
      effectTable(new ID3DXEffect*[MaxEffects])
{
    freeBindings.reserve(MaxBindings);
    // Pushed from the last record down, so that TakeBinding, which pops the back, hands out record
    // 0 first. The reserve above holds the full pool, so returning bindings does not reallocate.
    for (int i = MaxBindings - 1; i >= 0; --i)
        freeBindings.push_back(&bindingPool[i]);
    nextManager = firstManager;
    firstManager = this;
    // Without a cluster registry variantArray stays null, and SetVariantRecords answers 1.
    if (g_Cluster)
    {
        g_Cluster->AddManager(this, &TDxShader::GetDescription());
        variantArray = g_Cluster->AddDynManager(&TDxShaderProgramData::GetDescription(), 64);
        g_Cluster->AddMemoryManager(this, MemoryKey);
    }
}

TDxShaderManager::~TDxShaderManager()
{
    // Unloading comes first because it gives programs back to this object's pools, which still
    // exist while the destructor body runs.
    for (int i = 0; i < shaders.Count(); ++i)
        shaders[i].OnResourceUnload();
    shaders.Clear();
    ReleaseGlobalEffect();
    // Walks the links rather than the managers, so removing the head needs no case of its own.
    // With first -> A -> B, removing B overwrites A's nextManager, and removing A overwrites
    // firstManager.
    for (TDxShaderManager** link = &firstManager; *link; link = &(*link)->nextManager)
    {
        if (*link == this)
        {
            *link = nextManager;
            break;
        }
    }
}

// Finds the owner by address: a shader belongs to the manager whose array range, end excluded,
// contains the pointer. A copy of a shader held outside such an array has no owner.
TDxShaderManager* TDxShaderManager::OwnerOf(const TDxShader* shader)
{
    for (TDxShaderManager* manager = firstManager; manager; manager = manager->nextManager)
    {
        const TDxShader* first = manager->shaders.Data();
        if (first && shader >= first && shader < first + manager->shaders.Count())
            return manager;
    }
    return nullptr;
}

int TDxShaderManager::GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description)
{
    const TClusterArray arrays[] = {
        ClusterArray(TShader::TypeId, shaders, TDxShader::GetDescription()),
    };
    return AnswerClusterArray(arrays, typeId, base, count, description);
}

// Returns 1 for a foreign type and leaves the shaders untouched. Null data or a count of zero or
// less empties the array; otherwise the caller's memory is attached, not copied.
int TDxShaderManager::SetArray(uint32_t typeId, void* data, int32_t count)
{
    if (typeId != TShader::TypeId)
        return 1;
    // Programs still held go back to the pools before their shaders go.
    for (int i = 0; i < shaders.Count(); ++i)
        shaders[i].OnResourceUnload();
    if (data && count > 0)
        shaders.Attach(static_cast<TDxShader*>(data), count);
    else
        shaders.Clear();
    // The counts of an image's shaders index the records' own arrays.
    for (int i = 0; i < shaders.Count(); ++i)
    {
        // Either count out of range drops both, since the record as a whole is then in doubt. The
        // shader itself stays in the array, so the indices of the others do not shift.
        TDxShader& shader = shaders[i];
        if (shader.parameterCount < 0 || shader.parameterCount > TDxShader::MaxLocalParameters ||
            shader.defineCount < 0 || shader.defineCount > TShader::MaxDefines)
        {
            LOG_ERROR("TDxShaderManager::SetArray(): error: ", "shader #%d: %d parameters and %d defines; both dropped",
                      i, static_cast<int>(shader.parameterCount), static_cast<int>(shader.defineCount));
            shader.parameterCount = 0;
            shader.defineCount = 0;
        }
    }
    return 0;
}

int TDxShaderManager::SetVariantRecords(TDxShaderProgramData* records, int count)
{
    if (!variantArray)
        return 1;
    return variantArray->SetArray(TDxShaderProgramData::TypeId, records, count);
}

TClusterManager* TDxShaderManager::GetVariantArray() const { return variantArray; }

void TDxShaderManager::OnClusterLoad()
{
    // A shader still holding its slices (a load that left the shader array
    // alone) keeps the tables as they are.
    for (int i = 0; i < shaders.Count(); ++i)
        if (shaders[i].GetProgramCount() > 0 || shaders[i].GetEffectCount() > 0)
            return;
    // Reached only when no shader holds a slice. Resetting the counters earlier would let
    // TakeHandles and TakeEffects give out entries that a loaded shader still uses.
    ClearTables();
}

void TDxShaderManager::BeginManager()
{
    // The device made before the managers began is the one effects use.
    if (g_Dx.device && !device)
        SetDevice(g_Dx.device, DxEffectStateFilter());
    if (g_DeviceManager)
        g_DeviceManager->AddMethod(this);
    if (g_Cluster)
        g_Cluster->AddMethods(this);
    // The set is rebuilt from nothing on each start. New entries have no global parameter, so
    // UpdateGlobalParameters passes over them until _PrepareGlobalParameters binds them.
    pluginCount = 0;
    if (!g_PluginRegistry)
        return;
    const TName interfaceName("TShaderParameterPlugin");
    // The first call passes no room and only asks for the number, so that the limit is checked
    // before the fixed array below is filled.
    const int count = g_PluginRegistry->GetPlugins(interfaceName, nullptr, 0);
    if (count > MaxPlugins)
        ABORT("TDxShaderManager::BeginManager", "count too big");
    TPlugin* plugins[MaxPlugins];
    g_PluginRegistry->GetPlugins(interfaceName, plugins, MaxPlugins);
    // Two plug-ins of one name share an entry, and the later one replaces the earlier.
    for (int i = 0; i < count; ++i)
        EnterPlugin(plugins[i]->GetName())->plugin = static_cast<TShaderParameterPlugin*>(plugins[i]);
}

void TDxShaderManager::EndManager()
{
    if (g_DeviceManager)
        g_DeviceManager->RemoveMethod(this);
    // Effects are the device's objects: loaded shaders let go of them now,
    // before the device goes.
    for (int i = 0; i < shaders.Count(); ++i)
    {
        // Release is only for shaders that are not already unloaded, while the unload after it
        // runs for each shader.
        if (shaders[i].state != TResource::StateUnloaded)
            shaders[i].Release();
        shaders[i].OnResourceUnload();
    }
    pluginCount = 0;
    ReleaseGlobalEffect();
    // The device and the filter go when the managers finalise; this manager
    // outlives them, and the program's next start must take its own device.
    SetDevice(nullptr, nullptr);
}

// Sum of both blocks: the effect's bytes, the 4-byte count and the records. It does not depend on
// writeBlocks, unlike GetBlock.
int TDxShaderManager::GetDataSize()
{
    return static_cast<int>(globalEffectData.size() + 4 + globals.size() * sizeof(TDxGlobalParameter));
}

// The pointer given back is into a member of this manager, not a copy. For block 0 it holds until
// the next request for that block, which refills tableBlock.
int TDxShaderManager::GetBlock(int index, const void** data, int32_t* size)
{
    if (!writeBlocks || index < 0 || index > 1)
        return 1;
    if (index == 1)
    {
        *data = globalEffectData.data();
        *size = static_cast<int32_t>(globalEffectData.size());
        return 0;
    }
    // The count, then each record with its name and flags; the parameter
    // object's other words are the running program's and are written as 0.
    const int32_t count = static_cast<int32_t>(globals.size());
    tableBlock.assign(4 + globals.size() * sizeof(TDxGlobalParameter), 0);
    std::memcpy(tableBlock.data(), &count, 4);
    for (size_t i = 0; i < globals.size(); ++i)
    {
        uint8_t* record = tableBlock.data() + 4 + i * sizeof(TDxGlobalParameter);
        const uint32_t key = globals[i].key.Value();
        const uint32_t flags = globals[i].parameter.flags;
        // Records start 4 bytes into the block, so fields are copied bytewise instead of through a
        // typed pointer that might be misaligned.
        std::memcpy(record + offsetof(TDxGlobalParameter, key), &key, 4);
        std::memcpy(record + offsetof(TDxGlobalParameter, parameter) + offsetof(TDxShaderParameter, flags), &flags,
                    4);
    }
    *data = tableBlock.data();
    *size = static_cast<int32_t>(tableBlock.size());
    return 0;
}

// Block 0 should be set before block 1: with a device present, block 1 builds the effect at once
// and binds only the parameters already in the table.
int TDxShaderManager::SetBlock(int index, const void* data, int32_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (size < 0 || (size > 0 && !bytes))
        return 1;
    if (index == 1)
    {
        SetGlobalEffect(bytes, static_cast<uint32_t>(size));
        return 0;
    }
    if (index != 0)
        return 1;
    // The count, then the records; only each record's name and flags are
    // read, its parameter object is made here.
    int32_t count = 0;
    // The tests depend on their order: the count is read only once 4 bytes are known to exist, and
    // is compared only once it is not negative. Dividing the remaining bytes avoids an overflowing
    // product. With room for two records and one byte over, the division gives 2, so a count of 2
    // passes and 3 is refused.
    if (size < 4 || (std::memcpy(&count, bytes, 4), count < 0) ||
        static_cast<size_t>(count) > (static_cast<size_t>(size) - 4) / sizeof(TDxGlobalParameter))
    {
        LOG_ERROR("TDxShaderManager::SetBlock(): error: ", "the global parameter table of %d bytes is damaged",
                  static_cast<int>(size));
        globals.clear();
        return 1;
    }
    std::vector<TDxGlobalParameter> records(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        const uint8_t* record = bytes + 4 + static_cast<size_t>(i) * sizeof(TDxGlobalParameter);
        uint32_t key = 0;
        uint32_t flags = 0;
        std::memcpy(&key, record + offsetof(TDxGlobalParameter, key), 4);
        std::memcpy(&flags, record + offsetof(TDxGlobalParameter, parameter) + offsetof(TDxShaderParameter, flags), 4);
        records[i].key = TName(key);
        records[i].parameter.flags = flags;
    }
    SetGlobalParameters(records.data(), count);
    return 0;
}

void TDxShaderManager::OnDeviceCreated()
{
    // The program's device and filter, unless a caller gave its own.
    if (g_Dx.device && device != g_Dx.device)
        SetDevice(g_Dx.device, DxEffectStateFilter());
    // The compiled bytes were kept by SetGlobalEffect, so a new device can have the effect rebuilt
    // without reading the image again.
    if (!globalEffectData.empty())
        _PrepareGlobalParameters(globalEffectData.data(), static_cast<uint32_t>(globalEffectData.size()));
}

void TDxShaderManager::OnDeviceDestroyed()
{
    ReleaseGlobalEffect();
    ClearTables();
}

void TDxShaderManager::OnDeviceRestore()
{
    if (globalEffect)
        globalEffect->OnResetDevice();
}

TShader* TDxShaderManager::GetShader(int index)
{
    return index >= 0 && index < GetShaderCount() ? &shaders[index] : nullptr;
}

// Names stay unique, as an existing shader is returned instead of a second one. The pointer is
// into the shader array, and a later call that grows the array can move it.
TShader* TDxShaderManager::CreateShader(TName shaderName)
{
    TManagerManager::CheckUnlocked("TDxShaderManager::CreateShader");
    if (TShader* found = FindShader(shaderName))
        return found;
    // Shaders made at run time start with room for several, so that the
    // first few do not move each other.
    if (shaders.Count() >= shaders.Capacity() && shaders.Count() < InitialCapacity)
        shaders._Resize(InitialCapacity);
    shaders.Add(TDxShader());
    TDxShader& shader = shaders[shaders.Count() - 1];
    shader.name = shaderName;
    return &shader;
}

TShader* TDxShaderManager::FindShader(TName shaderName)
{
    for (int i = 0; i < shaders.Count(); ++i)
        if (shaders[i].name == shaderName)
            return &shaders[i];
    return nullptr;
}

TShaderParameter* TDxShaderManager::GetGlobalParameter(int index)
{
    return index >= 0 && index < GetGlobalParameterCount() ? &globals[index].parameter : nullptr;
}

// The binary search relies on the order that SetGlobalParameters establishes.
TShaderParameter* TDxShaderManager::FindGlobalParameter(TName parameterName)
{
    auto found = std::lower_bound(globals.begin(), globals.end(), parameterName,
                                  [](const TDxGlobalParameter& entry, TName key) { return entry.key < key; });
    return found != globals.end() && found->key == parameterName ? &found->parameter : nullptr;
}

void TDxShaderManager::UpdateGlobalParameters()
{
    for (int i = 0; i < pluginCount; ++i)
    {
        const TPluginEntry& entry = aPlugin[i];
        if (!entry.plugin || !entry.global)
            continue;
        // An empty context record: every field zero.
        uint8_t context[256] = {};
        // The context is made anew for each plug-in, so nothing one of them writes there reaches
        // the next.
        entry.plugin->SetParameter(nullptr, nullptr, entry.global, nullptr, context);
    }
}

// Variants are dropped last, after the unload has given back the programs held for them.
void TDxShaderManager::ReloadShaders()
{
    for (int i = 0; i < shaders.Count(); ++i)
    {
        TDxShader& shader = shaders[i];
        shader.Release();
        shader.OnResourceUnload();
        shader.SetVariants(nullptr, 0);
    }
}

void TDxShaderManager::DropUnloadedTextures()
{
    // Slots 12 and 13 are kept.
    for (int i = 0; i < shaders.Count(); ++i)
        for (int slot = 0; slot < 12; ++slot)
            if (shaders[i].aTexture[slot] && shaders[i].aTexture[slot]->state != TResource::StateLoaded)
                shaders[i].SetTexture(slot, nullptr);
}

// Only stores the pointers and takes no reference. A global effect already built keeps its old
// device and filter until it is prepared again.
void TDxShaderManager::SetDevice(IDirect3DDevice9* newDevice, TDxEffectStateFilter* newFilter)
{
    device = newDevice;
    filter = newFilter;
}

// Replaces the whole table, so pointers to earlier entries end here and the new ones have no
// handles until the effect is prepared. The stable sort keeps records of equal name in their given
// order, and a lookup finds the first of them.
void TDxShaderManager::SetGlobalParameters(const TDxGlobalParameter* records, int count)
{
    globals.assign(records, records + count);
    std::stable_sort(globals.begin(), globals.end(),
                     [](const TDxGlobalParameter& a, const TDxGlobalParameter& b) { return a.key < b.key; });
}

void TDxShaderManager::SetGlobalEffect(const void* data, uint32_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    globalEffectData.assign(bytes, bytes + size);
    // Without a device yet, the device's creation builds it.
    if (size != 0 && device)
        _PrepareGlobalParameters(globalEffectData.data(), size);
}

// Both pointers are nulled, so calling this again, or with nothing built, does nothing.
void TDxShaderManager::ReleaseGlobalEffect()
{
    if (globalEffect)
        globalEffect->Release();
    globalEffect = nullptr;
    if (effectPool)
        effectPool->Release();
    effectPool = nullptr;
}

// Returns 0 once the effect is built and bound, 1 when D3DX refuses the data. It needs a device,
// and plug-ins have to be entered beforehand, or their parameters are logged as missing a plug-in.
// The old effect and pool go first because the pointers are about to be overwritten.
int TDxShaderManager::_PrepareGlobalParameters(const void* data, uint32_t size)
{
    ReleaseGlobalEffect();
    D3DXCreateEffectPool(&effectPool);
    ID3DXBuffer* error = nullptr;
    const HRESULT hr = D3DXCreateEffectEx(device, data, size, nullptr, nullptr, nullptr, D3DXFX_NOT_CLONEABLE,
                                          effectPool, &globalEffect, &error);
    if (FAILED(hr))
    {
        const char* call = "D3DXCreateEffectEx( iDevice, data, size, 0, 0, 0, D3DXFX_NOT_CLONEABLE, "
                           "pGlobalEffectPool, &pGlobalEffect, &pError ) error: ";
        // D3DX can fail without supplying a message buffer, so the text is read only when there is
        // one.
        if (error)
            LOG_ERROR("TDxShaderManager::_PrepareGlobalParameters(): error: ", "%s0x%08x info: %s", call,
                      static_cast<unsigned>(hr), static_cast<const char*>(error->GetBufferPointer()));
        else
            LOG_ERROR("TDxShaderManager::_PrepareGlobalParameters(): error: ", "%s0x%08x (no info)", call,
                      static_cast<unsigned>(hr));
        if (error)
            error->Release();
        return 1;
    }
    if (filter)
        globalEffect->SetStateManager(filter);
    for (TDxGlobalParameter& global : globals)
    {
        global.parameter.name = global.key;
        // The handle is null if the effect has no parameter of that name; the setters of
        // TDxShaderParameter then do nothing.
        global.parameter.handle = globalEffect->GetParameterByName(nullptr, global.key.asChar());
        global.parameter.effect = globalEffect;
        // Tests one bit: flags of 3 contain 2 and go on to the plug-in lookup, flags of 1 do not.
        if (!(global.parameter.flags & TDxShaderParameter::FlagPlugin))
            continue;
        TPluginEntry* entry = FindPlugin(global.key);
        if (!entry || !entry->plugin)
            LOG_ERROR("TDxShaderManager::_PrepareGlobalParameters(): error: ",
                      "unable to find shader parameter plugin '%s'", global.key.asChar());
        else
            entry->global = &global.parameter;
    }
    return 0;
}

// Only the counters go back to zero. The old entries stay in memory and are overwritten as new
// slices are taken.
void TDxShaderManager::ClearTables()
{
    handleCount = 0;
    effectCount = 0;
}

TDxShaderManager::TPluginEntry* TDxShaderManager::FindPlugin(TName pluginName)
{
    TPluginEntry* end = aPlugin + pluginCount;
    TPluginEntry* found =
        std::lower_bound(aPlugin, end, pluginName, [](const TPluginEntry& e, TName key) { return e.name < key; });
    return found != end && found->name == pluginName ? found : nullptr;
}

// Keeps aPlugin sorted for FindPlugin. With a and c entered, adding b finds position 1, shifts c
// from 1 to 2 and writes b at 1. The limit check guarantees the spare place at the end. A later
// insertion can shift entries, so the returned pointer is for immediate use.
TDxShaderManager::TPluginEntry* TDxShaderManager::EnterPlugin(TName pluginName)
{
    if (TPluginEntry* found = FindPlugin(pluginName))
        return found;
    if (pluginCount == MaxPlugins)
        ABORT("TDxShaderManager::EnterPlugin", "count too big");
    TPluginEntry* end = aPlugin + pluginCount;
    TPluginEntry* at =
        std::lower_bound(aPlugin, end, pluginName, [](const TPluginEntry& e, TName key) { return e.name < key; });
    std::move_backward(at, end, end + 1);
    *at = {pluginName, nullptr, nullptr};
    ++pluginCount;
    return at;
}

// First fit over the used flags. For flags 1 0 0 1 0 0 0 and a count of 3, the run from 1 reaches
// only length 2, the used record 3 moves the start to 4, and at 6 the length 6 - 4 + 1 = 3 fits,
// so record 4 is returned. A count of zero or less aborts, as does a pool with enough free records
// but no run long enough.
TDxShaderProgram* TDxShaderManager::TakePrograms(int count)
{
    // The first free run long enough.
    int runStart = 0;
    for (int i = 0; count > 0 && count <= freeProgramCount && i < MaxPrograms; ++i)
    {
        if (programUsed[i])
        {
            runStart = i + 1;
            continue;
        }
        if (i - runStart + 1 < count)
            continue;
        for (int k = runStart; k <= i; ++k)
        {
            programUsed[k] = 1;
            programPool[k] = TDxShaderProgram{};
        }
        freeProgramCount -= count;
        return &programPool[runStart];
    }
    ABORT("TDxShaderManager::TakePrograms", "count too big");
}

// The count must be the one given to TakePrograms, since runs carry no length of their own.
// Records are not cleared here; the next take resets them.
void TDxShaderManager::ReturnPrograms(TDxShaderProgram* run, int count)
{
    const int first = static_cast<int>(run - programPool.get());
    assert(first >= 0 && first + count <= MaxPrograms);
    for (int k = first; k < first + count; ++k)
        programUsed[k] = 0;
    freeProgramCount += count;
}

TDxShaderParameter* TDxShaderManager::TakeBinding(D3DXHANDLE handle, ID3DXEffect* effect)
{
    if (freeBindings.empty())
        ABORT("TDxShaderManager::TakeBinding", "count too big");
    TDxShaderParameter* binding = freeBindings.back();
    freeBindings.pop_back();
    // A recycled binding still carries its last user's values, so all four fields are written. The
    // effect pointer is stored without adding a reference.
    binding->name = TName();
    binding->flags = 0;
    binding->handle = handle;
    binding->effect = effect;
    return binding;
}

// Each binding may come back only once per take; a second return would list it twice and give it
// to two users.
void TDxShaderManager::ReturnBinding(TDxShaderParameter* binding) { freeBindings.push_back(binding); }

TDxEffectHandle* TDxShaderManager::TakeHandles(int count)
{
    // Compared against the remaining room, so that the sum cannot overflow. With 41,990 handles
    // taken, a request for 10 fits and one for 11 aborts.
    if (count > MaxHandles - handleCount)
        ABORT("TDxShaderManager::TakeHandles", "count too big");
    TDxEffectHandle* slice = &handleTable[handleCount];
    handleCount += count;
    return slice;
}

// Works like TakeHandles: the slice comes unfilled and cannot be returned singly, only with the
// whole table in ClearTables.
ID3DXEffect** TDxShaderManager::TakeEffects(int count)
{
    if (count > MaxEffects - effectCount)
        ABORT("TDxShaderManager::TakeEffects", "count too big");
    ID3DXEffect** slice = &effectTable[effectCount];
    effectCount += count;
    return slice;
}
