#pragma once
// A fresh name manager for each test, installed as the global one.
#include "core/system/TNameManager.h"
#include "core/system/TrackedMemory.h"

#include <gtest/gtest.h>

class NameManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { g_NameManager = TrackedNew<TNameManager>(); }
    void TearDown() override
    {
        TrackedDelete(g_NameManager);
        g_NameManager = nullptr;
    }
};
