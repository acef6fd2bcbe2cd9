/*
 * Builds shaders, meshes, views and textures from readable sources into the running program's
 * managers, then saves those managers as a cluster image inside a repository file.
 * BuildEngineContent gathers the vertex formats first, then runs the builders in a fixed order;
 * bulk bytes go into content.repository, while the managers' records keep the repository id,
 * offset and size. Several managers refer to arrays owned by TEngineContent, so it has to live,
 * with those arrays unchanged, until WriteEngineRepository has taken the image. Making a record
 * can move earlier ones, which is why pointers are fetched again by name or index.
 */
#include "tools/content/EngineContent.h"

#include "tools/content/ContentLines.h"
#include "tools/content/ZeroedRecords.h"

#include "core/cluster/TCluster.h"
#include "core/stream/TMemoryStream.h"
#include "core/system/TNameManager.h"
#include "directx/render/meshes/TDxMeshData.h"
#include "directx/render/meshes/TDxMeshManager.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/render/meshes/TMeshManager.h"
#include "engine/render/scene/TRenderSceneManager.h"
#include "engine/render/materials/TTexture.h"
#include "engine/render/materials/TTextureManager.h"
#include "engine/render/scene/TViewport.h"
#include "engine/renderinterfaces/TViewportManager.h"
#include "tools/content/TextureContent.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Null both when there is no shader manager and when it is not the Direct3D one; callers must test
// for it.
TDxShaderManager* Shaders() { return dynamic_cast<TDxShaderManager*>(g_ShaderManager); }

bool BuildShaders(const std::string& folder, const TVertexFormats& formats, TEngineContent& content,
                  TContentError& error)
{
    TDxShaderManager* shaders = Shaders();
    if (!shaders)
        return FailContent(error, folder, 0, "the program has no Direct3D shader manager");

    TGlobalEffect global;
    const std::string globalPath = folder + "/global.fx";
    if (!CompileGlobalEffect(globalPath, global, error))
        return false;
    // A missing plug-in does not stop the build: the names are joined as "A, B" into one warning
    // and the work goes on.
    if (!global.missingPlugins.empty())
    {
        std::string names;
        for (const std::string& name : global.missingPlugins)
            names += (names.empty() ? "" : ", ") + name;
        content.warnings.push_back(globalPath + ": warning: this program has no plug-in for " + names +
                                   "; written as plain shared parameters");
    }
    shaders->SetGlobalParameters(global.table.data(), static_cast<int>(global.table.size()));
    shaders->SetGlobalEffect(global.effect.data(), static_cast<uint32_t>(global.effect.size()));
    shaders->WriteBlocks(true);

    // Every shader source, in name order; a content without shaders has no
    // folder for them.
    std::vector<std::string> paths;
    std::error_code failure;
    if (fs::exists(folder + "/shaders"))
    {
        for (const fs::directory_entry& entry : fs::directory_iterator(folder + "/shaders", failure))
            if (entry.is_regular_file() && entry.path().extension() == ".fx")
                paths.push_back(entry.path().string());
        if (failure)
            return FailContent(error, folder + "/shaders", 0, "unable to list the folder");
    }
    // Directory iteration has no fixed order, so the paths are sorted; otherwise the order of
    // shaders, variants and repository bytes could differ between runs.
    std::sort(paths.begin(), paths.end());
    // The added folders' shader sources lie in the folders themselves.
    for (const std::string& added : content.addedFolders)
    {
        std::vector<std::string> addedPaths;
        for (const fs::directory_entry& entry : fs::directory_iterator(added, failure))
            if (entry.is_regular_file() && entry.path().extension() == ".fx")
                addedPaths.push_back(entry.path().string());
        if (failure)
            return FailContent(error, added, 0, "unable to list the folder");
        // Each added folder is sorted on its own and appended, so the engine's shaders stay in
        // front and the folders keep the order of addedFolders.
        std::sort(addedPaths.begin(), addedPaths.end());
        paths.insert(paths.end(), addedPaths.begin(), addedPaths.end());
    }

    // Two passes: this one compiles each source, makes its shader and counts the variants; the
    // second fills the shaders in, when neither they nor the variant array will move any more.
    std::vector<TShaderSource> sources(paths.size());
    size_t variantCount = 0;
    for (size_t i = 0; i < paths.size(); ++i)
    {
        if (!CompileShaderSource(paths[i], formats, sources[i], error))
            return false;
        // The manager holds the shaders made so far from all folders, so a name used by both the
        // engine and an added folder is caught here.
        if (shaders->FindShader(TName(sources[i].name.c_str())))
            return FailContent(error, paths[i], 0, "shader '" + sources[i].name + "' is made twice");
        shaders->CreateShader(TName(sources[i].name.c_str(), 1));
        variantCount += sources[i].variants.size();
    }

    // The variant records lie in one array, which the image carries as type
    // 34; the shaders are complete once no more are made (making one may
    // move the others).
    content.variants.clear();
    content.variants.reserve(variantCount);
    for (const TShaderSource& source : sources)
        content.variants.insert(content.variants.end(), source.variants.begin(), source.variants.end());
    shaders->SetVariantRecords(content.variants.data(), static_cast<int>(content.variants.size()));
    // Start of the current shader's run in the shared array. This loop must visit the sources in
    // the order in which their variants were inserted: with 3 and then 2 variants, the first
    // shader gets records 0 to 2, the second starts at 3, and first ends at 5.
    size_t first = 0;
    for (const TShaderSource& source : sources)
    {
        auto* shader = static_cast<TDxShader*>(shaders->FindShader(TName(source.name.c_str())));
        shader->SetVariants(content.variants.data() + first, static_cast<int>(source.variants.size()));
        shader->globalTextureMask = source.globalTextureMask;
        // The compiled bytes go into the repository only; the shader record keeps where they lie.
        // AddBytes returns the offset, so id, offset and size must all belong to this one
        // repository.
        shader->repositoryId = content.repository.header.id;
        shader->offset = content.repository.AddBytes(source.effect);
        shader->size = static_cast<uint32_t>(source.effect.size());
        first += source.variants.size();
    }
    return true;
}

// Reads an unsigned number no greater than high. Base 0 accepts decimal, 0x hexadecimal and octal
// with a leading zero, so "010" is 8. value is written even when the result is false, so it may be
// used only after success.
bool Integer(const std::string& text, uint64_t high, uint64_t& value)
{
    // strtoull sets errno on overflow but does not clear it on success, so an old error would
    // otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    value = std::strtoull(text.c_str(), &end, 0);
    // A minus sign is refused by hand because strtoull accepts it and wraps, turning "-1" into a
    // huge value. An empty text needs its own test, since its end pointer also stands on the
    // terminating zero.
    return !text.empty() && text[0] != '-' && *end == 0 && errno == 0 && value <= high;
}

// Copies the value's memory as it stands, in the byte order of the machine running the tool. data
// must not point into bytes itself, because the insert may reallocate.
void Append(std::vector<uint8_t>& bytes, const void* data, size_t size)
{
    const auto* from = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), from, from + size);
}

// One vertex of a format from its words: floats for the float types, one
// number for a colour (0xAARRGGBB).
bool Vertex(const TVertexFormat& format, const std::vector<std::string>& words, std::vector<uint8_t>& bytes,
            std::string& reason)
{
    // Word 0 is the key "vertex", so the numbers start at 1. w runs on across the elements: for a
    // format with types 3 and 5, words 1 to 3 are floats and word 4 the colour, 16 bytes in all,
    // and w ends at 5, the word count.
    size_t w = 1;
    for (int e = 0; e < format.count; ++e)
    {
        const int type = format.aElement[e].type;
        // For types 1 to 4 the type number is also the count of floats. A failure may leave part
        // of the vertex in bytes, which does no harm because the caller then gives up the build.
        if (type >= 1 && type <= 4)
        {
            for (int k = 0; k < type; ++k, ++w)
            {
                float value = 0.0f;
                if (w >= words.size() || !ContentNumber(words[w], value))
                    return reason = "element " + std::to_string(e) + " needs " + std::to_string(type) + " numbers",
                           false;
                Append(bytes, &value, sizeof(value));
            }
        }
        else if (type == 5)
        {
            uint64_t colour = 0;
            // The bounds test comes first, so w moves on only when there is a word to read.
            if (w >= words.size() || !Integer(words[w++], 0xFFFFFFFFu, colour))
                return reason = "element " + std::to_string(e) + " needs a colour 0xAARRGGBB", false;
            const uint32_t packed = static_cast<uint32_t>(colour);
            Append(bytes, &packed, sizeof(packed));
        }
        else
            return reason = "element " + std::to_string(e) + " has a type meshes.txt cannot write", false;
    }
    // Too few words were caught in the loop; words left over here mean the line does not fit the
    // format.
    if (w != words.size())
        return reason = "the vertex has more numbers than its format", false;
    return true;
}

// "mesh NAME FORMAT", then its "vertex ..." lines and one "indices ..."
// line; every mesh data has one surface over all its indices.
bool BuildMeshes(const std::string& folder, const TVertexFormats& formats, TEngineContent& content,
                 TContentError& error)
{
    const std::string path = folder + "/meshes.txt";
    std::string text;
    if (!ReadContentFile(path, text, error))
        return false;
    if (!g_MeshManager)
        return FailContent(error, path, 0, "the program has no mesh manager");

    // The whole file is read into these before the manager is touched, because mesh data must be
    // complete when made. format points into the caller's formats, which stay unchanged during the
    // build.
    struct TMeshSource
    {
        std::string name;
        const TVertexFormat* format = nullptr;
        std::vector<uint8_t> vertices;
        int32_t vertexCount = 0;
        std::vector<uint16_t> indices;
        int line = 0;
    };
    std::vector<TMeshSource> meshes;
    for (TContentLines lines(text); lines.Next();)
    {
        const int number = lines.Number();
        const std::vector<std::string>& words = lines.Words();
        // A mesh line with another word count falls through to the errors below.
        if (words[0] == "mesh" && words.size() == 3)
        {
            const auto found = formats.find(words[2]);
            if (found == formats.end())
                return FailContent(error, path, number, "unknown vertex format '" + words[2] + "'");
            meshes.push_back({words[1], &found->second, {}, 0, {}, number});
            continue;
        }
        if (meshes.empty())
            return FailContent(error, path, number, "a vertex or index line needs a mesh before it");
        TMeshSource& mesh = meshes.back();
        std::string reason;
        if (words[0] == "vertex")
        {
            if (!Vertex(*mesh.format, words, mesh.vertices, reason))
                return FailContent(error, path, number, reason);
            ++mesh.vertexCount;
        }
        else if (words[0] == "indices")
        {
            // Indices are appended, so a long list may be spread over several lines of the same
            // mesh.
            for (size_t w = 1; w < words.size(); ++w)
            {
                uint64_t index = 0;
                if (!Integer(words[w], 0xFFFF, index))
                    return FailContent(error, path, number, "an index is a number below 65536");
                mesh.indices.push_back(static_cast<uint16_t>(index));
            }
        }
        else
            return FailContent(error, path, number, "a line is 'mesh NAME FORMAT', 'vertex ...' or 'indices ...'");
    }

    // All meshes are checked before any is made, so a file with a fault found here adds no mesh
    // data and no repository bytes. The empty test is needed beside the remainder test, as 0 % 3
    // is also 0.
    for (const TMeshSource& mesh : meshes)
    {
        if (mesh.vertexCount == 0 || mesh.indices.empty() || mesh.indices.size() % 3 != 0)
            return FailContent(error, path, mesh.line, "mesh '" + mesh.name + "' needs vertices and whole triangles");
        for (uint16_t index : mesh.indices)
            if (index >= mesh.vertexCount)
                return FailContent(error, path, mesh.line, "mesh '" + mesh.name + "' has an index past its vertices");
        if (g_MeshManager->FindMeshData(TName(mesh.name.c_str())))
            return FailContent(error, path, mesh.line, "mesh '" + mesh.name + "' is made twice");
    }
    // Making mesh data may move the earlier ones: each is complete when made.
    for (const TMeshSource& mesh : meshes)
    {
        auto* data = static_cast<TDxMeshData*>(g_MeshManager->CreateMeshData(TName(mesh.name.c_str(), 1)));
        data->SetVertexFormat(mesh.format);
        const int32_t indexCount = static_cast<int32_t>(mesh.indices.size());
        // One surface covers everything: all vertices from 0 and indexCount / 3 triangles, so 36
        // indices give 12.
        const TMeshSurface surface{0, 0, mesh.vertexCount, 0, indexCount / 3, nullptr};
        data->SetGeometry(mesh.vertexCount, indexCount, &surface, 1);
        // Vertices and indices form one block, with the indices straight after the last vertex.
        // Four vertices of 16 bytes and six indices make 64 + 12 = 76 bytes, the indices starting
        // at 64.
        std::vector<uint8_t> bytes = mesh.vertices;
        Append(bytes, mesh.indices.data(), mesh.indices.size() * sizeof(uint16_t));
        data->repositoryId = content.repository.header.id;
        data->offset = content.repository.AddBytes(bytes);
        data->size = static_cast<uint32_t>(bytes.size());
    }
    return true;
}

// "scene NAME", "queue FLAGS NAME", "camera KEY VALUE...", "set NAME",
// "viewport NAME LEFT TOP RIGHT BOTTOM [follow]"; '#' starts a comment.
bool BuildViews(const std::string& folder, TEngineContent& content, TContentError& error)
{
    const std::string path = folder + "/views.txt";
    std::string text;
    if (!ReadContentFile(path, text, error))
        return false;
    if (!g_CameraManager || !g_ViewportManager || !g_RenderSceneManager)
        return FailContent(error, path, 0, "the program has no camera, viewport or render scene manager");

    // These stay null until their line is read, and so enforce the order of lines: a scene before
    // its queues, the camera and the set before a viewport.
    TCamera* camera = nullptr;
    TViewportSet* set = nullptr;
    TRenderScene* scene = nullptr;
    // Made at full size at once, because the scene keeps pointers to single queues; an array that
    // grew would leave them dangling.
    content.renderQueues = ZeroedArray<TRenderQueue>(TRenderScene::MaxRenderQueues);
    int queueCount = 0;
    for (TContentLines lines(text); lines.Next();)
    {
        const int number = lines.Number();
        const std::vector<std::string>& words = lines.Words();
        if (words[0] == "scene" && words.size() == 2)
        {
            if (scene)
                return FailContent(error, path, number, "the content has one render scene");
            content.renderScenes = ZeroedArray<TRenderScene>(1);
            scene = &content.renderScenes[0];
            scene->name = TName(words[1].c_str(), 1);
        }
        else if (words[0] == "queue" && words.size() >= 3)
        {
            uint64_t flags = 0;
            if (!scene || queueCount == TRenderScene::MaxRenderQueues)
                return FailContent(error, path, number, "a queue needs a scene before it, which holds 16");
            if (!Integer(words[1], 15, flags))
                return FailContent(error, path, number, "a queue's flags are a number below 16");
            // The name is the rest of the line ("Alpha blend").
            std::string name = words[2];
            // The line was split into words, so the name is put together again with single spaces,
            // whatever spacing the file had.
            for (size_t w = 3; w < words.size(); ++w)
                name += " " + words[w];
            TRenderQueue& queue = content.renderQueues[queueCount];
            queue.name = TName(name.c_str(), 1);
            queue.flags = static_cast<uint32_t>(flags);
            // The scene's count and queueCount rise together; the latter also tells the manager
            // below how many of the array's entries are filled.
            scene->aRenderQueue[queueCount] = &queue;
            scene->renderQueueCount = ++queueCount;
        }
        else if (words[0] == "camera")
        {
            // With a single camera made here, no later creation in this function can move it, and
            // the viewports may keep the pointer.
            if (camera)
                return FailContent(error, path, number, "the content has one camera");
            camera = g_CameraManager->__CreateCamera(nullptr);
            // Fields come as KEY VALUE, but aperture takes two values and steps w once more. In
            // "camera focal 35 aperture 36 24 near 1" w goes 1, 3, then 4 by the extra step and on
            // to 6, the word "near". Fields not named keep what the camera was made with.
            for (size_t w = 1; w < words.size(); w += 2)
            {
                float value = 0.0f;
                float second = 0.0f;
                const bool pair = words[w] == "aperture";
                if (w + 1 >= words.size() || !ContentNumber(words[w + 1], value) ||
                    (pair && (w + 2 >= words.size() || !ContentNumber(words[w + 2], second))))
                    return FailContent(error, path, number, "camera '" + words[w] + "' needs a number");
                if (words[w] == "focal")
                    camera->focalLength = value;
                else if (pair)
                {
                    camera->apertureWidth = value;
                    camera->apertureHeight = second;
                    ++w;
                }
                else if (words[w] == "near")
                    camera->nearClip = value;
                else if (words[w] == "far")
                    camera->farClip = value;
                else if (words[w] == "fit" && value >= 0 && value <= static_cast<float>(TCamera::FitAngles))
                    camera->fitMode = static_cast<int32_t>(value);
                else
                    return FailContent(error, path, number, "unknown camera field '" + words[w] + "'");
            }
        }
        else if (words[0] == "set" && words.size() == 2)
        {
            if (set)
                return FailContent(error, path, number, "the content has one viewport set");
            content.viewportSets = ZeroedArray<TViewportSet>(1);
            set = &content.viewportSets[0];
            set->name = TName(words[1].c_str(), 1);
            // Handed over at once, unlike the scene and queues: the viewports are made through the
            // same manager, and set->count, tested below, is not raised by this function.
            g_ViewportManager->SetArray(TViewportSet::TypeId, set, 1);
        }
        else if (words[0] == "viewport" && (words.size() == 6 || (words.size() == 7 && words[6] == "follow")))
        {
            float rect[4];
            for (int k = 0; k < 4; ++k)
                if (!ContentNumber(words[2 + k], rect[k]))
                    return FailContent(error, path, number, "a viewport's rectangle is four numbers");
            if (!set || !camera)
                return FailContent(error, path, number, "a viewport needs the camera and a set before it");
            if (set->count == TViewportSet::MaxViewports)
                return FailContent(error, path, number, "a set holds 8 viewports");
            TViewport* viewport = g_ViewportManager->__CreateViewport(TName(words[1].c_str(), 1), 1);
            viewport->SetRect(rect[0], rect[1], rect[2], rect[3]);
            viewport->flags = TViewport::FlagDrawScenes | (words.size() == 7 ? TViewport::FlagFollowScreen : 0);
            viewport->SetCamera(camera);
            // A viewport line that stands before the scene line gets no scene, and that is not
            // reported.
            if (scene)
            {
                viewport->aRenderScene[0] = scene;
                viewport->renderSceneCount = 1;
            }
        }
        else
            return FailContent(error, path, number,
                        "a line is 'scene NAME', 'queue NAME FLAGS', 'camera ...', 'set NAME' or "
                        "'viewport NAME L T R B [follow]'");
    }
    if (!scene || queueCount == 0)
        return FailContent(error, path, 0, "the content needs a render scene with a queue");
    // Only the filled part of the queue array is handed over, which is known only after the last
    // line. The scene points into that same array.
    g_RenderSceneManager->SetArray(TRenderQueue::TypeId, content.renderQueues.get(), queueCount);
    g_RenderSceneManager->SetArray(TRenderScene::TypeId, scene, 1);
    if (!camera || !set || set->count == 0)
        return FailContent(error, path, 0, "the content needs a camera and a set with a viewport");
    // Viewports made later moved the earlier ones: the set names them anew.
    for (int i = 0; i < set->count; ++i)
        set->aViewport[i] = g_ViewportManager->GetViewport(i);
    return true;
}

} // namespace

bool BuildEngineContent(const std::string& folder, TEngineContent& content, TContentError& error)
{
    // The formats of all folders are read before the first shader is compiled, since the engine's
    // shaders may use a format from an added folder.
    TVertexFormats formats;
    if (!ReadVertexFormats(folder + "/vertex-formats.txt", formats, error))
        return false;
    for (const std::string& added : content.addedFolders)
    {
        const std::string path = added + "/vertex-formats.txt";
        if (fs::exists(path) && !ReadVertexFormats(path, formats, error))
            return false;
    }
    // The engine folder must have all of its text files, and the first failure ends the chain.
    // Shaders of the added folders are already built in BuildShaders, as all variants share one
    // array; their meshes and textures follow below and may be absent. This order also fixes the
    // offsets in the repository.
    if (!BuildShaders(folder, formats, content, error) || !BuildMeshes(folder, formats, content, error) ||
        !BuildViews(folder, content, error) || !BuildTextures(folder + "/textures.txt", content.repository, error))
        return false;
    for (const std::string& added : content.addedFolders)
    {
        if (fs::exists(added + "/meshes.txt") && !BuildMeshes(added, formats, content, error))
            return false;
        if (fs::exists(added + "/textures.txt") && !BuildTextures(added + "/textures.txt", content.repository, error))
            return false;
    }
    for (const std::string& pictures : content.addedPictures)
        if (!BuildTextures(pictures, content.repository, error))
            return false;
    // Shaders and mesh data are found by their names as user ids as well
    // (cluster references), like the textures; every record is in place now.
    TShaderManager* shaders = g_ShaderManager;
    // Done last because a handle is taken from a record's address, and making further shaders or
    // mesh data could still move the records.
    for (int i = 0; shaders && i < shaders->GetShaderCount(); ++i)
        g_Cluster->AddUserId(shaders->GetShader(i)->name, g_Cluster->GetHandle(shaders->GetShader(i)));
    for (int i = 0; g_MeshManager && i < g_MeshManager->GetMeshDataCount(); ++i)
        g_Cluster->AddUserId(g_MeshManager->GetMeshData(i)->name, g_Cluster->GetHandle(g_MeshManager->GetMeshData(i)));
    return true;
}

// Managers the program does not have are left out, so the list has no null entries but may be
// shorter. The variant records have a manager of their own, listed right after the shaders'
// manager.
std::vector<TClusterManager*> EngineContentManagers()
{
    std::vector<TClusterManager*> managers = {g_NameManager};
    if (TDxShaderManager* shaders = Shaders())
    {
        managers.push_back(shaders);
        managers.push_back(shaders->GetVariantArray());
    }
    managers.push_back(g_MeshManager);
    managers.push_back(g_RenderSceneManager);
    managers.push_back(g_CameraManager);
    managers.push_back(g_ViewportManager);
    managers.push_back(g_TextureManager);
    managers.erase(std::remove(managers.begin(), managers.end(), nullptr), managers.end());
    return managers;
}

std::vector<uint8_t> SaveEngineCluster(const std::vector<TClusterManager*>& more)
{
    std::vector<TClusterManager*> managers = EngineContentManagers();
    managers.insert(managers.end(), more.begin(), more.end());
    // Mesh data hold their manager's address, which every load gives them
    // again: the image holds none, so that it is the same in every run.
    auto* meshes = dynamic_cast<TDxMeshManager*>(g_MeshManager);
    // The owner is taken out only for the time of the save. It is put back before the result is
    // looked at, so the mesh data are whole again after a failed save too.
    for (int i = 0; meshes && i < meshes->GetMeshDataCount(); ++i)
        static_cast<TDxMeshData*>(meshes->GetMeshData(i))->Adopt(nullptr);
    TMemoryStream stream;
    const int saved =
        g_Cluster->__SaveManagers(&stream, std::span<TClusterManager* const>(managers.data(), managers.size()));
    for (int i = 0; meshes && i < meshes->GetMeshDataCount(); ++i)
        static_cast<TDxMeshData*>(meshes->GetMeshData(i))->Adopt(meshes);
    if (saved != 0)
        return {};
    // The bytes are copied out because the stream and its buffer end with this function.
    std::vector<uint8_t> image(stream.GetSize());
    std::memcpy(image.data(), stream.GetBuffer(0), image.size());
    return image;
}

bool WriteEngineRepository(TEngineContent& content, const std::string& path,
                           const std::vector<TClusterManager*>& more)
{
    // The image is taken only now, when the records hold their final offsets. Content that a later
    // builder adds must be in the managers and the repository before this call, and its managers
    // must be passed in more.
    const std::vector<uint8_t> image = SaveEngineCluster(more);
    if (image.empty())
        return false;
    content.repository.SetClusterImage(image);
    return WriteRepositoryAtomically(content.repository, path);
}

bool WriteRepositoryAtomically(const RepositoryBuilder& repository, const std::string& path)
{
    // The temporary file lies beside the target, so the rename stays within one folder. A reader
    // finds either the old file or the complete new one, and a failed write leaves the old file
    // untouched.
    const std::string temporary = path + ".tmp";
    if (!repository.Write(temporary))
    {
        std::remove(temporary.c_str());
        return false;
    }
    std::error_code failure;
    fs::rename(temporary, path, failure);
    if (failure)
        std::remove(temporary.c_str());
    return !failure;
}
