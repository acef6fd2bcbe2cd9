// The level's dynamic sky: the description its "sky" statement names, built
// by the content library on the node "Sky" once every mesh of the level is
// made (making meshes moves the mesh array the dome is found in). The sky turns the sun's node and
// colours its light with the time of day, so that the level keeps one
// sunlight: the "sun" statement's, which must come first.
#include "tools/level-builder/TLevelBuilder.h"

#include "tools/content/SkyContent.h"

#include "core/cluster/TCluster.h"

#include <filesystem>

namespace {

std::string SkyDescription(const TLevelStatement& statement)
{
    return (std::filesystem::path(statement.file).parent_path() / statement.Text("file", "")).string();
}

} // namespace

std::string TLevelBuilder::SkyFolder(const std::vector<TLevelStatement>& statements)
{
    for (const TLevelStatement& statement : statements)
        if (statement.kind == "sky")
            return std::filesystem::path(SkyDescription(statement)).parent_path().string();
    return std::string();
}

bool TLevelBuilder::_Sky(const TLevelStatement& statement, TContentError& error)
{
    if (!_Name(statement, "Sky", error))
        return false;
    if (sunNode < 0)
        return FailContent(error, statement.file, statement.line, "missing statement 'sun'");
    skyFile = SkyDescription(statement);
    skyStatement = statement;
    // The atmosphere points at its dome, shaders and pictures: they need no
    // user ids, which the level's objects run short of.
    std::vector<std::string> records;
    if (!SkyRecordNames(skyFile, records, error))
        return false;
    for (const std::string& name : records)
        g_Cluster->RemoveUserId(TName(name.c_str()));
    return true;
}

bool TLevelBuilder::_MakeSky(TContentError& error)
{
    if (skyFile.empty())
        return true;
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    const int node = _AddNode("Sky", origin, 0.0f, false);
    if (node < 0)
        return FailContent(error, skyStatement.file, skyStatement.line, "more than 4096 nodes");
    sky = std::make_unique<TSkyContent>();
    return BuildSky(skyFile, &nodes[node], &nodes[sunNode], repository, *sky, error);
}
