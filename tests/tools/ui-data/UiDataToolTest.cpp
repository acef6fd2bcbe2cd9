// The ui-data program on copies of the shipped content: the two repositories
// it writes, and its errors for bad sources.
#include "TemporaryFolder.h"

#include "engine/system/resources/TRepositoryHeader.h"
#include "tools/content/RepositoryIds.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// The program's exit status, -1 when it did not exit by itself, and all it wrote to its error
// output.
struct UiDataOutcome
{
    int status;
    std::string errors;
};

// Runs the program in the current folder, where errors.txt is written too, so a TemporaryFolder
// must be in place before the call.
UiDataOutcome RunUiData(const std::string& arguments)
{
    const std::string command = std::string(UI_DATA_PATH) + " " + arguments + " 2> errors.txt";
    const int status = std::system(command.c_str());
    // std::system returns a wait status and not the exit code, hence the macros from sys/wait.h.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadWholeFile("errors.txt")};
}

// The shipped content folder, copied to "content" in the current folder.
void CopyShippedContent()
{
    // The copy is recursive because the sources lie in subfolders such as ui, lang and engine. The
    // tests overwrite files in this copy, so the shipped folder stays as it is.
    fs::copy(QUELLARY_CONTENT_ROOT, "content", fs::copy_options::recursive);
    fs::create_directory("out");
}

// The header at the start of a repository's bytes. Fewer bytes than a header, as from an empty
// file, are not read at all, and the header keeps its default state.
TRepositoryHeader HeaderOf(const std::string& bytes)
{
    TRepositoryHeader header;
    if (bytes.size() >= static_cast<size_t>(TRepositoryHeader::Size))
        header.Read(reinterpret_cast<const uint8_t*>(bytes.data()));
    return header;
}

// Checks the pair of files against each other: the menu's repository has a cluster and names the
// ui repository as its one dependency, while the ui repository has no cluster of its own.
TEST(UiDataToolTest, ShippedContentGivesTheSharedPixelsAndTheMenuCluster)
{
    TemporaryFolder folder;
    CopyShippedContent();
    const UiDataOutcome outcome = RunUiData("content out");
    // Stops here on failure and prints the program's messages, since the checks below need both
    // files.
    ASSERT_EQ(outcome.status, 0) << outcome.errors;
    // The error output must not mention an error even when the status is 0.
    EXPECT_EQ(outcome.errors.find("error"), std::string::npos) << outcome.errors;

    const std::string ui = ReadWholeFile("out/ui.data"), menu = ReadWholeFile("out/menu.data");
    const TRepositoryHeader uiHeader = HeaderOf(ui), menuHeader = HeaderOf(menu);
    EXPECT_EQ(TRepositoryHeader::isValid(nullptr, &uiHeader), 1);
    EXPECT_EQ(uiHeader.id, RepositoryIds::Ui);
    EXPECT_EQ(uiHeader.flags, 9u);
    // An offset of 0 stands for no cluster; the menu's must be greater than 0.
    EXPECT_EQ(uiHeader.clusterOffset, 0);
    EXPECT_EQ(TRepositoryHeader::isValid(nullptr, &menuHeader), 1);
    EXPECT_EQ(menuHeader.id, RepositoryIds::Menu);
    // An assertion, so that dependencies[0] is not looked at unless there is exactly one.
    ASSERT_EQ(menuHeader.dependencyCount, 1);
    EXPECT_EQ(menuHeader.dependencies[0], RepositoryIds::Ui);
    ASSERT_GT(menuHeader.clusterOffset, 0);
    // The cluster offset counts from the start of the file, and the cluster opens with these four
    // characters. The assertion above keeps a bad offset from reaching compare.
    EXPECT_EQ(menu.compare(menuHeader.clusterOffset, 4, "QCMH"), 0);
    // No temporary file may be left beside the finished ones.
    EXPECT_FALSE(fs::exists("out/ui.data.tmp") || fs::exists("out/menu.data.tmp"));

    // The same sources give the same bytes.
    fs::create_directory("again");
    ASSERT_EQ(RunUiData("content again").status, 0);
    // Compared inside EXPECT_TRUE, so a difference does not print two whole binary files.
    EXPECT_TRUE(ReadWholeFile("again/ui.data") == ui);
    EXPECT_TRUE(ReadWholeFile("again/menu.data") == menu);
}

// Each case replaces one source in a fresh copy of the shipped content, so the fault under test is
// the one difference from content that the program accepts. The message must name the file and the
// line, and no output may remain, not even one from before the run.
TEST(UiDataToolTest, BadSourcesAreReportedWithTheirFileAndLineAndLeaveNoOutput)
{
    // The file is relative to the content folder and is replaced whole by the text. The error
    // holds the start of the expected output, so a long message may be given in part.
    struct Case
    {
        const char* file;
        std::string text;
        std::string error;
    };
    std::string tooMany;
    for (int i = 0; i <= 128; ++i)
        tooMany += "action" + std::to_string(i) + "\n";
    const Case cases[] = {
        {"actions.inc", "menuup\nmenu down\n", "content/actions.inc(2): error: a line is one action name"},
        {"actions.inc", "menuup\n# twice\nmenuup\n", "content/actions.inc(3): error: action 'menuup' is declared twice"},
        {"actions.inc", tooMany, "content/actions.inc(129): error: at most 128 actions"},
        {"ui/textures.txt", "texture ui.black 4 4\nrect 0 0 5 4 0xFF000000\n",
         "content/ui/textures.txt(2): error: a rect lies inside its texture and is not empty"},
        {"ui/textures.txt", "texture big 1025 4\n",
         "content/ui/textures.txt(1): error: a texture's width and height run from 1 to 1024 (to 2048 with "
         "mipmaps)"},
        {"ui/textures.txt", "texture big 2049 4 mipmaps\n",
         "content/ui/textures.txt(1): error: a texture's width and height run from 1 to 1024"},
        {"ui/textures.txt", "gradient 0 0 8 8 0xFF000000 0xFFFFFFFF\n",
         "content/ui/textures.txt(1): error: a gradient line needs a texture before it"},
        {"ui/textures.txt", "texture t 8 8\ngradient 0 0 8 8 0xFF000000 0xFFFFFFFF sideways\n",
         "content/ui/textures.txt(2): error: a gradient runs down, or 'across'"},
        {"ui/textures.txt", "texture t 8 8\nborder 0 0 8 8 0 0xFF000000\n",
         "content/ui/textures.txt(2): error: a border's width runs from 1 to 64"},
        {"ui/textures.txt", "texture t 8 8\ngrain 0 0 8 9 1 4\n",
         "content/ui/textures.txt(2): error: a grain lies inside its texture and is not empty"},
        {"ui/textures.txt", "texture t 8 8\ngrain 0 0 8 8 1 0\n",
         "content/ui/textures.txt(2): error: a grain takes a seed (0 up) and an amount from 1 to 128"},
        {"ui/textures.txt", "texture t 8 8\ntriangle 0 0 9 0 0 8 0xFF000000\n",
         "content/ui/textures.txt(2): error: a triangle's points lie on its texture"},
        {"ui/textures.txt", "texture t 8 8\ndisc 4 4 3 red\n",
         "content/ui/textures.txt(2): error: a disc's colour is 0xAARRGGBB"},
        {"ui/textures.txt", "texture t 64 32\ntext 0 20 16 NoFace.ttf 0xFFFFFFFF left \"A\"\n",
         "content/ui/textures.txt(2): error: font face 'NoFace.ttf' is not installed (Debian package "
         "fonts-dejavu-core)"},
        {"ui/textures.txt", "texture t 64 32\ntext 0 20 16 DejaVuSans.ttf 0xFFFFFFFF middle \"A\"\n",
         "content/ui/textures.txt(2): error: a text is aligned 'left', 'centre' or 'right'"},
        {"ui/textures.txt", "texture t 64 32\ntext 0 20 16 DejaVuSans.ttf 0xFFFFFFFF left \"A\n",
         "content/ui/textures.txt(2): error: a quoted text has no closing quote"},
        {"ui/textures.txt", "texture t 8 8\nspray 0 0 8 8 0xFF000000\n",
         "content/ui/textures.txt(2): error: a line is 'texture NAME WIDTH HEIGHT [mipmaps]' or one of"},
        {"ui/icons.txt", "icon \"Arrow Up\" ui.nothing\n", "content/ui/icons.txt(1): error: unknown texture 'ui.nothing'"},
        {"ui/icons.txt", "icon \"Arrow Up ui.arrow.up\n",
         "content/ui/icons.txt(1): error: a quoted name has no closing quote"},
        {"ui/icons.txt", "icon Bar ui.bar states 0 0 0 0 0 1\n",
         "content/ui/icons.txt(1): error: icon 'Bar' shows a frame past its frames"},
        {"ui/styles.txt", "style \"BackStyle\" icon \"Nothing\"\n",
         "content/ui/styles.txt(1): error: unknown icon 'Nothing'"},
        {"ui/styles.txt", "style A\nstyle A\n", "content/ui/styles.txt(2): error: style 'A' is made twice"},
        {"ui/fonts.txt", "font \"Fontin 18\" NoSuchFace.ttf 18\n",
         "content/ui/fonts.txt(1): error: font face 'NoSuchFace.ttf' is not installed (Debian package "
         "fonts-dejavu-core)"},
        {"ui/fonts.txt", "font \"Fontin 18\" DejaVuSans.ttf 18\nfont Big DejaVuSans.ttf 65\n",
         "content/ui/fonts.txt(2): error: a font's size runs from 6 to 64 pixels"},
        {"ui/fonts.txt", "font \"Fontin 18\" DejaVuSans.ttf 18 outline\n",
         "content/ui/fonts.txt(1): error: a line is 'font NAME FACE SIZE [shadow]'"},
        {"ui/styles.txt", "style \"BackStyle\" font \"Fontin 99\" 99\n",
         "content/ui/styles.txt(1): error: unknown font 'Fontin 99'"},
        {"ui/cursor.txt", "cursor \"Mouse\" ui.cursor 0 0 click\n",
         "content/ui/cursor.txt(1): error: action 'click' is not declared"},
        {"ui/cursor.txt", "cursor \"Mouse\" ui.cursor 0 32 mouseclick\n",
         "content/ui/cursor.txt(1): error: a cursor's hot spot lies on its texture"},
        {"lang/Deutsch.txt", "MainTitle = Timberfall\nMainTitle = Timberfall\n",
         "content/lang/Deutsch.txt(2): error: text 'MainTitle' is given twice"},
        {"lang/Deutsch.txt", "MainTitle Timberfall\n", "content/lang/Deutsch.txt(1): error: a line is 'id = text'"},
        {"lang/Slovensko.txt", "# nothing but the title\nMainTitle = Timberfall\n",
         "content/lang/Slovensko.txt(0): error: text '16:10' is missing"},
        {"lang/English.txt", "MainTitle = \xC3\n", "content/lang/English.txt(1): error: the text is no UTF-8"},
        {"engine/views.txt", "camera focal\n", "content/engine/views.txt(1): error: camera 'focal' needs a number"},
    };
    for (const Case& bad : cases)
    {
        // A new folder for each case, as the case before has spoilt its copy of the content.
        TemporaryFolder folder;
        CopyShippedContent();
        // The stream is a temporary and closes with the statement, so the text is on disk before
        // the program starts.
        std::ofstream(fs::path("content") / bad.file, std::ios::trunc) << bad.text;
        // Outputs of an earlier run, put there so that the check below proves a failed run removes
        // them and does not merely write nothing.
        std::ofstream("out/ui.data") << "stale";
        std::ofstream("out/menu.data") << "stale";
        const UiDataOutcome outcome = RunUiData("content out");
        EXPECT_EQ(outcome.status, 1) << bad.error;
        // Position 0 means that the output begins with the expected error; text after it is
        // allowed, and a different first error fails the case.
        EXPECT_EQ(outcome.errors.find(bad.error), 0u) << outcome.errors;
        EXPECT_FALSE(fs::exists("out/ui.data") || fs::exists("out/menu.data")) << bad.error;
    }
}

// The output folder is left out of the arguments. No content is copied, so the refusal has to come
// from the arguments alone.
TEST(UiDataToolTest, WrongCommandLineGivesTheUsage)
{
    TemporaryFolder folder;
    const UiDataOutcome outcome = RunUiData("content");
    // A wrong command line exits with 2, apart from the 1 that bad sources give.
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.errors, "usage: ui-data CONTENT OUTPUT\n");
}

} // namespace
