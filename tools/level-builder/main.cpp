// level-builder SOURCE OUTPUT
// Builds one level's repository (README.md beside this file) from its
// source, content/levels/NAME.level, into OUTPUT: the engine's and the
// common content every repository carries, read from the content folder
// that holds the source's folder, then the level's own objects, saved with
// the engine's cluster writer and packed. Errors go to standard error as
// "FILE(LINE): error: TEXT"; the exit code is then 1 and no output is left.
// It opens no window and needs no display.
#include "tools/content/OutputFile.h"
#include "core/cluster/TCluster.h"
#include "core/math/TRandom.h"
#include "core/system/TFileSystemLock.h"
#include "engine/system/managers/TManagerManager.h"
#include "qgame/effects/TEffectsManager.h"
#include "tools/content/CommonContent.h"
#include "tools/content/EffectsContent.h"
#include "tools/level-builder/LevelNames.h"
#include "tools/level-builder/TLevelBuilder.h"
#include "tools/level-builder/TLevelSource.h"
#include "tools/CoreFirst.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// The level statement's code checked against the source's file name; the
// level's place among the repository ids, 0 with the error.
int CheckLevel(const TLevelSource& source, const std::string& path, TContentError& error)
{
    const TLevelStatement* level = nullptr;
    for (const TLevelStatement& statement : source.Statements())
        if (statement.kind == "level")
        {
            if (level)
                return FailContent(error, statement.file, statement.line, "duplicate name 'level'"), 0;
            level = &statement;
        }
    if (!level)
        return FailContent(error, path, 0, "missing statement 'level'"), 0;
    const int64_t code = level->Integer("code", 0);
    const int number = code >= -12 && code <= 24 ? LevelNumber(static_cast<int>(code)) : 0;
    if (number == 0)
        return FailContent(error, level->file, level->line, "bad value '" + level->Find("code")->text + "' for 'code'"),
               0;
    const std::string name = LevelName(static_cast<int>(code)), file = fs::path(path).stem().string();
    if (name != file)
        return FailContent(error, level->file, level->line,
                           "level code " + std::to_string(code) + " names '" + name + "', not '" + file + "'"),
               0;
    return number;
}

bool WritePacked(const RepositoryBuilder& repository, const std::string& path)
{
    const std::string temporary = path + ".tmp";
    // The engine's packer opens its files through the file system, which
    // the game opens once its data folder is named.
    g_FileSystemLock->Unlock(TName("."));
    std::error_code failure;
    if (repository.Write(temporary, true))
        fs::rename(temporary, path, failure);
    else
        failure = std::make_error_code(std::errc::io_error);
    if (failure)
        fs::remove(temporary, failure);
    return fs::exists(path);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: level-builder SOURCE OUTPUT\n");
        return 2;
    }
    const std::string path = argv[1], output = argv[2];
    if (!ClearOutput(output))
        return 1;

    TLevelSource source;
    TContentError error;
    int number = 0;
    if (!source.Read(path, error) || (number = CheckLevel(source, path, error)) == 0)
    {
        std::fprintf(stderr, "%s\n", error.Format().c_str());
        return 1;
    }

    g_Cluster->__BuildTypeTable();
    // The same bytes at every build: whatever draws from the shared generator
    // while the data is made (a parked prop's place, say) draws the same numbers.
    g_Random.Seed(1);
    // Records are made as between the managers' start and end.
    g_ManagerManager->CreateSystem(TName("level-builder", 1));
    g_ManagerManager->Initialize();

    const fs::path sourceFolder = fs::absolute(path).parent_path();
    const std::string content = sourceFolder.parent_path().string();
    TCommonContent common(RepositoryIds::Level(number));
    common.engine.addedFolders = {sourceFolder.string()};
    // The sky's dome, shaders and pictures lie beside its description.
    const std::string skyFolder = TLevelBuilder::SkyFolder(source.Statements());
    if (!skyFolder.empty())
        common.engine.addedFolders.push_back(skyFolder);
    // So do the rain's shader and vertex format beside its drops' picture;
    // the drops and the trails are painted with the engine's textures.
    const std::string weatherFolder = TLevelBuilder::WeatherFolder(source.Statements());
    if (!weatherFolder.empty())
        common.engine.addedFolders.push_back(weatherFolder);
    common.engine.addedPictures = TLevelBuilder::PictureFiles(source.Statements());
    // Each machine's engine and brake sounds join the
    // common content's sounds, which are installed with it.
    int cutterSounds = -1;
    int pullerSounds = -1;
    int fellerSounds = -1;
    int lifterSounds = -1;
    int truckSounds = -1;
    int chipTruckSounds = -1;
    for (const TLevelStatement& statement : source.Statements())
    {
        if (statement.kind == "cutter" && cutterSounds < 0)
            cutterSounds = AddVehicleSounds(common.sounds, "Cutter", nullptr);
        if (statement.kind == "puller" && pullerSounds < 0)
            pullerSounds = AddVehicleSounds(common.sounds, "TruckPuller", nullptr);
        if (statement.kind == "feller" && fellerSounds < 0)
            fellerSounds = AddVehicleSounds(common.sounds, "Feller", nullptr);
        if (statement.kind == "lifter" && lifterSounds < 0)
            lifterSounds = AddVehicleSounds(common.sounds, "TractorLifter", nullptr);
        if (statement.kind == "truck" && truckSounds < 0)
            truckSounds = AddVehicleSounds(common.sounds, "Truck", nullptr);
        if (statement.kind == "chiptruck" && chipTruckSounds < 0)
            chipTruckSounds = AddVehicleSounds(common.sounds, "ChipTruck", nullptr);
    }
    TVertexFormats formats;
    int result = 0;
    if (!TLevelBuilder::AddSounds(source.Statements(), common.sounds, error) ||
        !BuildCommonContent(content, common, error) ||
        !ReadVertexFormats(content + "/engine/vertex-formats.txt", formats, error))
        result = 1;
    // The level's objects live in the builder until the image is saved.
    TLevelBuilder builder(formats, common.engine.repository, common.linked);
    builder.SetSounds(&common.sounds);
    if (result == 0 && cutterSounds >= 0)
        builder.UseCutterSounds(common.sounds.GameSound(cutterSounds));
    if (result == 0 && pullerSounds >= 0)
        builder.UsePullerSounds(common.sounds.GameSound(pullerSounds));
    if (result == 0 && fellerSounds >= 0)
        builder.UseFellerSounds(common.sounds.GameSound(fellerSounds));
    if (result == 0 && lifterSounds >= 0)
        builder.UseLifterSounds(common.sounds.GameSound(lifterSounds));
    if (result == 0 && truckSounds >= 0)
        builder.UseTruckSounds(common.sounds.GameSound(truckSounds));
    if (result == 0 && chipTruckSounds >= 0)
        builder.UseChipTruckSounds(common.sounds.GameSound(chipTruckSounds));
    // The presets name the engine's textures, made with the common content.
    TEffectsContent effects;
    if (result != 0 || !builder.Build(source.Statements(), error) ||
        !BuildEffects(content + "/effects/presets.txt", effects, error) || !builder.ApplyEffects(effects, error))
    {
        std::fprintf(stderr, "%s\n", error.Format().c_str());
        result = 1;
    }
    else
    {
        std::vector<TClusterManager*> managers = CommonContentManagers();
        for (TClusterManager* manager : TLevelBuilder::Managers())
            managers.push_back(manager);
        managers.push_back(g_EffectsManager);
        const std::vector<uint8_t> image = SaveEngineCluster(managers);
        common.engine.repository.SetClusterImage(image);
        if (image.empty() || !WritePacked(common.engine.repository, output))
        {
            std::fprintf(stderr, "%s(0): error: unable to write the repository\n", output.c_str());
            result = 1;
        }
    }
    // The managers' arrays refer to the content's storage: they let go of it
    // before it goes.
    g_Cluster->__ClearStaticArrays();
    g_ManagerManager->Finalize();
    return result;
}
