// The array managers of the control classes, registered at start-up in the
// order the UX manager walks them.
#include "ux/manager/ControlManagers.h"

#include "ux/controls/TButton.h"
#include "ux/controls/TCheckBox.h"
#include "ux/controls/TComboBox.h"
#include "ux/forms/TForm.h"
#include "ux/controls/TGridView.h"
#include "ux/controls/TLabel.h"
#include "ux/forms/TLayer.h"
#include "ux/controls/TPictureBox.h"
#include "ux/controls/TSelector.h"
#include "ux/controls/TSlider.h"
#include "ux/controls/TTextBox.h"
#include "ux/controls/TTrackBar.h"
#include "ux/controls/TVScroller.h"

namespace UX {

namespace {

// Each class gets its own function-local static, so the manager is constructed, and thereby
// registered, on the first call for that class and returned unchanged afterwards.
template <class T>
TControlManagerTemplate<T>& Register(const char* name)
{
    static TControlManagerTemplate<T> manager(name, &T::Description());
    return manager;
}

} // namespace

TControlManagers& ControlManagers()
{
    // A braced list is evaluated from left to right, so this order is the order of registration.
    // It must follow the fields of TControlManagers, as each reference has its own type.
    static TControlManagers managers{
        Register<TGridView>("TGridView"),     Register<TCheckBox>("TCheckBox"), Register<TComboBox>("TComboBox"),
        Register<TForm>("TForm"),             Register<TLabel>("TLabel"),       Register<TPictureBox>("TPictureBox"),
        Register<TSelector>("TSelector"),     Register<TSlider>("TSlider"),     Register<TTextBox>("TTextBox"),
        Register<TTrackBar>("TTrackBar"),     Register<TVScroller>("TVScroller"), Register<TLayer>("TLayer"),
        Register<TButton>("TButton"),
    };
    g_UXLayerManager = &managers.layers;
    return managers;
}

namespace {

// Binding this reference at namespace scope makes the managers during start-up, even if nothing
// else calls ControlManagers().
[[maybe_unused]] const TControlManagers& s_ControlManagers = ControlManagers();

} // namespace

} // namespace UX
