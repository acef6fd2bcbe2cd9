#pragma once
// A manager system whose every worker record has a thread of its own,
// whatever the machine's processors.
#include "ManagerFixture.h"

class ManagerWorkersTest : public ManagerSystemTest
{
protected:
    void SetUp() override
    {
        ManagerSystemTest::SetUp();
        system->__SetThreadLimit(TManagerManager::MaxWorkers);
    }
};
