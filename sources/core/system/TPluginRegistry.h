#pragma once
// TPluginRegistry: the plug-ins of every interface, by interface name and
// plug-in name. Registration happens during static initialisation (see
// TPlugin.h); afterwards the registry is only read:
//
//     TPlugin* driver = g_PluginRegistry->Find(TName("TInputDriver"), TName("RawInput"));   // null when absent
//     TPlugin* plugin = g_PluginRegistry->Get(interfaceName, pluginName);                   // fatal when absent
//     int count = g_PluginRegistry->GetPlugins(interfaceName, plugins, capacity);
//
// Both levels are sorted by name value; a later registration under the same
// two names replaces the earlier one. 64 interfaces of 128 plug-ins each fit;
// one more is fatal ("count too big").

#include "core/system/TName.h"
#include "core/system/TPlugin.h"
#include "core/system/templates/SSet.h"
#include "core/system/templates/TMapKey.h"

#include <cstdint>

struct TPluginInterface
{
    static constexpr int MaxPlugins = 128;
    using TSlot = TMapKey<TName, TPluginData*>;

    // Finds or adds the slot of a plug-in name; a new slot is empty.
    TSlot* GetSlot(TName pluginName);
    TPluginData* Find(TName pluginName) const;

    // The interface's name; the registry's set is ordered by it.
    TName key;
    // 1 when the last GetSlot had to add.
    int32_t added = 0;
    SSet<TSlot, MaxPlugins, TName, 0> plugins;
};

class TPluginRegistry
{
public:
    static constexpr int MaxInterfaces = 64;

    // Takes every data object constructed so far.
    TPluginRegistry();

    // Enters the data object under its interface and plug-in names; 0.
    int Register(TPluginData* data);
    // The plug-in, or null when the interface or the plug-in is unknown.
    TPlugin* Find(TName interfaceName, TName pluginName);
    // The plug-in; fatal "plugin '%s'::'%s' not found" when unknown.
    TPlugin* Get(TName interfaceName, TName pluginName);
    // Capacity 0: the interface's plug-in count. Else the plug-ins in name
    // order and their count, or 0 when they do not fit.
    int GetPlugins(TName interfaceName, TPlugin** plugins, int capacity);

    // Finds or adds an interface; a new one has no plug-ins.
    TPluginInterface* GetInterface(TName interfaceName);
    const TPluginInterface* FindInterface(TName interfaceName) const;
    int GetInterfaceCount() const { return interfaces.Count(); }

private:
    // 1 when the last GetInterface had to add.
    int32_t added = 0;
    SSet<TPluginInterface, MaxInterfaces, TName, 0> interfaces;
};

// The plug-in registry; null before the core starts and after it ends.
extern TPluginRegistry* g_PluginRegistry;
