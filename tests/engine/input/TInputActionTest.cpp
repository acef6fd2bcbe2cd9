/*
 * Checks how an action combines its two inputs and what binding does to its pointers and its
 * environment variable. The tests set values on the fixture's driver inputs, bind them with the
 * static functions of TInputAction, and read the result from the action or from the variable named
 * after it.
 */
#include "engine/input/TInputAction.h"

#include "InputFixture.h"

#include <gtest/gtest.h>

namespace {

using TInputActionTest = InputTest;

TEST_F(TInputActionTest, TheValueIsTheLargerOfTheTwoInputs)
{
    TInputAction action = MakeAction("Accelerate");
    EXPECT_EQ(action.GetValue(), 0.0f);
    Space()->Set(0.3f);
    Axis()->Set(0.8f);
    TInputAction::Bind(&action, Space(), Axis());
    EXPECT_FLOAT_EQ(action.GetValue(), 0.8f);
    // The action reads its inputs at the time of the call, so a new value counts without binding
    // again.
    Axis()->Set(0.1f);
    EXPECT_FLOAT_EQ(action.GetValue(), 0.3f);
    TInputAction::Bind(&action, Space(), nullptr);
    EXPECT_FLOAT_EQ(action.GetValue(), 0.3f);
}

TEST_F(TInputActionTest, EitherInputMakesTheActionDownPressedOrReleased)
{
    TInputAction action = MakeAction("Jump");
    TInputAction::Bind(&action, Q(), A());
    EXPECT_FALSE(action.IsDown());
    EXPECT_FALSE(action.WasPressed());
    A()->Set(1.0f);
    EXPECT_TRUE(action.IsDown());
    EXPECT_TRUE(action.WasPressed());
    EXPECT_FALSE(action.WasReleased());
    // Going from 1 to 0 turns the press into a release, with no manager update in between.
    A()->Set(0.0f);
    EXPECT_FALSE(action.IsDown());
    EXPECT_FALSE(action.WasPressed());
    EXPECT_TRUE(action.WasReleased());
    Q()->Set(1.0f);
    EXPECT_TRUE(action.WasPressed());
}

TEST_F(TInputActionTest, BindingPutsALoneSecondInputFirst)
{
    TInputAction action = MakeAction("Fire");
    TInputAction::Bind(&action, Q(), nullptr);
    EXPECT_EQ(action.pPrimary, Q());
    EXPECT_EQ(action.pSecondary, nullptr);
    // Because a lone second input moves up, a null pPrimary after Bind means that no input is
    // bound at all.
    TInputAction::Bind(&action, nullptr, Z());
    EXPECT_EQ(action.pPrimary, Z());
    EXPECT_EQ(action.pSecondary, nullptr);
    TInputAction::Bind(&action, Q(), Z());
    EXPECT_EQ(action.pPrimary, Q());
    EXPECT_EQ(action.pSecondary, Z());
    TInputAction::Clear(&action);
    EXPECT_EQ(action.pPrimary, nullptr);
    EXPECT_EQ(action.pSecondary, nullptr);
}

TEST_F(TInputActionTest, TheEnvironmentVariableNamesThePrimaryInput)
{
    TInputAction action = MakeAction("Fire");
    TInputAction::Bind(&action, nullptr, Space());
    EXPECT_EQ(Environment("action:Fire"), "Space");
    TInputAction::Bind(&action, A(), Space());
    EXPECT_EQ(Environment("action:Fire"), "A");
    TInputAction::Clear(&action);
    EXPECT_EQ(Environment("action:Fire"), "");
}

struct TLayoutCase
{
    const char* language;
    int input;
    const char* shown;
};

TEST_F(TInputActionTest, AFrenchLayoutShowsQAsAAndZAsW)
{
    // Inputs 0 to 3 are Q, Z, A and Space. The change goes one way: Q is shown as A, but A stays
    // A. Both spellings with a capital F count, the lower case one does not.
    const TLayoutCase cases[] = {
        {"Francais", 0, "A"},  {"Francais", 1, "W"}, {"Francais", 2, "A"}, {"Francaise", 0, "A"},
        {"Francaise", 3, "Space"}, {"English", 0, "Q"}, {"francais", 1, "Z"},
    };
    TInputAction action = MakeAction("Walk");
    for (const TLayoutCase& c : cases)
    {
        // The language is set before binding because Bind writes the name into the variable.
        manager->SetLayoutLanguage(TName(c.language));
        TInputAction::Bind(&action, Input(c.input), nullptr);
        EXPECT_EQ(Environment("action:Walk"), c.shown) << c.language << " " << c.input;
        EXPECT_EQ(manager->GetLayoutInputName(Input(c.input)), TName(c.shown));
    }
}

} // namespace
