// The captioned rows of the settings windows: a caption on the left and,
// 367 units left of the row's right end, the slider, check box or text box
// it labels.
#include "game/frontend/OptionRows.h"

#include "game/frontend/MenuParts.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUIEdit.h"
#include "game/frontend/TUILabel.h"
#include "game/frontend/TUILine.h"
#include "game/frontend/TUISlider.h"
#include "game/frontend/TUIStacker.h"

#include <string>

namespace {

using MenuParts::AlignCentre;
using MenuParts::AlignLeft;

constexpr const char* RowFont = "Fontin Shadow 20";
constexpr float RowFontSize = 20.0f;
constexpr float OptionRowHeight = 20.0f;
constexpr float CheckBoxRowHeight = 17.0f;
constexpr float RowSpacing = 24.0f;
constexpr float LabelHeight = 24.0f;
constexpr float CaptionMargin = 128.0f;
// The control starts this far left of the row's right end.
constexpr float ControlFromRight = 367.0f;
constexpr float SliderWidth = 239.0f;
constexpr float SliderHeight = 20.0f;
constexpr float ArrowSize = 20.0f;
constexpr const char* EditFont = "Fontin 20";
constexpr float EditTopMargin = 4.0f;

// The row takes the width of the stacker's parent as it is now, so that parent needs its final
// size before rows are added.
TUILine* CreateRow(TUIStacker* stacker, const std::string& rowName, float height)
{
    auto* row = static_cast<TUILine*>(stacker->CreateChild((rowName + "Row").c_str(), "TUILine"));
    row->SetSize(TVector(stacker->pParent->size.x, height, 0.0f, 1.0f));
    return row;
}

// The row's caption; the control it carries sits at the row's width - 367.
TUILabel* CreateCaption(TUIItem* parent, const std::string& rowName, float rowWidth)
{
    // The row name serves twice: with "Label" added it names the item, and on its own it is the
    // text key that the key text mode looks up.
    TUILabel* label = TUILabel::Create(parent, (rowName + "Label").c_str(), rowWidth, LabelHeight, 0.0f,
                                       rowName.c_str(), nullptr, AlignLeft, AlignLeft, RowFontSize);
    label->textMode = TUILabel::TextModeKey;
    label->fontName = TName(RowFont);
    label->textMargins.x = CaptionMargin;
    // In a row 800 wide the control starts at 433. A slider of 239 then ends at 672, which leaves
    // 128 at the right, as much as the caption's margin at the left; changing one of these widths
    // upsets that balance.
    label->attachedX = rowWidth - ControlFromRight;
    return label;
}

// A horizontal slider of the row's look; on a value bar a block marks the
// value.
TUISlider* CreateSlider(TUILabel* label, const std::string& rowName, float maximum, bool valueBar)
{
    // Without a value bar both bar names are passed empty, and the slider shows only its arrows
    // and thumb.
    TUISlider* slider = TUISlider::Create(label, (rowName + "Slider").c_str(), SliderWidth, SliderHeight,
                                          "Arrow Left", "Arrow Right", valueBar ? "Bar Overlay" : "",
                                          valueBar ? "Bar" : "", maximum, 1.0f, nullptr, ArrowSize, 0.0f,
                                          TUISlider::Horizontal);
    slider->thumbMode = 0;
    slider->textAlignment = AlignCentre;
    slider->fontName = TName(RowFont);
    slider->fontSize = RowFontSize;
    // Being the label's child is not enough: pAttached is what ties the slider to the label's
    // attachedX, and the other row makers set it for their controls too.
    label->pAttached = slider;
    return slider;
}

} // namespace

namespace OptionRows {

// Callers must check for null before adding rows, because the row makers read stacker->pParent
// without a test. The frame found here is that parent, so its width becomes the width of each row.
TUIStacker* CreateRowStacker(TUIItem* window, const char* stackerName)
{
    TUIItem* frame = window ? window->FindItem(TName("Window")) : nullptr;
    if (!frame)
        return nullptr;
    auto* stacker = static_cast<TUIStacker*>(frame->CreateChild(stackerName, "TUIStacker"));
    stacker->anchors.SetMargins(0.0f);
    stacker->anchors.SetTopCentre(0.5f);
    stacker->spacing = RowSpacing;
    return stacker;
}

TUIEdit* CreateEditRow(TUIStacker* stacker, const char* rowName, int maxLength)
{
    const float width = stacker->pParent->size.x;
    const std::string row = rowName;
    // Built from the outside in: the row goes into the stacker, the caption into the row, and the
    // edit box into the caption.
    TUILabel* label = CreateCaption(CreateRow(stacker, row, OptionRowHeight), row, width);
    auto* edit = static_cast<TUIEdit*>(label->CreateChild((row + "Edit").c_str(), "TUIEdit"));
    edit->fontName = TName(EditFont);
    edit->fontSize = RowFontSize;
    edit->textMargins.y = EditTopMargin;
    edit->textAlignment = AlignLeft;
    edit->maxLength = maxLength;
    // As wide as a slider, so that the controls line up down the window, but 26 units high, two
    // more than the caption.
    edit->SetSize(TVector(SliderWidth, LabelHeight + 2.0f, 0.0f, 1.0f));
    label->pAttached = edit;
    return edit;
}

TUISlider* CreateSliderRow(TUIStacker* stacker, const char* rowName, float maximum, bool valueBar,
                           TCallback<TUIItem*>* changed)
{
    const float width = stacker->pParent->size.x;
    TUILabel* label = CreateCaption(CreateRow(stacker, rowName, OptionRowHeight), rowName, width);
    TUISlider* slider = CreateSlider(label, rowName, maximum, valueBar);
    // Added once the slider is complete, so nothing done while building it reaches the callback.
    slider->valueChangedList.Add(changed);
    return slider;
}

// Unlike the other rows, this one puts a button between the row and the caption. The check box is
// a child of that holder and a sibling of the caption, which still places it through pAttached.
// The row itself is 17 units high, while the holder keeps the caption's 24.
TUIButton* CreateCheckBoxRow(TUIStacker* stacker, const char* rowName, TCallback<TUIItem*>* clicked)
{
    const float width = stacker->pParent->size.x;
    const std::string row = rowName;
    TUILine* line = CreateRow(stacker, row, CheckBoxRowHeight);
    auto* holder = static_cast<TUIButton*>(line->CreateChild((row + "Stacker").c_str(), "TUIButton"));
    holder->SetSize(TVector(width, LabelHeight, 0.0f, 1.0f));
    TUILabel* label = CreateCaption(holder, row, width);
    auto* box = static_cast<TUIButton*>(holder->CreateChild((row + "CheckBox").c_str(), "TUIButton"));
    box->SetIconByName("Check Box");
    box->toggleMode = TUIButton::CheckBox;
    box->clickList.Add(clicked);
    label->pAttached = box;
    return box;
}

} // namespace OptionRows
