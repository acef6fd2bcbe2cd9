#pragma once
// TUIHelpWindow: the help window, a UX form the player opens during play
// (the HUD's help icon, "helptoggle"). Its list shows the game logic's help
// categories; the selected category's pages (up to four) show in four
// slots, each a panel with a picture and a text.
//
// The form and its controls come with the cluster: the instance record
// "TUIHelpWindow" names them in this order: 0 the form, 1 the close button,
// 2 and 3 unused, 4-7 the slots' panels, 8-11 their pictures, 12-15 their
// labels, 16-18 unused, 19 the category grid (a UX::TGridView whose row
// holds a label of the data field "lblHelpCategory").
//
// Rules:
// - Every show binds the grid to the game logic's current category array
//   and count (another level brings another array), fills its rows again
//   and selects the first category. Without categories the window opens
//   with its grid and slots untouched.
// - Hidden, the form leaves no control of its own with the focus, so that
//   the game takes the input again.
// - The program's window is one static object, registered with the UX
//   manager at start-up; its references and callbacks are bound again on
//   every cluster load.
// Main thread only.

#include "core/cluster/TLazyReference.h"
#include "ux/controls/TDataSet.h"
#include "ux/controls/TGridView.h"
#include "ux/forms/TInstance.h"

namespace UX {
class TControl;
}

class TUIHelpWindow : public UX::TInstance
{
public:
    static constexpr int ReferenceCount = 20;
    static constexpr int FormReference = 0;
    static constexpr int CloseReference = 1;
    static constexpr int PanelReference = 4;
    static constexpr int PictureReference = 8;
    static constexpr int LabelReference = 12;
    static constexpr int GridReference = 19;
    static constexpr int SlotCount = 4;

    // Registers with the UX manager as "TUIHelpWindow".
    TUIHelpWindow();

    // Wires the close button, the grid's selection and the form's show.
    void OnBound() override;

    // The control of a reference; null when it names none.
    UX::TControl* GetControl(int reference);
    // The data set the grid shows.
    UX::TArrayDataSet& GetDataSet() { return dataSet; }
    // Fills the slots from the selected category.
    void FillPages();

private:
    void _OnClose(UX::TControl* sender, void* argument);
    void _OnFormShow(UX::TControl* sender, void* argument);
    void _OnFormHide(UX::TControl* sender, void* argument);
    void _OnSelectionChanged(UX::TControl* sender, UX::TGridView::TSelectionChangedArgs* args);

    TLazyReference aReference[ReferenceCount];
    UX::TArrayDataSet dataSet;
};

// The program's help window.
extern TUIHelpWindow g_HelpWindow;
