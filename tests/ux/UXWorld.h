/*
 * Swaps the program's UX globals for objects a test owns, and swaps them back. Install saves the
 * old pointers, creates the managers, hands them the layer and control arrays and fits the layers
 * to the device; Remove undoes this and needs an Install before it. Between the two, Form and
 * Child link plain controls into a tree and lay them out. TEventJournal is independent of the
 * world: it hooks a control's events and turns their firings into lines of text that a test can
 * compare in order.
 */
#pragma once
// A UX world of the test's own over the current cluster registry: a fresh UX
// manager installed as the program's, a layer manager with two layers, a
// control manager with a few plain controls, and a device of 1920 x 1200
// pixels, each put back by Remove. Controls are built in code; the test
// wires them into forms, children and layers.
#include "core/cluster/TClassDescription.h"
#include "core/system/TrackedMemory.h"
#include "engine/input/TInputManager.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/system/nodes/TNodeObject.h"
#include "engine/system/resources/TResourceManager.h"
#include "ux/forms/TControl.h"
#include "ux/manager/TControlManager.h"
#include "ux/forms/TLayer.h"
#include "ux/manager/TUXManager.h"

#include <memory>
#include <string>
#include <vector>

class TUXTestDevice : public TDeviceManager
{
public:
    int GetWidth() override { return width; }
    int GetHeight() override { return height; }
    int width = 1920;
    int height = 1200;
};

// A game sound as the UX framework sees one: a node object that starts when
// it is enabled.
class TUXTestSound : public TNodeObject
{
public:
    void OnEnable(int flag) override { starts += flag ? 1 : 0; }
    int starts = 0;
};

// Plain controls of a class of the test's own.
inline TClassDescription& UXTestControlDescription()
{
    // A function static, so that every call returns one and the same description. Its id, 900, is
    // also the one Install passes to SetArray and Handle puts into handles; the three must agree.
    static TClassDescription description =
        TClassDescription::Init("UXTest::TControl", 900, sizeof(UX::TControl), nullptr, 0);
    return description;
}

class TUXWorld
{
public:
    static constexpr int ControlCount = 12;

    void Install()
    {
        previousUX = g_UXManager;
        previousLayers = g_UXLayerManager;
        previousDevice = g_DeviceManager;
        previousResources = g_ResourceManager;
        // Code under test finds no resource manager, whatever an earlier fixture had installed.
        g_ResourceManager = nullptr;
        g_DeviceManager = &device;
        ux = TrackedNew<TUXManager>();
        g_UXManager = ux;
        layerManager = std::make_unique<TControlManagerTemplate<UX::TLayer>>("TLayer", &UX::TLayer::Description());
        g_UXLayerManager = layerManager.get();
        controlManager =
            std::make_unique<TControlManagerTemplate<UX::TControl>>("TTestControl", &UXTestControlDescription());
        // Sized once, before the managers get the data pointers. A later resize could move the
        // elements and leave those pointers, and references from C and Layer, dangling.
        layers.resize(2);
        controls.resize(ControlCount);
        layerManager->SetArray(UX::TLayer::TypeId, layers.data(), 2);
        controlManager->SetArray(900, controls.data(), ControlCount);
        // Comes last, because it needs the layers in place and g_DeviceManager already set to the
        // 1920 x 1200 device.
        FitLayers();
    }

    // The layers take the device's size.
    void FitLayers()
    {
        // A test that changes device.width or device.height calls this again, since the layers
        // were fitted to the size at Install.
        for (UX::TLayer& layer : layers)
        {
            layer.FitToScreen();
            layer.Layout(0);
        }
    }

    void Remove()
    {
        // Callbacks are released first, while the controls and managers still exist.
        for (UX::TLayer& layer : layers)
            layer.ReleaseEvents();
        for (UX::TControl& control : controls)
            control.ReleaseEvents();
        // With a level other than NoLevel the input manager still knows ux, both as listener and
        // as focus object. It is taken out of both before the delete below, or a later input
        // update could reach a deleted object.
        if (g_InputManager && ux->GetLevel() != TInputFocus::NoLevel)
        {
            g_InputManager->RemoveListener(ux);
            g_InputManager->RegisterInputFocus(ux, TInputFocus::NoLevel);
        }
        controlManager.reset();
        layerManager.reset();
        g_UXLayerManager = previousLayers;
        TrackedDelete(ux);
        g_UXManager = previousUX;
        g_DeviceManager = previousDevice;
        g_ResourceManager = previousResources;
    }

    // Not range-checked: index runs from 0 to ControlCount - 1, that is 11.
    UX::TControl& C(int index) { return controls[index]; }
    UX::TLayer& Layer(int index) { return layers[index]; }

    // Control index made a form on a layer, with the rectangle given.
    UX::TControl& Form(int index, int layer, float x, float y, float w, float h)
    {
        UX::TControl& form = C(index);
        form.Type = TName("TForm");
        Layer(layer).AddForm(&form);
        form.SetRect(x, y, w, h);
        form.Layout(1);
        return form;
    }

    // Control index made a child of the parent, laid out with the rectangle.
    UX::TControl& Child(int index, UX::TControl& parent, float x, float y, float w, float h)
    {
        UX::TControl& child = C(index);
        parent.AddChild(&child);
        child.SetRect(x, y, w, h);
        child.Layout(1);
        return child;
    }

    TClusterHandle Handle(int index) const { return TClusterHandle::Make(900, static_cast<uint32_t>(index)); }

    TUXManager* ux = nullptr;
    TUXTestDevice device;
    std::unique_ptr<TControlManagerTemplate<UX::TLayer>> layerManager;
    std::unique_ptr<TControlManagerTemplate<UX::TControl>> controlManager;
    std::vector<UX::TLayer> layers;
    std::vector<UX::TControl> controls;

private:
    TUXManager* previousUX = nullptr;
    TControlManagerTemplate<UX::TLayer>* previousLayers = nullptr;
    TDeviceManager* previousDevice = nullptr;
    TResourceManager* previousResources = nullptr;
};

// Names of the events a control fired, in order, as "control:event".
class TEventJournal
{
public:
    // The control's events keep the journal's address and the journal keeps the control's, so
    // neither may move or die while events can still fire.
    void Watch(UX::TControl& control, const std::string& name)
    {
        names.push_back({&control, name});
        control.OnClick.Assign(this, &TEventJournal::Click);
        control.OnMouseDown.Assign(this, &TEventJournal::MouseDown);
        control.OnMouseUp.Assign(this, &TEventJournal::MouseUp);
        control.OnFocus.Assign(this, &TEventJournal::Focus);
        control.OnLostFocus.Assign(this, &TEventJournal::LostFocus);
        control.OnShow.Assign(this, &TEventJournal::Show);
        control.OnHide.Assign(this, &TEventJournal::Hide);
        control.OnMouseEnter.Assign(this, &TEventJournal::Enter);
        control.OnMouseLeave.Assign(this, &TEventJournal::Leave);
        control.OnVisibilityChanged.Assign(this, &TEventJournal::Visibility);
        control.OnEnabledChanged.Assign(this, &TEventJournal::Enabled);
        control.OnMessage.Assign(this, &TEventJournal::Message);
        control.OnUpdate.Assign(this, &TEventJournal::Update);
    }

    void Click(UX::TControl* sender, void*) { Note(sender, "OnClick"); }
    void MouseDown(UX::TControl* sender, void*) { Note(sender, "OnMouseDown"); }
    void MouseUp(UX::TControl* sender, void*) { Note(sender, "OnMouseUp"); }
    void Focus(UX::TControl* sender, void*) { Note(sender, "OnFocus"); }
    void LostFocus(UX::TControl* sender, void*) { Note(sender, "OnLostFocus"); }
    void Show(UX::TControl* sender, void*) { Note(sender, "OnShow"); }
    void Hide(UX::TControl* sender, void*) { Note(sender, "OnHide"); }
    void Enter(UX::TControl* sender, void*) { Note(sender, "OnMouseEnter"); }
    void Leave(UX::TControl* sender, void*) { Note(sender, "OnMouseLeave"); }
    void Visibility(UX::TControl* sender, void*) { Note(sender, "OnVisibilityChanged"); }
    void Enabled(UX::TControl* sender, void*) { Note(sender, "OnEnabledChanged"); }
    // The argument is dereferenced here, so OnMessage must be fired with a name. A message "Close"
    // from a control watched as "ok" is noted as "ok:OnMessage Close".
    void Message(UX::TControl* sender, TName* message) { Note(sender, std::string("OnMessage ") + message->asChar()); }
    void Update(UX::TControl* sender, void*)
    {
        // Off unless a test asks for it, which keeps update entries out of the sequences it
        // compares.
        if (withUpdates)
            Note(sender, "OnUpdate");
    }

    void Note(UX::TControl* sender, const std::string& event)
    {
        std::string name = "?";
        for (const auto& [control, text] : names)
        {
            // There is no break, so the last match wins: a control watched as "a" and then as "b"
            // is noted as "b:OnClick". An unwatched sender keeps "?".
            if (control == sender)
                name = text;
        }
        entries.push_back(name + ":" + event);
    }

    std::vector<std::pair<UX::TControl*, std::string>> names;
    std::vector<std::string> entries;
    bool withUpdates = false;
};
