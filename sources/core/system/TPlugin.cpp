#include "core/system/TPlugin.h"

#include "core/system/TPluginRegistry.h"

namespace {

// The name of a plug-in that no look-up has reached yet.
const TName InvalidPluginName("<invalid plugin>");

} // namespace

TName TPlugin::GetName() const
{
    return data ? data->GetName() : InvalidPluginName;
}

TPluginData::TPluginData(const char* name, const char* interfaceName) : name(name), interfaceName(interfaceName)
{
    if (last)
        last->next = this;
    else
        first = this;
    last = this;
    if (g_PluginRegistry)
        g_PluginRegistry->Register(this);
}
