/*
 * Checks that a named mutex tells a first holder from a later one, within one process and between
 * two. Holders of one name are created in turn and each is asked whether the name was already
 * taken. The test with two processes steps parent and child through a pair of pipes, so each check
 * runs while it is known who holds the lock.
 */
#include "core/system/TMutex.h"

#include "PlatformFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using ::testing::HasSubstr;

using TMutexTest = PlatformTest;

TEST_F(TMutexTest, ASecondHolderInThisProcessFindsItTaken)
{
    TMutex first("Global\\Quellary.Test");
    EXPECT_FALSE(first.AlreadyExists());
    // The lock is a file in the temp folder: the backslash of the name becomes a dot and ".mutex"
    // is appended.
    EXPECT_TRUE(std::filesystem::exists(TempFolder() + "Global.Quellary.Test.mutex"));
    {
        TMutex second("Global\\Quellary.Test");
        EXPECT_TRUE(second.AlreadyExists());
        TMutex other("Global\\Quellary.Other");
        EXPECT_FALSE(other.AlreadyExists());
    }
    // The second holder has already left its scope, so closing the first one leaves the name free
    // for the third.
    first.Close();
    TMutex third("Global\\Quellary.Test");
    EXPECT_FALSE(third.AlreadyExists());
}

TEST_F(TMutexTest, AnotherProcessHoldingItMakesItExist)
{
    const char* name = "Global\\Quellary.Instance";
    int held[2];
    int release[2];
    ASSERT_EQ(pipe(held), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        close(held[0]);
        close(release[1]);
        TMutex mutex(name);
        const char taken = mutex.AlreadyExists() ? 'n' : 'y';
        if (write(held[1], &taken, 1) != 1)
            _exit(2);
        char ignored;
        while (read(release[0], &ignored, 1) > 0)
        {
        }
        _exit(0); // the system releases the lock with the process
    }
    // With the parent's copy closed, a child that dies before writing makes the read below return
    // 0 instead of blocking forever.
    close(held[1]);
    close(release[0]);
    char taken = 0;
    ASSERT_EQ(read(held[0], &taken, 1), 1);
    EXPECT_EQ(taken, 'y');
    {
        TMutex mutex(name);
        EXPECT_TRUE(mutex.AlreadyExists());
    }
    // This is the last open write end, as the child closed its own copy, so the child's read
    // returns 0 and its loop ends.
    close(release[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(held[0]);

    TMutex after(name);
    EXPECT_FALSE(after.AlreadyExists());
}

TEST_F(TMutexTest, AMutexThatCannotBeMadeIsLoggedAndDoesNotExist)
{
    const std::string name(300, 'm');
    TMutex mutex(name.c_str());
    EXPECT_FALSE(mutex.AlreadyExists());
    EXPECT_THAT(LogText(), HasSubstr("\"LogWinError(): error: 36: CreateMutex: File name too long\""));
}

} // namespace
