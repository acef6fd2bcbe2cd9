#pragma once
// Plug-ins: implementations of an interface chosen by name at run time (input
// drivers, shader-parameter plug-ins). A plug-in object derives from its
// interface, which derives from TPlugin; a static data object (TPluginData)
// holds the plug-in object and knows its name and its interface's name, and
// registers it in the plug-in registry.
//
// Declare a plug-in in its source file, at namespace scope:
//
//     class TLightSettings : public TShaderParameterPlugin { ... };
//     QUELLARY_PLUGIN(TLightSettings, TShaderParameterPlugin);
//
// which makes the static object of class TPluginTLightSettingsTShaderParameterPlugin
// registered under ("TShaderParameterPlugin", "TLightSettings"). Users find it with
// g_PluginRegistry->Find or Get (see TPluginRegistry.h).
//
// Data objects link themselves into a list when they are constructed, so
// they register at any point of static initialisation: the registry takes
// the list when it is created, and later data objects register at once.

#include "core/system/TName.h"

class TPluginData;

class TPlugin
{
public:
    virtual ~TPlugin() = default;

    // The data object's name, or "<invalid plugin>" before any look-up.
    TName GetName() const;
    TPluginData* GetData() const { return data; }
    // Set by every look-up.
    void __SetData(TPluginData* pluginData) { data = pluginData; }

private:
    TPluginData* data = nullptr;
};

class TPluginData
{
public:
    // Both texts are literals that outlive the object.
    TPluginData(const char* name, const char* interfaceName);
    virtual ~TPluginData() = default;
    TPluginData(const TPluginData&) = delete;
    TPluginData& operator=(const TPluginData&) = delete;

    virtual TName GetName() { return TName(name); }
    virtual TName GetInterfaceName() { return TName(interfaceName); }
    // The plug-in object this data object holds.
    virtual TPlugin* GetPlugin() = 0;

    // Every data object constructed so far, in construction order.
    static TPluginData* First() { return first; }
    TPluginData* Next() const { return next; }

private:
    const char* name;
    const char* interfaceName;
    TPluginData* next = nullptr;
    static inline constinit TPluginData* first = nullptr;
    static inline constinit TPluginData* last = nullptr;
};

// The data object of one plug-in: class TPlugin<Implementation><Interface>,
// holding an Implementation object named "Implementation" under the
// interface name "Interface".
#define QUELLARY_PLUGIN(Implementation, Interface)                                        \
    class TPlugin##Implementation##Interface final : public TPluginData                  \
    {                                                                                    \
    public:                                                                              \
        TPlugin##Implementation##Interface() : TPluginData(#Implementation, #Interface) {} \
        TPlugin* GetPlugin() override { return &plugin; }                                \
                                                                                         \
    private:                                                                             \
        Implementation plugin;                                                           \
    };                                                                                   \
    static TPlugin##Implementation##Interface s_Plugin##Implementation##Interface
