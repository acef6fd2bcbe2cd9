// ui-data --intro CONTENT OUTPUT: intro.data, the common content built for
// the intro's id with the start-up slide show of CONTENT/intro. Run as a
// process of its own, as the common content is built once a process.
#include "IntroData.h"

#include "core/cluster/TCluster.h"
#include "core/math/TRandom.h"
#include "engine/system/managers/TManagerManager.h"
#include "tools/content/IntroContent.h"
#include "tools/content/OutputFile.h"

#include <cstdio>
#include <filesystem>

int WriteIntroData(const std::string& folder, const std::string& output)
{
    const std::string intro = output + "/intro.data";
    if (!ClearOutput(intro))
        return 1;

    g_Cluster->__BuildTypeTable();
    // The same bytes at every build: whatever draws from the shared generator
    // while the data is made (a parked prop's place, say) draws the same numbers.
    g_Random.Seed(1);
    g_ManagerManager->CreateSystem(TName("ui-data", 1));
    g_ManagerManager->Initialize();

    TCommonContent content(RepositoryIds::Intro);
    TIntroContent slides;
    TContentError error;
    int result = 0;
    if (!BuildIntroPictures(folder + "/intro", content.engine.repository, error) ||
        !BuildCommonContent(folder, content, error) ||
        !BuildIntroContent(folder + "/intro", slides, error))
    {
        std::fprintf(stderr, "%s\n", error.Format().c_str());
        result = 1;
    }
    else if (!WriteIntroRepository(content, intro))
    {
        std::fprintf(stderr, "%s(0): error: unable to write the repository\n", intro.c_str());
        result = 1;
    }
    g_Cluster->__ClearStaticArrays();
    g_ManagerManager->Finalize();
    return result;
}
