// The built program, headless with the shipped start-up script, on a level
// of the test's own whose image carries a vegetation block (key 122) of 100
// bytes: the vegetation manager refuses it with its line.
#include "LevelProgramFixture.h"

#include "core/cluster/TClusterManager.h"
#include "qgame/vegetation/TVegetationManager.h"

namespace {

// A raw block of 100 bytes under the vegetation's key.
class TShortVegetationBlock : public TClusterManager
{
public:
    TShortVegetationBlock() { g_Cluster->AddMemoryManager(this, TVegetationManager::MemoryKey); }
    ~TShortVegetationBlock() override { g_Cluster->RemoveMemoryManager(this); }
    int GetBlockCount() override { return 1; }
    int GetDataSize() override { return static_cast<int>(sizeof(bytes)); }
    int GetBlock(int, const void** data, int32_t* size) override
    {
        *data = bytes;
        *size = static_cast<int32_t>(sizeof(bytes));
        return 0;
    }
    uint8_t bytes[100] = {};
};

class VegetationProgramTest : public LevelProgramTest
{
};

TEST_F(VegetationProgramTest, ABlockOf100BytesIsRefusedWithItsLine)
{
    BeginLevel();
    BuildEngine();
    ASSERT_FALSE(HasFatalFailure());
    TShortVegetationBlock block;
    WriteLevel({&block});
    ASSERT_FALSE(HasFatalFailure());
    EditScript("resource.load \"level.data\"\n");
    const TProgramRun program = Run("'Shadow BB'");
    EXPECT_EQ(program.exitCode, 0) << program.errors;
    int refused = 0;
    for (const std::string& line : ErrorLines())
        refused += line.find("TVegetationManager::SetBlock(): error: block size 100 (152 expected)") != std::string::npos;
    EXPECT_EQ(refused, 1);
}

} // namespace
