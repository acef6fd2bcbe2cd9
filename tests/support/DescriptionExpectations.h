#pragma once
// Expectations on a class description: its name, type id and object size,
// and its pointer fields in order.
#include "core/cluster/TClassDescription.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TExpectedPointer
{
    std::string name;
    int32_t offset;
    int32_t typeId;
    int32_t count = 1;
};

inline void ExpectDescription(const TClassDescription& description, const std::string& name, uint16_t typeId,
                              size_t size, const std::vector<TExpectedPointer>& pointers)
{
    EXPECT_EQ(description.GetName(), name);
    EXPECT_EQ(description.GetTypeId(), typeId);
    EXPECT_EQ(description.GetObjectSize(), static_cast<int32_t>(size));
    ASSERT_EQ(description.GetFieldCount(), static_cast<int>(pointers.size()));
    for (int i = 0; i < description.GetFieldCount(); ++i)
    {
        const TFieldDescription& field = description.GetField(i);
        EXPECT_EQ(field.kind, TFieldDescription::Pointer);
        EXPECT_EQ(field.name, pointers[i].name);
        EXPECT_EQ(field.offset, pointers[i].offset);
        EXPECT_EQ(field.typeId, pointers[i].typeId);
        EXPECT_EQ(field.count, pointers[i].count);
    }
}
