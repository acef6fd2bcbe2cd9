/*
 * Compares a class description with a table of expected values, for classes whose described fields
 * are all pointers.
 */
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
    // Left out of an entry, the count is a single pointer.
    int32_t count = 1;
};

struct TExpectedDescription
{
    // A reference, so the description must outlive this struct.
    TClassDescription& description;
    std::string name;
    uint16_t typeId;
    size_t size;
    std::vector<TExpectedPointer> pointers;
};

inline void ExpectDescription(const TExpectedDescription& expected)
{
    const TClassDescription& description = expected.description;
    EXPECT_EQ(description.GetName(), expected.name);
    EXPECT_EQ(description.GetTypeId(), expected.typeId);
    EXPECT_EQ(description.GetObjectSize(), static_cast<int32_t>(expected.size));
    // Fatal, unlike the checks above: it returns on a mismatch, so the loop never indexes past the
    // expected pointers.
    ASSERT_EQ(description.GetFieldCount(), static_cast<int>(expected.pointers.size()));
    for (int i = 0; i < description.GetFieldCount(); ++i)
    {
        const TFieldDescription& field = description.GetField(i);
        // The order matters too, as field i is compared with entry i.
        EXPECT_EQ(field.kind, TFieldDescription::Pointer);
        EXPECT_EQ(field.name, expected.pointers[i].name);
        EXPECT_EQ(field.offset, expected.pointers[i].offset);
        EXPECT_EQ(field.typeId, expected.pointers[i].typeId);
        EXPECT_EQ(field.count, expected.pointers[i].count);
    }
}
