#pragma once
// The plug-in of one item class: registered under ("TUIItem", class name),
// it answers every look-up with a new item of its class on the tracked heap,
// which the caller owns. Declare it in the class's source file:
//
//     QUELLARY_UI_ITEM(TUIButton);
//
// Enumerating the interface's plug-ins (TPluginRegistry::GetPlugins) would
// make an item per class; nothing does.

#include "core/system/TPlugin.h"
#include "core/system/TrackedMemory.h"

#define QUELLARY_UI_ITEM(Class)                                                  \
    class TPlugin##Class##TUIItem final : public TPluginData                     \
    {                                                                            \
    public:                                                                      \
        TPlugin##Class##TUIItem() : TPluginData(#Class, "TUIItem") {}            \
        TPlugin* GetPlugin() override { return TrackedNew<Class>(); }            \
    };                                                                           \
    static TPlugin##Class##TUIItem s_Plugin##Class##TUIItem
