/*
 * Checks the text form of an input bind in both directions: Parse turns text such as
 * "shift+ctrl+F5" into modifier flags and an input id, and ToText writes it back. Ids below
 * FirstBufferedId are looked up as keys, the others as buffered mouse inputs. Tables of cases fix
 * the single rules, then a sweep over the named ids with each modifier set ties both directions
 * together. Parse errors show up in the fixture's console recorder.
 */
#include "engine/input/TInputBind.h"

#include "InputFixture.h"
#include "engine/input/InputKeyNames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using TInputBindTest = InputTest;

struct TParseCase
{
    const char* text;
    uint32_t flags;
    int32_t id;
};

TEST_F(TInputBindTest, ParseFindsModifiersAnywhereAndTheKeyAfterTheLastPlus)
{
    // Without a '+' the whole text is the key name, so "shift" alone gives id 42 and no flag. The
    // order of the modifier words does not matter.
    const TParseCase cases[] = {
        {"shift+ctrl+F5", TInputBind::FlagShift | TInputBind::FlagCtrl, 63},
        // Modifier words are lower case only; key names match in any case.
        {"Shift+f5", 0, 63},
        {"alt+LeftMouseButton", TInputBind::FlagAlt, 1000},
        {"MouseScrollDown", 0, 1004},
        {"ctrl+alt+shift+Num /", TInputBind::ModifierMask, 123},
        {"alt+shift+x", TInputBind::FlagShift | TInputBind::FlagAlt, 45},
        {"ctrl+ESC", TInputBind::FlagCtrl, 1},
        {"space", 0, 57},
        // Names that two keys share parse to the first.
        {"shift", 0, 42},
        {"\\", 0, 43},
        {"unknown", 0, 84},
        {"alt+rightwindows", TInputBind::FlagAlt, 162},
        // A key name that ends with '+' starts after the '+' before it.
        {"Num+", 0, 78},
        {"shift+num+", TInputBind::FlagShift, 78},
    };
    for (const TParseCase& c : cases)
    {
        const TInputBind bind = TInputBind::Parse(c.text);
        EXPECT_EQ(bind.flags, c.flags) << c.text;
        EXPECT_EQ(bind.id, c.id) << c.text;
        EXPECT_EQ(bind.value, 0) << c.text;
    }
    EXPECT_TRUE(console.lines.empty());
}

TEST_F(TInputBindTest, AnUnknownKeyNameGivesIdMinusOneAndAConsoleError)
{
    // In "ctrl++" the name sought is "+", which no key has. "Shift+ctrl" fails because ctrl stands
    // in the key's place and is a modifier word, not a key name.
    const char* const texts[] = {"ctrl+Nothing", "", "shift+", "+", "ctrl++", "Shift+ctrl"};
    for (const char* text : texts)
    {
        console.lines.clear();
        const TInputBind bind = TInputBind::Parse(text);
        EXPECT_EQ(bind.id, -1) << text;
        ASSERT_EQ(console.lines.size(), 1u) << text;
        // The error quotes the whole text, modifiers included, not just the part that was not
        // found.
        EXPECT_EQ(console.lines[0], "1:^Ierror: '" + std::string(text) + "': undeclared buffered input");
    }
}

struct TTextCase
{
    uint32_t flags;
    int32_t id;
    const char* text;
};

TEST_F(TInputBindTest, ToTextWritesShiftCtrlAltThenTheInputsName)
{
    // A mouse id needs no FlagBuffered to be named, as 1000 with alt shows. With that flag, id 17
    // is sought among the mouse names, where it has none.
    const TTextCase cases[] = {
        {0, 63, "F5"},
        {TInputBind::FlagShift, 63, "shift+F5"},
        {TInputBind::FlagCtrl, 30, "ctrl+a"},
        {TInputBind::FlagAlt, 1000, "alt+LeftMouseButton"},
        {TInputBind::FlagShift | TInputBind::FlagCtrl, 28, "shift+ctrl+Enter"},
        {TInputBind::FlagShift | TInputBind::FlagAlt, 57, "shift+alt+Space"},
        {TInputBind::FlagCtrl | TInputBind::FlagAlt, 153, "ctrl+alt+Delete"},
        {TInputBind::ModifierMask, 1004, "shift+ctrl+alt+MouseScrollDown"},
        // Other flag bits name nothing; the buffered bit picks the mouse names.
        {TInputBind::FlagKey | TInputBind::FlagShift, 2, "shift+1"},
        {TInputBind::FlagBuffered, 1003, "MouseScrollUp"},
        // Ids without a name, and ids no table holds, give the empty name.
        {TInputBind::FlagCtrl, 89, "ctrl+"},
        {0, 175, ""},
        {0, -1, ""},
        {TInputBind::FlagBuffered, 17, ""},
    };
    for (const TTextCase& c : cases)
        EXPECT_STREQ(TInputBind::ToText(TInputBind{c.flags, c.id, 0}), c.text) << c.flags << " " << c.id;
}

// The name of a key or buffered input id.
const char* NameOf(int id)
{
    // The sweep below also asks for ids without a name. The answer must then be an empty string
    // and not null, since the callers read its first character.
    return id < InputKeyNames::FirstBufferedId ? InputKeyNames::KeyName(id) : InputKeyNames::BufferedName(id);
}

TEST_F(TInputBindTest, EveryNamedInputWithEveryModifierReadsBackFromItsText)
{
    const int lastId = InputKeyNames::FirstBufferedId + InputKeyNames::BufferedCount;
    for (int id = 0; id < lastId; ++id)
    {
        // An unnamed id would give text that Parse rejects, and the error line would break the
        // check for an empty console at the end.
        if (!*NameOf(id))
            continue;
        // A name shared by two keys reads back as the first of them.
        int first = 0;
        // The search ends at id itself at the latest. For id 86, a backslash, it stops at 43,
        // which has the same name.
        while (strcmp(NameOf(first), NameOf(id)) != 0)
            ++first;
        // Counting up to the mask visits all eight combinations because the three modifier bits
        // are the lowest ones.
        for (uint32_t modifiers = 0; modifiers <= TInputBind::ModifierMask; ++modifiers)
        {
            const std::string text = TInputBind::ToText(TInputBind{modifiers, id, 0});
            const TInputBind bind = TInputBind::Parse(text.c_str());
            EXPECT_EQ(bind.flags, modifiers) << text;
            EXPECT_EQ(bind.id, first) << text;
        }
    }
    EXPECT_TRUE(console.lines.empty());
}

TEST_F(TInputBindTest, TheKeyTableHoldsItsNamedEntriesAndNothingElse)
{
    int named = 0;
    for (int id = 0; id < InputKeyNames::KeyCount; ++id)
        named += *InputKeyNames::KeyName(id) ? 1 : 0;
    // The count catches an added or lost name. The single checks after it catch names that moved
    // to another id while the count stayed the same.
    EXPECT_EQ(named, 103);
    EXPECT_STREQ(InputKeyNames::KeyName(40), "'");
    EXPECT_STREQ(InputKeyNames::KeyName(58), "Caps Lock");
    EXPECT_STREQ(InputKeyNames::KeyName(86), "\\");
    EXPECT_STREQ(InputKeyNames::KeyName(141), "Home");
    EXPECT_STREQ(InputKeyNames::KeyName(162), "RightWindows");
    EXPECT_STREQ(InputKeyNames::KeyName(174), "");
    EXPECT_STREQ(InputKeyNames::BufferedName(1002), "MiddleMouseButton");
}

TEST_F(TInputBindTest, EqualsComparesTheIdAndTheThreeModifierBitsOnly)
{
    const TInputBind bind{TInputBind::FlagCtrl, 30, 0};
    // The left side also has FlagKey, the bit 0x8 and the value 65, and is still equal: 30 and
    // ctrl match.
    EXPECT_TRUE(TInputBind::Equals(TInputBind{TInputBind::FlagCtrl | TInputBind::FlagKey | 0x8, 30, 65}, bind));
    EXPECT_FALSE(TInputBind::Equals(TInputBind{TInputBind::FlagCtrl | TInputBind::FlagShift, 30, 0}, bind));
    EXPECT_FALSE(TInputBind::Equals(TInputBind{TInputBind::FlagCtrl, 31, 0}, bind));
}

} // namespace
