// The control classes' descriptions and array managers: the program's
// managers in their registration order, each class's description (its type
// id, size, prototype, the repeated control fields and its own), and the
// prototypes' defaults.
#include "ux/forms/ControlDescription.h"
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
#include "ux/manager/TUXManager.h"
#include "ux/controls/TVScroller.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using UX::TControl;

// These ten names must open each class's field list in just this order. A position here is also
// the field's index in a description, so a class's own fields begin at index 10. Adding or moving
// a name shifts the indexes 10, 12, 13 and 21 that the offset test further down writes out as
// plain numbers.
const std::vector<std::string> s_ControlFieldNames = {
    "UX::TControl::pParent",
    "UX::TControl::aChild",
    "UX::TControl::BackgroundImage.pTexture",
    "UX::TControl::pUserObject",
    "UX::TControl::aTransition[0].Image.pTexture",
    "UX::TControl::aTransition[1].Image.pTexture",
    "UX::TControl::aTransition[2].Image.pTexture",
    "UX::TControl::aTransition[3].Image.pTexture",
    "UX::TControl::aTransition[4].Image.pTexture",
    "UX::TControl::aTransition[5].Image.pTexture",
};

// One row of expectations for a concrete class, set beside the live description it points to. The
// type id is a written number, so renumbering a class fails the test, while the size comes from
// sizeof and follows layout changes.
struct TClassCase
{
    TClassDescription* description;
    const char* name;
    uint16_t typeId;
    size_t size;
    // Own pointer fields after the ten of the control: name, type id, count.
    std::vector<std::tuple<std::string, int32_t, int32_t>> own;
};

// Builds the table afresh on each call, so the Description() functions run when the test asks and
// not during static initialization.
std::vector<TClassCase> ClassCases()
{
    // The check box's own fields are generated, style outermost: style j, entry i lands at own
    // index j * 6 + i. Style 1, entry 5 is thus own field 11 and field 21 of the whole
    // description. These names carry no class prefix, unlike the other own fields.
    std::vector<std::tuple<std::string, int32_t, int32_t>> checkBoxStyles;
    for (int j = 0; j < 2; ++j)
    {
        for (int i = 0; i < 6; ++i)
            checkBoxStyles.emplace_back("aStyle[" + std::to_string(j) + "].aTransition[" + std::to_string(i) +
                                            "].Image.pTexture",
                                        36, 1);
    }
    // The order of the own fields matters, since they are compared index by index. Texture
    // pointers are listed with type id 36 and the other pointers with 0; a count of 64 marks a
    // whole array of pointers described as a single field. An empty list says that the class adds
    // no pointer field, which holds its total at exactly ten.
    return {
        {&UX::TButton::Description(), "UX::TButton", 179, sizeof(UX::TButton), {}},
        {&UX::TCheckBox::Description(), "UX::TCheckBox", 180, sizeof(UX::TCheckBox), checkBoxStyles},
        {&UX::TComboBox::Description(),
         "UX::TComboBox",
         181,
         sizeof(UX::TComboBox),
         {{"UX::TComboBox::pDrop", 0, 1},
          {"UX::TComboBox::pLabel", 0, 1},
          {"UX::TComboBox::pDropForm", 0, 1},
          {"UX::TComboBox::pListBox", 0, 1},
          {"UX::TComboBox::pListBoxItem0", 0, 1}}},
        {&UX::TForm::Description(), "UX::TForm", 182, sizeof(UX::TForm), {}},
        {&UX::TGridView::Description(),
         "UX::TGridView",
         183,
         sizeof(UX::TGridView),
         {{"UX::TGridView::aDetail", 0, 64},
          {"UX::TGridView::pVScroller", 0, 1},
          {"UX::TGridView::SelectedBackground.pTexture", 36, 1}}},
        {&UX::TLabel::Description(), "UX::TLabel", 184, sizeof(UX::TLabel), {}},
        {&UX::TPictureBox::Description(), "UX::TPictureBox", 185, sizeof(UX::TPictureBox), {}},
        {&UX::TSelector::Description(),
         "UX::TSelector",
         186,
         sizeof(UX::TSelector),
         {{"UX::TSelector::pLeft", 0, 1}, {"UX::TSelector::pRight", 0, 1}, {"UX::TSelector::pLabel", 0, 1}}},
        {&UX::TSlider::Description(),
         "UX::TSlider",
         187,
         sizeof(UX::TSlider),
         {{"UX::TSlider::pLeft", 0, 1},
          {"UX::TSlider::pRight", 0, 1},
          {"UX::TSlider::pTrackbar", 0, 1},
          {"UX::TSlider::ImageActive.pTexture", 36, 1},
          {"UX::TSlider::ImageInactive.pTexture", 36, 1}}},
        {&UX::TTextBox::Description(), "UX::TTextBox", 188, sizeof(UX::TTextBox), {}},
        {&UX::TTrackBar::Description(),
         "UX::TTrackBar",
         189,
         sizeof(UX::TTrackBar),
         {{"UX::TTrackBar::pScale", 0, 1}, {"UX::TTrackBar::pSlider", 0, 1}}},
        {&UX::TVScroller::Description(),
         "UX::TVScroller",
         190,
         sizeof(UX::TVScroller),
         {{"UX::TVScroller::pUp", 0, 1}, {"UX::TVScroller::pDown", 0, 1}, {"UX::TVScroller::pSlider", 0, 1}}},
        {&UX::TLayer::Description(), "UX::TLayer", 177, sizeof(UX::TLayer), {{"UX::TLayer::aControl", 0, 64}}},
    };
}

// Checks the managers by index, so a change in registration order fails even when the same set of
// managers is present.
TEST(UXControlManagersTest, TheClassManagersRegisterInTheirOrderWithTheProgramsUXManager)
{
    ASSERT_NE(g_UXManager, nullptr);
    const std::vector<std::string> expected = {"TGridView", "TCheckBox", "TComboBox", "TForm",     "TLabel",
                                               "TPictureBox", "TSelector", "TSlider",  "TTextBox", "TTrackBar",
                                               "TVScroller", "TLayer",    "TButton"};
    // Stops the test on a wrong count, because the loop below uses each index up to 12 and would
    // otherwise ask for managers that do not exist.
    ASSERT_EQ(g_UXManager->GetControlManagerCount(), static_cast<int>(expected.size()));
    // Names made before the name manager are known by their hashes only.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(g_UXManager->GetControlManager(static_cast<int>(i))->GetName(), TName(expected[i].c_str()))
            << expected[i];
    // The members of this structure must be the registered managers themselves: the global layer
    // manager has to be the address of its `layers` member, not of a second object.
    UX::TControlManagers& managers = UX::ControlManagers();
    EXPECT_EQ(g_UXLayerManager, &managers.layers);
    EXPECT_EQ(managers.forms.GetTypeId(), UX::TForm::TypeId);
    EXPECT_EQ(managers.buttons.GetTypeId(), UX::TButton::TypeId);
    // Nothing loaded: every manager is empty and offers no records.
    int anything = 0;
    // The outputs start with values that an empty manager must not give. The null base and the
    // zero count checked below can then come only from GetArray() writing them.
    void* base = &anything;
    int32_t count = -1;
    TClassDescription* description = nullptr;
    // An empty manager still answers for its own type id with 0 and hands out its description;
    // only the records are absent.
    EXPECT_EQ(managers.textBoxes.GetArray(UX::TTextBox::TypeId, &base, &count, &description), 0);
    EXPECT_EQ(base, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(description, &UX::TTextBox::Description());
    // Asking a manager for another class's type id gives 1.
    EXPECT_EQ(managers.textBoxes.GetArray(UX::TForm::TypeId, &base, &count, &description), 1);
}

// Each description is checked in two runs: fields 0 to 9 against the control's own description,
// the rest against the table's `own` list. A slider has ten plus five fields, so its pLeft is read
// at index 10 and its last image texture at index 14.
TEST(UXControlManagersTest, EachClassIsDescribedWithTheControlsFieldsThenItsOwn)
{
    for (const TClassCase& entry : ClassCases())
    {
        // All classes go through the same checks, so the trace is what tells which class a failure
        // belongs to.
        SCOPED_TRACE(entry.name);
        const TClassDescription& description = *entry.description;
        EXPECT_STREQ(description.GetName(), entry.name);
        EXPECT_EQ(description.GetTypeId(), entry.typeId);
        EXPECT_EQ(description.GetObjectSize(), static_cast<int32_t>(entry.size));
        EXPECT_NE(description.GetPrototype(), nullptr);
        EXPECT_EQ(description.GetFlag(), 1);
        // The count guards the GetField() indexes in both loops: a check box must have 10 + 12 =
        // 22 fields. A mismatch ends the whole test, so the classes after the failing one go
        // unchecked.
        ASSERT_EQ(description.GetFieldCount(), static_cast<int>(s_ControlFieldNames.size() + entry.own.size()));
        const TClassDescription& control = UX::ControlDescription();
        for (size_t f = 0; f < s_ControlFieldNames.size(); ++f)
        {
            const TFieldDescription& field = description.GetField(static_cast<int>(f));
            EXPECT_EQ(field.name, s_ControlFieldNames[f]);
            // The shared fields must lie at the same offsets in each class as in the control
            // itself. A class with something placed ahead of its control part would fail here.
            EXPECT_EQ(field.offset, control.GetField(static_cast<int>(f)).offset);
            EXPECT_EQ(field.typeId, control.GetField(static_cast<int>(f)).typeId);
            EXPECT_EQ(field.count, control.GetField(static_cast<int>(f)).count);
        }
        for (size_t f = 0; f < entry.own.size(); ++f)
        {
            const TFieldDescription& field = description.GetField(static_cast<int>(s_ControlFieldNames.size() + f));
            EXPECT_EQ(field.name, std::get<0>(entry.own[f]));
            EXPECT_EQ(field.kind, TFieldDescription::Pointer);
            EXPECT_EQ(field.typeId, std::get<1>(entry.own[f]));
            EXPECT_EQ(field.count, std::get<2>(entry.own[f]));
            // The name sits in a fixed array inside the field record; a length below the array's
            // size leaves room for the terminating zero.
            EXPECT_LT(std::strlen(field.name), sizeof(field.name));
        }
    }
    const TClassDescription& control = UX::ControlDescription();
    EXPECT_STREQ(control.GetName(), "UX::TControl");
    // The bare control's description carries NoArray where the concrete classes carry their type
    // id.
    EXPECT_EQ(control.GetTypeId(), TClassDescription::NoArray);
    EXPECT_EQ(control.GetFlag(), 1);
}

// The previous test compares names and counts but not where a class's own fields lie. This one
// checks samples against offsetof: plain pointers, a pointer nested in an image, and one inside an
// array of an array.
TEST(UXControlManagersTest, OwnPointerFieldsLieWhereTheRecordsKeepThem)
{
    const TClassDescription& slider = UX::TSlider::Description();
    EXPECT_EQ(slider.GetField(10).offset, static_cast<int32_t>(offsetof(UX::TSlider, pLeft)));
    // Field 13 is the slider's fourth own field, after pLeft, pRight and pTrackbar. The pointer
    // lies inside the image, so its offset is the image's plus that of pTexture.
    EXPECT_EQ(slider.GetField(13).offset, static_cast<int32_t>(offsetof(UX::TSlider, ImageActive) +
                                                                offsetof(UX::TImage, pTexture)));
    // Index 21 is 10 + 1 * 6 + 5. The expected offset skips one whole style, then five transitions
    // within the second style, and ends at the texture pointer of that transition's image.
    const TClassDescription& checkBox = UX::TCheckBox::Description();
    // Style 1, entry 5.
    EXPECT_EQ(checkBox.GetField(21).offset,
              static_cast<int32_t>(offsetof(UX::TCheckBox, aStyle) + sizeof(UX::TTransitionStyle) +
                                   offsetof(UX::TTransitionStyle, aTransition) + 5 * sizeof(UX::TTransition) +
                                   offsetof(UX::TTransition, Image) + offsetof(UX::TImage, pTexture)));
    // Index 12 is 10 + 2, the third own field.
    EXPECT_EQ(UX::TVScroller::Description().GetField(12).offset,
              static_cast<int32_t>(offsetof(UX::TVScroller, pSlider)));
}

TEST(UXControlManagersTest, ThePrototypesHoldTheClassesDefaults)
{
    // The prototype comes back untyped, so the cast must name the same class whose Description()
    // was asked; with another class the fields would be read at the wrong offsets.
    const auto& form = *static_cast<const UX::TForm*>(UX::TForm::Description().GetPrototype());
    EXPECT_FALSE(form.Flags & TControl::FlagCapturesMouse);
    EXPECT_TRUE(form.IsForm());
    EXPECT_EQ(form.Options, 0);

    const auto& button = *static_cast<const UX::TButton*>(UX::TButton::Description().GetPrototype());
    EXPECT_TRUE(button.Flags & TControl::FlagFocusable);
    EXPECT_EQ(button.Text.length, 0);
    EXPECT_TRUE(button.Text.textId.IsEmpty());

    const auto& layer = *static_cast<const UX::TLayer*>(UX::TLayer::Description().GetPrototype());
    // A layer has the opposite default to the button above: it is not focusable and it is
    // transparent to the mouse.
    EXPECT_TRUE(layer.Flags & TControl::FlagMouseTransparent);
    EXPECT_FALSE(layer.Flags & TControl::FlagFocusable);

    const auto& slider = *static_cast<const UX::TSlider*>(UX::TSlider::Description().GetPrototype());
    // Comparing the values as one vector shows all four of them when a single one differs.
    EXPECT_EQ((std::vector<int32_t>{slider.Minimum, slider.Maximum, slider.Step, slider.Value}),
              (std::vector<int32_t>{0, 10, 1, 0}));
    const auto& trackBar = *static_cast<const UX::TTrackBar*>(UX::TTrackBar::Description().GetPrototype());
    // The order here is maximum, minimum, value. The track bar starts at 5, halfway between 0 and
    // 10, whereas the slider above starts at its minimum.
    EXPECT_EQ((std::vector<int32_t>{trackBar.Maximum, trackBar.Minimum, trackBar.Value}),
              (std::vector<int32_t>{10, 0, 5}));
    const auto& scroller = *static_cast<const UX::TVScroller*>(UX::TVScroller::Description().GetPrototype());
    EXPECT_EQ((std::vector<int32_t>{scroller.ItemCount, scroller.VisibleCount, scroller.Step, scroller.Position}),
              (std::vector<int32_t>{10, 1, 1, 0}));
    const auto& textBox = *static_cast<const UX::TTextBox*>(UX::TTextBox::Description().GetPrototype());
    EXPECT_TRUE(textBox.Flags & TControl::FlagFocusable);
    EXPECT_TRUE(textBox.Flags & TControl::FlagCapturesMouse);
    EXPECT_EQ(textBox.MaxLength, 32);
    // Both ends of the selection start at -1 rather than 0, although the text is empty.
    EXPECT_EQ(textBox.selectionStart, -1);
    EXPECT_EQ(textBox.selectionEnd, -1);
    EXPECT_EQ(textBox.GetLength(), 0);
}

} // namespace
