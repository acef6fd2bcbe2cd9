// The array managers of the control classes, registered at start-up in the
// order the UX manager walks them.
#include "ux/ControlManagers.h"

#include "ux/TButton.h"
#include "ux/TCheckBox.h"
#include "ux/TComboBox.h"
#include "ux/TForm.h"
#include "ux/TGridView.h"
#include "ux/TLabel.h"
#include "ux/TLayer.h"
#include "ux/TPictureBox.h"
#include "ux/TSelector.h"
#include "ux/TSlider.h"
#include "ux/TTextBox.h"
#include "ux/TTrackBar.h"
#include "ux/TVScroller.h"

namespace UX {

namespace {

// Each class gets its own static manager, made on the first call for that class; the name given in
// a later call would be ignored.
template <class T>
TControlManagerTemplate<T>& Register(const char* name)
{
    static TControlManagerTemplate<T> manager(name, &T::Description());
    return manager;
}

} // namespace

TControlManagers& ControlManagers()
{
    // A braced list is evaluated from left to right, so the order written here is the order in
    // which managers not yet made are constructed. Moving an entry changes the order of
    // registration.
    static TControlManagers managers{
        Register<TGridView>("TGridView"),     Register<TCheckBox>("TCheckBox"), Register<TComboBox>("TComboBox"),
        Register<TForm>("TForm"),             Register<TLabel>("TLabel"),       Register<TPictureBox>("TPictureBox"),
        Register<TSelector>("TSelector"),     Register<TSlider>("TSlider"),     Register<TTextBox>("TTextBox"),
        Register<TTrackBar>("TTrackBar"),     Register<TVScroller>("TVScroller"), Register<TLayer>("TLayer"),
        Register<TButton>("TButton"),
    };
    // The layer manager is reachable through this pointer only after the first call; later calls
    // store the same address again.
    g_UXLayerManager = &managers.layers;
    return managers;
}

namespace {

// Makes the managers at start-up without waiting for a first caller.
[[maybe_unused]] const TControlManagers& s_ControlManagers = ControlManagers();

} // namespace

} // namespace UX
