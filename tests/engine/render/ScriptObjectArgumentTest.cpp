/*
 * Checks that a pointer packed into a script argument comes back unchanged.
 */
#include "engine/render/scene/ScriptObjectArgument.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(ScriptObjectArgumentTest, APointerTravelsWholeInTheWordsXAndY)
{
    int object = 0;
    // An address above 4 GiB needs both words.
    void* const high = reinterpret_cast<void*>(uintptr_t{0x7ffd12345678});
    // A stack address, a high address and null cover both words and the empty case.
    for (void* pointer : {static_cast<void*>(&object), high, static_cast<void*>(nullptr)})
    {
        const TVariableValue argument = MakeScriptObjectArgument(pointer);
        EXPECT_EQ(argument.type, 6);
        EXPECT_EQ(argument.scalar.integer, 0);
        EXPECT_EQ(argument.GetInt64(), static_cast<int64_t>(reinterpret_cast<uintptr_t>(pointer)));
        EXPECT_EQ(ReadScriptObjectArgument(argument), pointer);
    }
    // The same bits as a 64-bit integer read as null, since that value is not of type 6.
    EXPECT_EQ(ReadScriptObjectArgument(TVariableValue::Int64(0x7ffd12345678)), nullptr);
    EXPECT_EQ(ReadScriptObjectArgument(TVariableValue::Int(1)), nullptr);
}

} // namespace
