// The level-builder program: its errors for faulty sources with their file
// and line, includes, and the repository it writes for the shipped
// tutorial 1 (same bytes every run).
#include "TemporaryFolder.h"

#include "tools/content/RepositoryIds.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// Result of one run of the level builder. The tests compare the error text as a whole, so a stray
// warning counts as a difference.
struct LevelBuilderOutcome
{
    // The exit code: 0 for a level written, 1 for a fault in the source or the output path, 2 for
    // a wrong command line. It is -1 if the shell did not exit normally.
    int status;
    std::string errors;
};

// Starts a new process for each call, so no state passes from one build to the next except through
// files. The paths in the arguments are relative to the current folder, and the program repeats
// them in its messages as they were typed.
LevelBuilderOutcome RunLevelBuilder(const std::string& arguments)
{
    // Only standard error is caught; each run overwrites errors.txt, so the text has to be read
    // before the next run, as the return below does.
    const std::string command = std::string(LEVEL_BUILDER_PATH) + " " + arguments + " 2> errors.txt";
    const int status = std::system(command.c_str());
    // Decodes the wait status that std::system returns; WEXITSTATUS has a meaning only when
    // WIFEXITED holds.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadWholeFile("errors.txt")};
}

// Replaces the file's content. It does not create folders, and a stream that fails to open does
// not throw, so a test must make the folder first or the program will find no source. Binary mode
// keeps line ends as written, which the expected line numbers count on.
void WriteText(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

TEST(LevelBuilderToolTest, WithoutTwoArgumentsItPrintsItsUsage)
{
    TemporaryFolder folder;
    const LevelBuilderOutcome outcome = RunLevelBuilder("only-one");
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.errors, "usage: level-builder SOURCE OUTPUT\n");
}

// Works on a lone source file with no content folder around it. That is enough because these
// faults come from reading statements, keys and values, from includes and from the early check of
// the sounds.
TEST(LevelBuilderToolTest, FaultsAreReportedAtTheirFileAndLineAndLeaveNoOutput)
{
    struct Case
    {
        const char* source;
        // The full message without its line end, which the comparison adds.
        const char* error;
    };
    // Each source is the tutorial's file; the faults stop the reading
    // before any content is built.
    const Case cases[] = {
        {"levle code=21 type=5\n", "level_tutorial1.level(1): error: unknown statement 'levle'"},
        {"# comment\n\nlevel code=21 type=5 speed=3\n",
         "level_tutorial1.level(3): error: unknown key 'speed' for 'level'"},
        {"level type=5\n", "level_tutorial1.level(1): error: missing key 'code' for 'level'"},
        {"level code=abc type=5\n", "level_tutorial1.level(1): error: bad value 'abc' for 'code'"},
        {"level code=2.5 type=5\n", "level_tutorial1.level(1): error: bad value '2.5' for 'code'"},
        {"level code=21 type=5 time=fast\n", "level_tutorial1.level(1): error: bad value 'fast' for 'time'"},
        {"level code=21 type=5 type=6\n", "level_tutorial1.level(1): error: bad value '6' for 'type'"},
        {"level code=21 type=5 logs\n", "level_tutorial1.level(1): error: bad value '' for 'logs'"},
        {"level code=21 type=5\nsawmill position=1,2\n",
         "level_tutorial1.level(2): error: bad value '1,2' for 'position'"},
        {"level code=21 type=5\nsawmill position=1,2,3,4\n",
         "level_tutorial1.level(2): error: bad value '1,2,3,4' for 'position'"},
        {"level code=21 type=5\ninclude \"site.inc\n", "level_tutorial1.level(2): error: bad value '\"site.inc' for 'include'"},
        {"level code=21 type=5\ninclude site.inc\n", "level_tutorial1.level(2): error: bad value 'site.inc' for 'include'"},
        {"level code=21 type=5\ninclude \"missing.inc\"\n", "level_tutorial1.level(2): error: cannot open 'missing.inc'"},
        {"level code=3 type=0\n", "level_tutorial1.level(1): error: level code 3 names 'level3', not 'level_tutorial1'"},
        {"level code=-3 type=0\n", "level_tutorial1.level(1): error: bad value '-3' for 'code'"},
        {"level code=99999999999999999999 type=0\n",
         "level_tutorial1.level(1): error: bad value '99999999999999999999' for 'code'"},
        {"terrain size=64 cells=4\n", "level_tutorial1.level(0): error: missing statement 'level'"},
        {"level code=21 type=5\nlevel code=21 type=5\n", "level_tutorial1.level(2): error: duplicate name 'level'"},
        {"level code=21 type=5\ntree position=1,0,1\n", "level_tutorial1.level(2): error: missing key 'name' for 'tree'"},
        {"level code=21 type=5\ntree name=Oak position=1,0,1\n",
         "level_tutorial1.level(2): error: bad value 'Oak' for 'name'"},
        // The level's sounds are checked before the content is built.
        {"level code=21 type=5\ngroup name=\"/music\"\n", "level_tutorial1.level(2): error: bad value '/music' for 'name'"},
        {"level code=21 type=5\ngroup name=\"/master/a\"\ngroup name=\"/master/a\"\n",
         "level_tutorial1.level(3): error: duplicate name '/master/a'"},
        {"level code=21 type=5\nsound name=\"Creek\" position=0,0,0 group=\"/master/water\"\n",
         "level_tutorial1.level(2): error: bad value '/master/water' for 'group'"},
        {"level code=21 type=5\nsound name=\"Creek\" position=0,0,0\nsound name=\"Creek\" position=1,0,0\n",
         "level_tutorial1.level(3): error: duplicate name 'Creek'"},
        {"level code=21 type=5\nsound name=\"Creek\" position=0,0,0 frequency=19\n",
         "level_tutorial1.level(2): error: bad value '19' for 'frequency'"},
        {"level code=21 type=5\nsound name=\"Creek\" position=0,0,0 loop=2\n",
         "level_tutorial1.level(2): error: bad value '2' for 'loop'"},

    };
    for (const Case& c : cases)
    {
        // Made anew for each case, so a file left by one case can neither hide nor cause a failure
        // in the next.
        TemporaryFolder folder;
        // The name is part of the test: code 21 stands for "level_tutorial1", and a code that
        // names another level is itself one of the faults, as the case with code 3 shows.
        WriteText("level_tutorial1.level", c.source);
        const LevelBuilderOutcome outcome = RunLevelBuilder("level_tutorial1.level out.data");
        EXPECT_EQ(outcome.status, 1) << c.source;
        // Equality and not a search: reading must stop at the first fault and print that one line
        // only.
        EXPECT_EQ(outcome.errors, std::string(c.error) + "\n") << c.source;
        // The temporary name is checked too, since a half-written file there would be as much a
        // leftover as the output itself.
        EXPECT_FALSE(fs::exists("out.data") || fs::exists("out.data.tmp")) << c.source;
    }
}

// Seventeen reverb zones, one more than a level keeps.
std::string SeventeenReverbZones()
{
    std::string source = "level code=2 type=0\n";
    // Each zone gets its own name, R0 to R16; with equal names the duplicate check would report a
    // fault before the limit is reached.
    for (int i = 0; i < 17; ++i)
        source += "reverb name=\"R" + std::to_string(i) + "\" position=0,0,0 preset=\"Cave\" radius=5\n";
    return source;
}

// Faults found while the objects are made, after the content is built.
TEST(LevelBuilderToolTest, FaultsOfTheObjectsAreReportedAtTheirStatement)
{
    // Sources here use code=2 because they are all written to level2.level, and the code must
    // match the file's name.
    struct Case
    {
        // A string and not a pointer, because one source is built by a function: a pointer into
        // its returned string would dangle once the array is set up.
        std::string source;
        // Starts with the path as given on the command line, folders included, and lacks the line
        // end.
        const char* error;
    };
    const Case cases[] = {
        {"level code=2 type=0\ntree name=\"Grove_2\" position=0,0,0\n"
         "forest name=\"Grove\" center=0,0,0 radius=9 count=3\n",
         "content/levels/level2.level(3): error: duplicate name 'Grove_2'"},
        {"level code=2 type=0\nforest name=\"F\" center=0,0,0 radius=9 count=0\n",
         "content/levels/level2.level(2): error: bad value '0' for 'count'"},
        {"level code=2 type=11\n", "content/levels/level2.level(1): error: bad value '11' for 'type'"},
        {"level code=2 type=0 daytime=1\n", "content/levels/level2.level(1): error: bad value '1' for 'daytime'"},
        {"level code=2 type=0\nbushes center=0,0,0 radius=-1 count=3\n",
         "content/levels/level2.level(2): error: bad value '-1' for 'radius'"},
        {"level code=2 type=0\nterrain size=64 cells=256\n",
         "content/levels/level2.level(2): error: bad value '256' for 'cells'"},
        {"level code=2 type=0\nsun direction=0,0,0\n",
         "content/levels/level2.level(2): error: bad value '0,0,0' for 'direction'"},
        {"level code=2 type=0\nsawmill position=0,0,0\nsawmill position=9,0,9\n",
         "content/levels/level2.level(3): error: duplicate name 'Sawmill'"},
        // The lying trees keep the poses of 20 branches.
        {"level code=2 type=0\ntree name=\"T\" position=0,0,0 branches=21\n",
         "content/levels/level2.level(2): error: more than 20 branches"},
        {"level code=2 type=0\nforest name=\"F\" center=0,0,0 radius=9 count=2 branches=99\n",
         "content/levels/level2.level(2): error: more than 20 branches"},
        {"level code=2 type=0\ntree name=\"T\" position=0,0,0 branches=-1\n",
         "content/levels/level2.level(2): error: bad value '-1' for 'branches'"},
        // Logs spawn behind the sawmill, which must stand first.
        {"level code=2 type=0\nlogs count=4\n", "content/levels/level2.level(2): error: missing statement 'sawmill'"},
        // The sky drives the sun's light, which must stand first.
        {"level code=2 type=0\nsky file=\"../atmosphere/sky.txt\"\n",
         "content/levels/level2.level(2): error: missing statement 'sun'"},
        {"level code=2 type=0\nsawmill position=0,0,0\nlogs count=65\n",
         "content/levels/level2.level(3): error: bad value '65' for 'count'"},
        {"level code=2 type=0\nsawmill position=0,0,0\nlogs count=2\nlogs count=2\n",
         "content/levels/level2.level(4): error: duplicate name 'logs'"},
        // An orbit camera holds four presets.
        {"level code=2 type=0\ncutter position=0,0,0 presets=\"0,2,-6 0,3,-9 0,4,-12 0,5,-15 0,6,-18\"\n",
         "content/levels/level2.level(2): error: 5 camera presets (at most 4)"},
        {"level code=2 type=0\ncutter position=0,0,0 presets=\"0,2,-6 0,3\"\n",
         "content/levels/level2.level(2): error: bad value '0,2,-6 0,3' for 'presets'"},
        {"level code=2 type=0\ncutter position=0,0,0\ncutter position=9,0,9\n",
         "content/levels/level2.level(3): error: duplicate name 'Cutter'"},
        {"level code=2 type=0\nfeller position=0,0,0 presets=\"0,2,-6 0,3,-9 0,4,-12 0,5,-15 0,6,-18\"\n",
         "content/levels/level2.level(2): error: 5 camera presets (at most 4)"},
        {"level code=2 type=0\nfeller position=0,0,0 yaw=north\n",
         "content/levels/level2.level(2): error: bad value 'north' for 'yaw'"},
        {"level code=2 type=0\nfeller position=0,0,0\nfeller position=9,0,9\n",
         "content/levels/level2.level(3): error: duplicate name 'Feller_Vehicle'"},
        // The truck's paths run through two points at least.
        {"level code=2 type=0\ntruck position=0,0,0 path1=\"0,0,0 0,0,5\" path2=\"0,0,5\"\n",
         "content/levels/level2.level(2): error: 'path2' needs at least two points"},
        {"level code=2 type=0\ntruck position=0,0,0 path1=\"0,0,0 0,0\" path2=\"0,0,5 0,0,9\"\n",
         "content/levels/level2.level(2): error: bad value '0,0,0 0,0' for 'path1'"},
        {"level code=2 type=0\nlifter position=0,0,0\nlifter position=9,0,9\n",
         "content/levels/level2.level(3): error: duplicate name 'TractorLifter'"},
        // The machines' arrays hold one machine's records.
        {"level code=2 type=0\ncutter position=0,0,0\nfeller position=20,0,0\n",
         "content/levels/level2.level(3): error: a level holds either the cutter or the feller"},
        // A reverb zone names one of the sound manager's presets, and its
        // outer distance is at least its radius.
        {"level code=2 type=0\nreverb name=\"R\" position=0,0,0 preset=\"Jungle\" radius=5\n",
         "content/levels/level2.level(2): error: bad value 'Jungle' for 'preset'"},
        {"level code=2 type=0\nreverb name=\"R\" position=0,0,0 preset=\"Cave\" radius=0\n",
         "content/levels/level2.level(2): error: bad value '0' for 'radius'"},
        {"level code=2 type=0\nreverb name=\"R\" position=0,0,0 preset=\"Cave\" radius=5 outer=4.5\n",
         "content/levels/level2.level(2): error: bad value '4.5' for 'outer'"},
        {"level code=2 type=0\nreverb name=\"Sawmill\" position=0,0,0 preset=\"Cave\" radius=5\n"
         "sawmill position=0,0,0\n",
         "content/levels/level2.level(3): error: duplicate name 'Sawmill'"},
        {SeventeenReverbZones(), "content/levels/level2.level(18): error: more than 16 reverb zones"},
        // The cranes: the sawmill crane stands where it is placed, the truck
        // crane on the truck's trailer; no other crane.
        {"level code=2 type=0\ncrane name=\"Tower\" position=0,0,0\n",
         "content/levels/level2.level(2): error: bad value 'Tower' for 'name'"},
        {"level code=2 type=0\ncrane name=\"SawmillCrane1\"\n",
         "content/levels/level2.level(2): error: missing key 'position' for 'crane'"},
        {"level code=2 type=0\ncrane name=\"Crane\"\n",
         "content/levels/level2.level(2): error: the crane 'Crane' stands on the truck: no 'truck' statement"},
        {"level code=2 type=0\ncrane name=\"Crane\"\ncrane name=\"Crane\"\n",
         "content/levels/level2.level(3): error: duplicate name 'Crane'"},
        // The chip truck and the factory with its chip machine come together.
        {"level code=2 type=0\nchiptruck position=0,0,0\n",
         "content/levels/level2.level(2): error: missing statement 'factory'"},
        {"level code=2 type=0\nfactory position=0,0,0 machine=0,0,20\n",
         "content/levels/level2.level(2): error: missing statement 'chiptruck'"},
        {"level code=2 type=0\nfactory position=0,0,0\n",
         "content/levels/level2.level(2): error: missing key 'machine' for 'factory'"},
        {"level code=2 type=0\nfactory position=0,0,0 machine=0,0,20 machineyaw=east\n",
         "content/levels/level2.level(2): error: bad value 'east' for 'machineyaw'"},
        {"level code=2 type=0\nchiptruck position=0,0,0\nchiptruck position=9,0,9\n",
         "content/levels/level2.level(3): error: duplicate name 'ChipTruck'"},
        // An orbit camera's preset keeps the camera out of the buildings and
        // its machine in sight: the sawmill crane's first preset puts it some
        // 14 metres behind and 7 above the crane's pivot.
        {"level code=2 type=0\nsawmill position=-2,5.6,69\ncrane name=\"SawmillCrane1\" position=5,0,57\n",
         "content/levels/level2.level(3): error: camera preset 1 of 'SawmillCrane_Orbit_Camera' stands in 'Sawmill'"},
        {"level code=2 type=0\nsawmill position=5,0,50\ncrane name=\"SawmillCrane1\" position=5,0,57\n",
         "content/levels/level2.level(3): error: camera preset 1 of 'SawmillCrane_Orbit_Camera' sees its machine "
         "through 'Sawmill'"},
        // The weather, its shelters, the level's look and the trails.
        {"weather file=\"../weather/drops.txt\"\nlevel code=2 type=0\n",
         "content/levels/level2.level(1): error: missing statement 'level'"},
        {"level code=2 type=0\nweather file=\"../weather/drops.txt\" next=-1\n",
         "content/levels/level2.level(2): error: bad value '-1' for 'next'"},
        {"level code=2 type=0\nweather file=\"../weather/drops.txt\" rain=100000\n",
         "content/levels/level2.level(2): error: bad value '100000' for 'rain'"},
        {"level code=2 type=0\nweather file=\"../weather/drops.txt\" firstrain=2\n",
         "content/levels/level2.level(2): error: bad value '2' for 'firstrain'"},
        {"level code=2 type=0\nweather file=\"../weather/drops.txt\"\nweather file=\"../weather/drops.txt\"\n",
         "content/levels/level2.level(3): error: duplicate name 'weather'"},
        {"level code=2 type=0\nweather file=\"../ballistics/trail.txt\"\n",
         "content/levels/level2.level(2): error: the pictures hold no 'Texture_raindrop'"},
        {"level code=2 type=0\nroof position=0,0,0 size=4,0,4\n",
         "content/levels/level2.level(2): error: bad value '4,0,4' for 'size'"},
        {"level code=2 type=0\neffects haze=1.5\n", "content/levels/level2.level(2): error: bad value '1.5' for 'haze'"},
        {"level code=2 type=0\neffects hazecolor=1,2,0\n",
         "content/levels/level2.level(2): error: bad value '1,2,0' for 'hazecolor'"},
        {"level code=2 type=0\neffects clouds=-0.1\n",
         "content/levels/level2.level(2): error: bad value '-0.1' for 'clouds'"},
        {"level code=2 type=0\neffects dof=3\n", "content/levels/level2.level(2): error: bad value '3' for 'dof'"},
        {"level code=2 type=0\ntrails file=\"../weather/drops.txt\"\n",
         "content/levels/level2.level(2): error: the pictures hold no 'TrailTexture'"},
    };
    // One folder serves all the cases, unlike in the test above: they differ only in the level
    // file, which each case overwrites.
    TemporaryFolder folder;
    // The whole content tree is needed because these faults show up after the content is built.
    // The sources also name files relative to their own folder: "../weather/drops.txt" in
    // content/levels means content/weather/drops.txt.
    fs::copy(QUELLARY_CONTENT_ROOT, "content", fs::copy_options::recursive);
    for (const Case& c : cases)
    {
        // Must keep this name for every case, both for the level code and for the relative paths
        // inside the sources.
        WriteText("content/levels/level2.level", c.source);
        const LevelBuilderOutcome outcome = RunLevelBuilder("content/levels/level2.level out.data");
        EXPECT_EQ(outcome.status, 1) << c.source;
        // Nothing else may be printed, so the shipped content has to build without warnings for
        // these cases to pass.
        EXPECT_EQ(outcome.errors, std::string(c.error) + "\n") << c.source;
        // Checked after every case because the folder is shared: an output that slipped through
        // would still be there when the next case starts.
        EXPECT_FALSE(fs::exists("out.data")) << c.source;
    }
}

TEST(LevelBuilderToolTest, AMissingSourceCannotBeOpened)
{
    TemporaryFolder folder;
    const LevelBuilderOutcome outcome = RunLevelBuilder("level3.level out.data");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.errors, "level3.level(0): error: cannot open 'level3.level'\n");
}

// A previous output is removed before the build; an output path naming a
// folder (or a device) is refused and left as it stands.
TEST(LevelBuilderToolTest, AnOutputThatIsNoRegularFileIsRefusedAndKept)
{
    TemporaryFolder folder;
    // A source with a matching code and name, so that the output path is what the run is refused
    // for.
    WriteText("level3.level", "level code=3 type=0\n");
    // Making a folder under the output's name is the simplest way to get a path that exists but is
    // no regular file.
    fs::create_directories("out.data");
    const LevelBuilderOutcome outcome = RunLevelBuilder("level3.level out.data");
    EXPECT_EQ(outcome.status, 1);
    // The message names the output in the place where the others name a source; with no line to
    // point at, the number is 0.
    EXPECT_EQ(outcome.errors, "out.data(0): error: not a regular file\n");
    // The refusal must come before the removal of an old output: std::filesystem::remove would
    // delete an empty folder such as this one.
    EXPECT_TRUE(fs::is_directory("out.data"));
}

// Two includes deep, to show that each path is taken from the folder of the file that holds the
// include, and not from the source's folder or the current one.
TEST(LevelBuilderToolTest, AnIncludedFilesFaultNamesThatFileRelativeToItsIncluder)
{
    TemporaryFolder folder;
    // Has to come before the writes, since WriteText here creates no folders.
    fs::create_directories("levels/parts");
    WriteText("levels/level5.level", "level code=5 type=4\ninclude \"parts/outer.inc\"\n");
    // "inner.inc" is found as levels/parts/inner.inc. Taken from the source's folder it would be
    // levels/inner.inc, which does not exist, and the error would be about opening it.
    WriteText("levels/parts/outer.inc", "# the site\ninclude \"inner.inc\"\n");
    WriteText("levels/parts/inner.inc", "terrain size=64 cells=4\nforrest count=3\n");
    const LevelBuilderOutcome outcome = RunLevelBuilder("levels/level5.level out.data");
    EXPECT_EQ(outcome.status, 1);
    // Only the file with the fault is named; the chain of includes that reached it is not printed.
    EXPECT_EQ(outcome.errors, "levels/parts/inner.inc(2): error: unknown statement 'forrest'\n");
}

// The reader does not look for cycles as such: a limit on depth ends them, and also stops a long
// chain without a cycle.
TEST(LevelBuilderToolTest, AnIncludeCycleStopsAtTheEighthLevel)
{
    TemporaryFolder folder;
    WriteText("level1.level", "level code=1 type=1\ninclude \"a.inc\"\n");
    WriteText("a.inc", "include \"b.inc\"\n");
    WriteText("b.inc", "\ninclude \"a.inc\"\n");
    const LevelBuilderOutcome outcome = RunLevelBuilder("level1.level out.data");
    EXPECT_EQ(outcome.status, 1);
    // The source is depth 0; a.inc is read at depths 1, 3, 5 and 7, b.inc at
    // 2, 4, 6 and 8, where its include is refused.
    EXPECT_EQ(outcome.errors, "b.inc(2): error: includes nested deeper than 8\n");
}

// Tutorial 4's machines park props while they are made, each at a place
// drawn from the shared generator.
TEST(LevelBuilderToolTest, TheShippedLevelsGiveTheSameRepositoryEveryRun)
{
    // Level 5 carries the weather, haze and the heath's slot-9 materials.
    for (const char* level : {"level_tutorial1", "level_tutorial4", "level5"})
    {
        // Adds the level's name to each failure in the loop, which would otherwise not say which
        // level it was.
        SCOPED_TRACE(level);
        TemporaryFolder folder;
        // The level is read where it is shipped, so the files it names relative to its own folder
        // are found without a copy.
        const std::string source = std::string(QUELLARY_CONTENT_ROOT) + "/levels/" + level + ".level";
        // Fatal, because without a first output there is nothing to compare the second with.
        ASSERT_EQ(RunLevelBuilder(source + " first.data").status, 0);
        // A second name keeps both outputs. The run is a process of its own, so bytes that
        // depended on the time, on addresses or on unset memory could differ between the two
        // files.
        const LevelBuilderOutcome again = RunLevelBuilder(source + " second.data");
        ASSERT_EQ(again.status, 0) << again.errors;
        // Shipped levels must build without a single message, warnings included.
        EXPECT_EQ(again.errors, "");
        const std::string first = ReadWholeFile("first.data");
        // Two empty files would also be equal, so the size is checked before the comparison is
        // taken to mean something.
        EXPECT_GT(first.size(), 1000u);
        // As a plain truth value a mismatch prints one word; EXPECT_EQ would print both files.
        EXPECT_TRUE(first == ReadWholeFile("second.data"));
        // Packed by the engine's packer.
        EXPECT_EQ(first.compare(0, 4, "INDA"), 0);
        // Two working names are checked here, the second with ".raw" added; after a good run only
        // the output itself may remain.
        EXPECT_FALSE(fs::exists("first.data.tmp") || fs::exists("first.data.tmp.raw"));
    }
}

} // namespace
