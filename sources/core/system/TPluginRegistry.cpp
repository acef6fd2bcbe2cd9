/*
 * Keeps plug-in data objects in two nested sorted sets, interface first and plug-in second, and
 * turns them into plug-in objects only on look-up. Register creates missing levels on its way
 * down, while Find and GetPlugins leave the sets unchanged and link each plug-in they return to
 * its data object.
 */
#include "core/system/TPluginRegistry.h"

#include "core/system/Abort.h"

TPluginRegistry* g_PluginRegistry = nullptr;

TPluginInterface::TSlot* TPluginInterface::GetSlot(TName pluginName)
{
    int index = plugins.Search(pluginName);
    added = index < 0;
    if (index < 0)
    {
        // Search gives -1 for the end, otherwise -10 minus the position: -12 inserts at 2.
        index = index == -1 ? plugins.Count() : -10 - index;
        plugins.InsertAt(TSlot{pluginName, nullptr}, index);
    }
    return &plugins[index];
}

TPluginData* TPluginInterface::Find(TName pluginName) const
{
    const int index = plugins.Find(pluginName);
    return index >= 0 ? plugins[index].value : nullptr;
}

TPluginRegistry::TPluginRegistry()
{
    for (TPluginData* data = TPluginData::First(); data; data = data->Next())
        Register(data);
}

// The returned pointer leads into the sorted set, where a later insertion can shift entries, so
// use it before adding another interface.
TPluginInterface* TPluginRegistry::GetInterface(TName interfaceName)
{
    int index = interfaces.Search(interfaceName);
    added = index < 0;
    if (index < 0)
    {
        index = index == -1 ? interfaces.Count() : -10 - index;
        TPluginInterface entry;
        entry.key = interfaceName;
        interfaces.InsertAt(entry, index);
    }
    return &interfaces[index];
}

const TPluginInterface* TPluginRegistry::FindInterface(TName interfaceName) const
{
    const int index = interfaces.Find(interfaceName);
    return index >= 0 ? &interfaces[index] : nullptr;
}

// Stores only the pointer, because TPluginData's constructor calls this while GetPlugin is still
// pure virtual and the plug-in object does not exist yet.
int TPluginRegistry::Register(TPluginData* data)
{
    GetInterface(data->GetInterfaceName())->GetSlot(data->GetName())->value = data;
    return 0;
}

TPlugin* TPluginRegistry::Find(TName interfaceName, TName pluginName)
{
    const TPluginInterface* entry = FindInterface(interfaceName);
    TPluginData* data = entry ? entry->Find(pluginName) : nullptr;
    if (!data)
        return nullptr;
    TPlugin* plugin = data->GetPlugin();
    // Without this link the plug-in's GetName would return the invalid name.
    plugin->__SetData(data);
    return plugin;
}

TPlugin* TPluginRegistry::Get(TName interfaceName, TName pluginName)
{
    TPlugin* plugin = Find(interfaceName, pluginName);
    if (!plugin)
        ABORT("plugin", "plugin '%s'::'%s' not found", pluginName.asChar(), interfaceName.asChar());
    return plugin;
}

int TPluginRegistry::GetPlugins(TName interfaceName, TPlugin** plugins, int capacity)
{
    const TPluginInterface* entry = FindInterface(interfaceName);
    if (!entry)
        return 0;
    const int count = entry->plugins.Count();
    if (capacity == 0)
        return count;
    // Nothing is written when the array is too small: 3 plug-ins with capacity 2 give 0, not a
    // partial list.
    if (capacity < count)
        return 0;
    for (int i = 0; i < count; ++i)
    {
        TPluginData* data = entry->plugins[i].value;
        plugins[i] = data->GetPlugin();
        plugins[i]->__SetData(data);
    }
    return count;
}
