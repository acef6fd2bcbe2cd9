// A process killed while it activates an update leaves every target wholly
// old or wholly new.
#include "updater/TUpdateApplier.h"

#include "UpdateInstallation.h"
#include "UpdaterFixture.h"
#include "core/stream/TMemoryStream.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using UpdateApplierKillTest = UpdaterTest;

constexpr int FileCount = 12;
constexpr size_t FileSize = 256 * 1024;

// The two versions of a file differ in every byte, because 101 is not a multiple of 256. A mix of
// old and new data therefore equals neither.
TBytes Content(int file, uint8_t version)
{
    TBytes bytes(FileSize);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(file * 17 + version * 101 + i % 251);
    return bytes;
}

// Kills its own process when activation reaches one action, or tells the
// parent through a pipe that activation began.
class TKillingListener : public TUpdateListener
{
public:
    void OnFile(const char*) override {}
    void OnStatus(int, const char*) override {}
    void OnProgress(int stage, float percent) override
    {
        if (stage != 6)
            return;
        // The comparison is exact, so a kill point must be the very float that is reported.
        // SIGKILL cannot be caught, so no cleanup runs.
        if (percent == killAt)
            raise(SIGKILL);
        if (signal >= 0 && percent == 0.0f)
        {
            const char byte = 1;
            (void)!write(signal, &byte, 1);
        }
    }

    float killAt = -1.0f;
    int signal = -1;
};

TEST_F(UpdateApplierKillTest, EveryTargetIsWhollyOldOrWhollyNew)
{
    TTestUpdate update;
    for (int i = 0; i < FileCount; ++i)
    {
        const std::string path = "data/file" + std::to_string(i) + ".bin";
        // Whole files and patches alternate, so both ways of making a new file are covered.
        if (i % 2)
            update.actions.push_back(WholeFileAction(path, Content(i, 2)));
        else
            update.actions.push_back(FilePatchAction(path, Content(i, 1), Content(i, 2)));
    }
    const TBytes payload = UpdatePayload(update);

    // A kill point of -1 lets the parent kill the child a moment after
    // activation began.
    for (const float killAt : {0.0f, 50.0f, 100.0f * (FileCount - 1) / FileCount, -1.0f})
    {
        SCOPED_TRACE(killAt);
        for (int i = 0; i < FileCount; ++i)
            WriteBytes("data/file" + std::to_string(i) + ".bin", Content(i, 1));
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            // Each side closes the pipe end it does not use. If the child dies early, the parent's
            // read() then returns 0 instead of waiting forever.
            close(pipeEnds[0]);
            TKillingListener killing;
            killing.killAt = killAt;
            killing.signal = killAt < 0.0f ? pipeEnds[1] : -1;
            g_UpdateListener = &killing;
            TMemoryStream stream;
            stream.Write(payload.data(), static_cast<int>(payload.size()));
            TUpdateApplier applier;
            // _exit() keeps the child from running the exit handlers and test teardown it
            // inherited from the parent.
            _exit(applier.Apply(&stream));
        }
        close(pipeEnds[1]);
        if (killAt < 0.0f)
        {
            char byte = 0;
            ASSERT_EQ(read(pipeEnds[0], &byte, 1), 1);
            usleep(100);
            kill(child, SIGKILL);
        }
        close(pipeEnds[0]);
        int status = 0;
        // Waiting for the child's end also ensures that no file changes any more while it is
        // compared.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The timed kill may come after the child has finished.
        if (killAt >= 0.0f || !WIFEXITED(status))
        {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        }

        int updated = 0;
        for (int i = 0; i < FileCount; ++i)
        {
            SCOPED_TRACE(i);
            const TBytes now = ReadBytes("data/file" + std::to_string(i) + ".bin");
            const bool isNew = now == Content(i, 2);
            EXPECT_TRUE(isNew || now == Content(i, 1));
            if (isNew)
                ++updated;
        }
        if (killAt >= 0.0f)
        {
            // Progress is reported before the action it names, so a kill at 50 percent leaves 50 *
            // 12 / 100 = 6 files new. Adding 0.5 rounds, since 1100 / 12 is not exact as a float.
            EXPECT_EQ(updated, static_cast<int>(killAt * FileCount / 100.0f + 0.5f));
        }
        // Clears what the killed run left, so the next kill point starts without it.
        std::filesystem::remove_all(".autoupdate");
    }
}

} // namespace
