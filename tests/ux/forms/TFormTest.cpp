// Forms through the UX manager's frames: Tab and shift+Tab in the top form,
// dragging in reference units, the one active form brought to the top,
// focusing the first tab stop, dropping the focus when the mouse leaves,
// and leaving the layer when hidden.
#include "ux/UXFormsFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using UX::TControl;

class UXFormTest : public UXFormsTest
{
protected:
    void SetUp() override
    {
        UXFormsTest::SetUp();
        forms = classes.Make<UX::TForm>(2);
        buttons = classes.Make<UX::TButton>(6);
        for (int f = 0; f < 2; ++f)
        {
            UX::TForm& form = forms[f];
            world.Layer(0).AddForm(&form);
            form.SetRect(100.0f + 800.0f * static_cast<float>(f), 100.0f, 400.0f, 300.0f);
            for (int b = 0; b < 3; ++b)
            {
                UX::TButton& button = buttons[f * 3 + b];
                form.AddChild(&button);
                button.SetRect(10.0f, 10.0f + 60.0f * static_cast<float>(b), 100.0f, 40.0f);
            }
            form.Layout(1);
        }
    }
    void TearDown() override
    {
        for (int f = 0; f < 2; ++f)
        {
            world.Layer(0).RemoveForm(&forms[f]);
            world.Layer(0).RemoveChild(&forms[f]);
        }
        UXFormsTest::TearDown();
    }

    // The forms listed as key-bound controls, as the tools list them.
    void KeyBindForms()
    {
        auto block = std::make_unique<UX::TKeyBoundBlock>();
        block->count = 2;
        block->aControl[0].handle = TClusterHandle::Make(UX::TForm::TypeId, 0);
        block->aControl[1].handle = TClusterHandle::Make(UX::TForm::TypeId, 1);
        ASSERT_EQ(ux->SetBlock(0, block.get(), sizeof(UX::TKeyBoundBlock)), 0);
    }

    UX::TForm* forms = nullptr;
    UX::TButton* buttons = nullptr;
};

TEST_F(UXFormTest, TabAndShiftTabMoveThroughTheTopFormAndWrap)
{
    for (int f = 0; f < 2; ++f)
        forms[f]._BindKeys();
    KeyBindForms();
    EXPECT_EQ((std::vector<int32_t>{buttons[0].TabIndex, buttons[1].TabIndex, buttons[2].TabIndex}),
              (std::vector<int32_t>{1, 2, 3}));

    buttons[3].Focus();
    EXPECT_EQ(world.Layer(0).GetTopControl(), &forms[1]);
    const std::vector<std::pair<const char*, int>> steps = {
        {"Tab", 4}, {"Tab", 5}, {"Tab", 3}, {"shift+Tab", 5}, {"shift+Tab", 4}, {"shift+Tab", 3}};
    for (const auto& [key, focused] : steps)
    {
        SCOPED_TRACE(key);
        Frame(1900.0f, 1190.0f, 0.0f, 0.0f, {Key(key)});
        EXPECT_EQ(ux->GetFocus(), &buttons[focused]);
    }

    // Nothing focused: Tab takes the lowest tab stop, shift+Tab the highest.
    ux->SetFocus(nullptr);
    Frame(1900.0f, 1190.0f, 0.0f, 0.0f, {Key("Tab")});
    EXPECT_EQ(ux->GetFocus(), &buttons[3]);
    ux->SetFocus(nullptr);
    Frame(1900.0f, 1190.0f, 0.0f, 0.0f, {Key("shift+Tab")});
    EXPECT_EQ(ux->GetFocus(), &buttons[5]);
}

TEST_F(UXFormTest, FocusMakesTheFormTheOneActiveFormOnTopOfItsLayer)
{
    buttons[1].Focus();
    EXPECT_EQ(UX::TForm::GetActive(), &forms[0]);
    EXPECT_EQ(world.Layer(0).GetTopControl(), &forms[0]);
    EXPECT_TRUE(forms[0].Flags & TControl::FlagActive);

    buttons[4].Focus();
    EXPECT_EQ(UX::TForm::GetActive(), &forms[1]);
    EXPECT_FALSE(forms[0].Flags & TControl::FlagActive);
    EXPECT_EQ(world.Layer(0).GetControl(0), &forms[0]);
    EXPECT_EQ(world.Layer(0).GetTopControl(), &forms[1]);
    EXPECT_EQ(forms[1].pParent, &world.Layer(0));

    // Hidden, a form leaves its layer; the others keep their order.
    forms[1].Hide();
    EXPECT_EQ(world.Layer(0).GetControlCount(), 1);
    EXPECT_EQ(world.Layer(0).GetTopControl(), &forms[0]);
    EXPECT_FALSE(forms[1].Flags & TControl::FlagActive);
    forms[1].Show(0);
    EXPECT_EQ(world.Layer(0).GetTopControl(), &forms[1]);
    EXPECT_EQ(UX::TForm::GetActive(), &forms[1]);
}

TEST_F(UXFormTest, ADraggableFormFollowsTheMouseInReferenceUnits)
{
    // Half the reference size: a form's reference unit is half a pixel.
    world.device.width = 960;
    world.device.height = 600;
    ux->OnDeviceChanged();
    world.FitLayers();
    UX::TForm& form = forms[0];
    form.Options = UX::TForm::OptionDraggable;
    form.ScaleMode = TControl::ScaleReferenceWidth;
    form.Layout(1);
    ASSERT_FLOAT_EQ(form.Rect.x, 50.0f);

    // Pressed beside the buttons, moved by (100, 50) pixels.
    Frame(200.0f, 60.0f, 1.0f);
    EXPECT_EQ(form.dragging, 1);
    Frame(300.0f, 110.0f, 1.0f);
    EXPECT_FLOAT_EQ(form.Base.offsets.x, 300.0f);
    EXPECT_FLOAT_EQ(form.Base.offsets.y, 200.0f);
    Frame(300.0f, 110.0f, 0.0f);
    EXPECT_EQ(form.dragging, 0);
    EXPECT_FLOAT_EQ(form.Rect.x, 150.0f);
    EXPECT_FLOAT_EQ(form.Rect.y, 100.0f);

    // Not draggable: a press activates the form and moves nothing.
    UX::TForm& other = forms[1];
    other.ScaleMode = TControl::ScaleReferenceWidth;
    other.Layout(1);
    const float x = other.Rect.x + other.Rect.w - 5.0f, y = other.Rect.y + 5.0f;
    Frame(x, y, 1.0f);
    Frame(x - 50.0f, y + 50.0f, 1.0f);
    EXPECT_EQ(other.dragging, 0);
    EXPECT_FLOAT_EQ(other.Base.offsets.x, 900.0f);
    EXPECT_TRUE(other.Flags & TControl::FlagActive);
    EXPECT_EQ(UX::TForm::GetActive(), &other);
}

TEST_F(UXFormTest, AnActiveFormFocusesItsFirstTabStopAndMayDropTheFocusWhenLeft)
{
    UX::TForm& form = forms[0];
    form.Options = UX::TForm::OptionFocusFirstTab | UX::TForm::OptionDropFocusOnLeave;
    form.Hide();
    form.Show(0);
    EXPECT_EQ(ux->GetFocus(), nullptr);
    // Over the form itself, beside its buttons.
    Frame(450.0f, 350.0f);
    EXPECT_EQ(ux->GetFocus(), &buttons[0]);

    // The mouse leaves the form: the focus goes, and the inactive form
    // focuses nothing.
    Frame(1900.0f, 1190.0f);
    EXPECT_EQ(ux->GetFocus(), nullptr);
    Frame(1900.0f, 1190.0f);
    EXPECT_EQ(ux->GetFocus(), nullptr);

    // Without option 4 the focus stays.
    form.Options = 0;
    buttons[2].Focus();
    Frame(450.0f, 350.0f);
    Frame(1900.0f, 1190.0f);
    EXPECT_EQ(ux->GetFocus(), &buttons[2]);
}

} // namespace
