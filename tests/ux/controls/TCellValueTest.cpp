// A cell value's text: the localized text of its id, or its own characters.
#include "ux/UXLocalizationFixture.h"
#include "ux/controls/TCellValue.h"

#include <string>

namespace
{

using UXCellValueTest = UXLocalizationTest;

std::u16string Shown(const UX::TCellValue& value)
{
    UX::TCellValue::TBuffer buffer;
    const char16_t* text = value.GetText(buffer);
    return text ? std::u16string(text) : u"(none)";
}

TEST_F(UXCellValueTest, AnIdShowsItsLocalizedText)
{
    UX::TCellValue value;
    value.textId = TName("Cancel");
    value.length = 2;
    value.text[0] = u'x';
    EXPECT_EQ(Shown(value), u"Abbrechen");
}

TEST_F(UXCellValueTest, WithoutAnIdItsOwnCharactersShowWithinTheirCapacity)
{
    UX::TCellValue value;
    EXPECT_EQ(Shown(value), u"");
    for (int i = 0; i < UX::TCellValue::Capacity; ++i)
        value.text[i] = static_cast<char16_t>(u'a' + i % 26);
    value.length = 3;
    EXPECT_EQ(Shown(value), u"abc");
    value.length = UX::TCellValue::Capacity;
    EXPECT_EQ(Shown(value).size(), 64u);
    // A length past the capacity, or below 0, from a damaged record.
    value.length = 1000;
    EXPECT_EQ(Shown(value).size(), 64u);
    value.length = -5;
    EXPECT_EQ(Shown(value), u"");
}

} // namespace
