/*
 * Checks what a class description stores about a class and which descriptions it rejects. The
 * shared descriptions of the test classes serve for the stored values and for the registration
 * list, which is walked from First through Next. The fatal cases build descriptions with one wrong
 * value apiece and compare both the reported function and the message, so that a description
 * failing for another reason does not pass.
 */
#include "core/cluster/TClassDescription.h"

#include "ClusterTestClasses.h"
#include "FatalMatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(TClassDescriptionTest, HoldsWhatItWasGivenWithOffsetsOfThisBuild)
{
    EXPECT_STREQ(g_TestNodeDescription.GetName(), "TTestNode");
    EXPECT_EQ(g_TestNodeDescription.GetTypeId(), TestNodeType);
    EXPECT_EQ(g_TestNodeDescription.GetObjectSize(), static_cast<int32_t>(sizeof(TTestNode)));
    // The four pointer members are described, while the plain number value is not. An array of
    // pointers counts as one field, so pLeaves is field 2 with a count of 2.
    ASSERT_EQ(g_TestNodeDescription.GetFieldCount(), 4);
    const TFieldDescription& leaves = g_TestNodeDescription.GetField(2);
    EXPECT_EQ(leaves.kind, TFieldDescription::Pointer);
    EXPECT_EQ(leaves.offset, static_cast<int32_t>(offsetof(TTestNode, pLeaves)));
    EXPECT_EQ(leaves.typeId, TestLeafType);
    EXPECT_EQ(leaves.count, 2);
    EXPECT_STREQ(leaves.name, "TTestNode::pLeaves");

    // The flag is the number of virtual table words at the start of the object. A twin has two
    // bases with virtual methods, hence 2, and needs a prototype to take the words from.
    EXPECT_EQ(g_TestTwinDescription.GetFlag(), 2);
    EXPECT_NE(g_TestTwinDescription.GetPrototype(), nullptr);
    EXPECT_EQ(g_TestPlainDescription.GetFieldCount(), 0);
    EXPECT_EQ(g_TestTemplateDescription.GetTypeId(), TClassDescription::NoArray);
}

TEST(TClassDescriptionTest, RegistrationKeepsConstructionOrder)
{
    // The list is compared as a whole, so another description registered in this program before
    // the test runs would make it fail.
    std::vector<std::string> names;
    for (TClassDescription* description = TClassDescription::First(); description; description = description->Next())
        names.push_back(description->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"TTestNode", "TTestLeaf", "TTestHolder", "TTestPlain", "TTestTwin",
                                               "TTestTemplate"}));
}

TEST(TClassDescriptionTest, NamesAreCutToFortySevenCharacters)
{
    // 60 characters go in and the first 47 come out; a longer name is shortened without an error.
    const std::string longName(60, 'n');
    const TFieldDescription field(TFieldDescription::Pointer, longName.c_str(), 0, 0);
    EXPECT_EQ(std::string(field.name), longName.substr(0, 47));
}

struct TWide
{
    void* pointers[65];
};

// A description of TWide with one field per pointer.
template <size_t... Index>
void DescribeWide(std::index_sequence<Index...>)
{
    // The pack expands to the offsets 0, 8, 16 and so on up to 512 with 8-byte pointers. Each
    // field lies inside TWide, so the number of fields, 65 for 64 places, is the one thing wrong.
    TClassDescription wide(
        "TWide", 900, sizeof(TWide), nullptr, 0,
        {TFieldDescription(TFieldDescription::Pointer, "TWide::pointers", Index * sizeof(void*), 0)...});
}

TEST(TClassDescriptionDeath, SixtyFiveFieldsAreTooMany)
{
    EXPECT_FATAL(DescribeWide(std::make_index_sequence<65>()), "SArray<class TFieldDescription,64,0>::SetCount",
                 "count too big");
}

TEST(TClassDescriptionDeath, DescriptionsThatDoNotFitTheirObjectAreFatal)
{
    struct TSmall
    {
        void* pointer;
    };
    // Two pointers from offset 0 need twice the size of TSmall, which has room for one.
    const auto fieldBeyond = [] {
        TClassDescription bad("TSmall", 901, sizeof(TSmall), nullptr, 0,
                              {TFieldDescription(TFieldDescription::Pointer, "TSmall::pointer", 0, 0, 2)});
    };
    // 1024 is 0x400, the first id past the end of the table, so this tests the exact limit.
    const auto typeBeyond = [] { TClassDescription::Init("TSmall", 1024, sizeof(TSmall), nullptr, 0); };
    const auto flagWithoutPrototype = [] { TClassDescription::Init("TSmall", 902, sizeof(TSmall), nullptr, 1); };
    EXPECT_FATAL(fieldBeyond(), "TClassDescription::TClassDescription",
                 "'TSmall': field 'TSmall::pointer' does not fit the object");
    EXPECT_FATAL(typeBeyond(), "TClassDescription::TClassDescription", "'TSmall': type id 0x400 is beyond the type table");
    EXPECT_FATAL(flagWithoutPrototype(), "TClassDescription::TClassDescription",
                 "'TSmall': invalid size or prototype words");
}

TEST(TClassDescriptionDeath, ImageRulesThatDoNotFitTheirObjectAreFatal)
{
    struct TOwner
    {
        int32_t state;
        int32_t capacity;
        int32_t count;
        void* items;
    };
    // The rules are static so that the lambdas below can use them without capturing anything.
    static const TRunTimeField stateBeyond[] = {{"TOwner::state", 0, sizeof(TOwner) + 1}};
    // The embedded array is given by the offset of its capacity, not of its pointer. The field
    // list passed with it is empty, so no pointer field can match.
    static const TEmbeddedArray items[] = {{"TOwner::items", offsetof(TOwner, capacity), 901}};
    static const TImageRules badRunTime{stateBeyond, {}, nullptr};
    static const TImageRules unconverted{{}, items, nullptr};
    const auto runTimeBeyond = [] {
        TClassDescription bad("TOwner", 903, sizeof(TOwner), nullptr, 0, {}, &badRunTime);
    };
    // The array's pointer word is not one of the fields.
    const auto arrayWithoutField = [] {
        TClassDescription bad("TOwner", 904, sizeof(TOwner), nullptr, 0, {}, &unconverted);
    };
    EXPECT_FATAL(runTimeBeyond(), "TClassDescription::TClassDescription",
                 "'TOwner': run-time field 'TOwner::state' does not fit the object");
    EXPECT_FATAL(arrayWithoutField(), "TClassDescription::TClassDescription",
                 "'TOwner': embedded array 'TOwner::items' has no pointer field");
}

} // namespace
