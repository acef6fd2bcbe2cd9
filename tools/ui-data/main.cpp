// ui-data CONTENT OUTPUT
// ui-data --intro CONTENT OUTPUT
// Builds the front end's repositories (README.md beside this file) from the
// content folder into the output folder: ui.data, the pixels every
// repository shares, and menu.data, the front end's cluster; with --intro,
// intro.data, the start-up slide show's cluster (IntroData.cpp). Errors go to
// standard error as "FILE(LINE): error: TEXT"; the exit code is then 1 and
// no output is left. It opens no window and needs no display.
#include "tools/content/OutputFile.h"
#include "core/cluster/TCluster.h"
#include "core/math/TRandom.h"
#include "engine/system/managers/TManagerManager.h"
#include "IntroData.h"
#include "tools/content/CommonContent.h"
#include "tools/CoreFirst.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--intro")
        return WriteIntroData(argv[2], argv[3]);
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: ui-data CONTENT OUTPUT\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::string ui = std::string(argv[2]) + "/ui.data", menu = std::string(argv[2]) + "/menu.data";
    if (!ClearOutput(ui) || !ClearOutput(menu))
        return 1;
    std::error_code ignored;

    g_Cluster->__BuildTypeTable();
    // The same bytes at every build: whatever draws from the shared generator
    // while the data is made (a parked prop's place, say) draws the same numbers.
    g_Random.Seed(1);
    // Records are made as between the managers' start and end.
    g_ManagerManager->CreateSystem(TName("ui-data", 1));
    g_ManagerManager->Initialize();

    TCommonContent content(RepositoryIds::Menu);
    TContentError error;
    int result = 0;
    if (!BuildCommonContent(folder, content, error))
    {
        std::fprintf(stderr, "%s\n", error.Format().c_str());
        result = 1;
    }
    else if (!WriteRepositoryAtomically(content.ui, ui) || !WriteCommonRepository(content, menu))
    {
        std::fprintf(stderr, "%s(0): error: unable to write the repositories\n", argv[2]);
        std::filesystem::remove(ui, ignored);
        result = 1;
    }
    for (const std::string& warning : content.engine.warnings)
        std::fprintf(stderr, "%s\n", warning.c_str());
    // The managers' arrays refer to the content's storage: they let go of it
    // before it goes.
    g_Cluster->__ClearStaticArrays();
    g_ManagerManager->Finalize();
    return result;
}
