/*
 * Checks that the class name constants equal names built from their texts, and that their texts
 * can be printed only after interning.
 */
#include "core/cluster/ClassNames.h"

#include "core/system/TNameManager.h"
#include "core/system/TrackedMemory.h"

#include <gtest/gtest.h>

namespace {

TEST(ClassNamesTest, ConstantsHoldTheNamesOfTheirTexts)
{
    EXPECT_EQ(ClassNames::IgnoreNodeObjectUpdate, TName("IgnoreNodeObjectUpdate", 0));
    EXPECT_EQ(ClassNames::TRenderObject, TName("TRenderObject", 0));
    EXPECT_EQ(ClassNames::TSoundGeometry, TName("TSoundGeometry", 0));
}

TEST(ClassNamesTest, InterningMakesTheTextsPrintable)
{
    g_NameManager = TrackedNew<TNameManager>();
    // Even with a name manager in place, the constant has no text until it is interned.
    EXPECT_STREQ(ClassNames::TMesh.asChar(), "");
    ClassNames::InternClassNames();
    EXPECT_STREQ(ClassNames::TMesh.asChar(), "TMesh");
    EXPECT_STREQ(ClassNames::TDynamicDecal.asChar(), "TDynamicDecal");
    EXPECT_STREQ(ClassNames::IgnoreNodeObjectUpdate.asChar(), "IgnoreNodeObjectUpdate");
    TrackedDelete(g_NameManager);
    // Cleared so that later tests don't reach the deleted manager.
    g_NameManager = nullptr;
}

} // namespace
