#pragma once
// The program's control managers, one per control class, made and
// registered with the cluster registry and the UX manager at start-up.

#include "ux/manager/TControlManager.h"

namespace UX {

class TButton;
class TCheckBox;
class TComboBox;
class TForm;
class TGridView;
class TLabel;
class TLayer;
class TPictureBox;
class TSelector;
class TSlider;
class TTextBox;
class TTrackBar;
class TVScroller;

struct TControlManagers
{
    TControlManagerTemplate<TGridView>& gridViews;
    TControlManagerTemplate<TCheckBox>& checkBoxes;
    TControlManagerTemplate<TComboBox>& comboBoxes;
    TControlManagerTemplate<TForm>& forms;
    TControlManagerTemplate<TLabel>& labels;
    TControlManagerTemplate<TPictureBox>& pictureBoxes;
    TControlManagerTemplate<TSelector>& selectors;
    TControlManagerTemplate<TSlider>& sliders;
    TControlManagerTemplate<TTextBox>& textBoxes;
    TControlManagerTemplate<TTrackBar>& trackBars;
    TControlManagerTemplate<TVScroller>& scrollers;
    TControlManagerTemplate<TLayer>& layers;
    TControlManagerTemplate<TButton>& buttons;
};

// Made and registered on first use, in the order of the fields.
TControlManagers& ControlManagers();

} // namespace UX
