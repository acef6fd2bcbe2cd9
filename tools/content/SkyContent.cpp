/*
 * Parses a sky description line by line and wires the result into the nodes and managers of the
 * running program. BuildSky first gathers sprites, colour keys and placed elements while looking
 * up meshes, shaders and textures by name, then checks that the sky is complete. Only after that
 * does it make the elements, pack vertices and templates into the repository, and attach the light
 * and the sky. The records live in the caller's TSkyContent, which the managers' arrays point
 * into. SkyRecordNames reads the same text separately and just collects names.
 */
#include "tools/content/SkyContent.h"

#include "tools/content/ContentLines.h"
#include "tools/content/ZeroedRecords.h"

#include "core/cluster/ClassNames.h"
#include "core/math/HalfFloat.h"
#include "engine/render/scene/TLightManager.h"
#include "engine/render/meshes/TMeshManager.h"
#include "engine/render/materials/TShaderManager.h"
#include "engine/render/materials/TTextureManager.h"
#include "engine/system/nodes/TNode.h"
#include "qgame/atmosphere/TAtmosphereManager.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

// A sprite element as the description places it.
struct TPlacedSprite
{
    // The keyword of the line, which later picks the list the element joins; sprite is an index
    // into the templates. The line number is kept because a full list is noticed only after the
    // whole text has been read.
    std::string kind;
    int sprite = 0;
    TVector position{0.0f, 0.0f, 0.0f, 1.0f};
    int line = 0;
};

// Numbers from words[first] on, count of them.
bool Numbers(const std::vector<std::string>& words, size_t first, size_t count, float* values)
{
    // The count must match exactly, so a surplus word fails as well as a lacking one. When a later
    // word is no number, the values before it have already been written.
    if (words.size() != first + count)
        return false;
    for (size_t i = 0; i < count; ++i)
        if (!ContentNumber(words[first + i], values[i]))
            return false;
    return true;
}

uint32_t FloatBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// A square facing +z, two triangles, seen from the camera the update turns
// it to; its direction is +z.
void AddSquare(float half, std::vector<TSkyVertex>& vertices)
{
    // Each row is x, y, u, v. The v coordinate runs against y, so the picture's top row (v 0) lies
    // at +half. Both triangles run counter-clockwise seen from +z.
    const float corners[6][4] = {{-half, -half, 0, 1}, {half, -half, 1, 1}, {half, half, 1, 0},
                                 {-half, -half, 0, 1}, {half, half, 1, 0},  {-half, half, 0, 0}};
    for (const auto& corner : corners)
    {
        // The braces zero the members not set below, among them the z of the position and the x
        // and y of the direction.
        TSkyVertex vertex{};
        vertex.position[0] = corner[0];
        vertex.position[1] = corner[1];
        // The direction is stored as half floats, 1.0 being 0x3C00, while the texture coordinates
        // keep the full 32 float bits.
        vertex.direction[2] = __FloatToHalf(FloatBits(1.0f));
        vertex.texCoord[0] = FloatBits(corner[2]);
        vertex.texCoord[1] = FloatBits(corner[3]);
        vertices.push_back(vertex);
    }
}

// Works for lists of differing capacity; a full list is left unchanged and the caller reports it.
template <int Capacity>
bool Append(TSkyElementList<Capacity>& list, TSkyElement* element)
{
    if (list.count >= Capacity)
        return false;
    list.items[list.count++] = element;
    return true;
}

} // namespace

// The nodes and the managers' arrays are changed only after the last check that can fail. The
// content is filled along the way, and the repository receives its bytes before the light is
// checked, so a false return can leave both partly filled.
bool BuildSky(const std::string& path, TNode* skyNode, TNode* lightNode, RepositoryBuilder& repository,
              TSkyContent& content, TContentError& error)
{
    std::string text;
    if (!ReadContentFile(path, text, error))
        return false;
    // Checked up front because the lookups while parsing and the array calls at the end use these
    // managers without testing them again.
    if (!g_AtmosphereManager || !g_LightManager || !g_MeshManager || !g_ShaderManager || !g_TextureManager)
        return FailContent(error, path, 0, "the program has no atmosphere, light, mesh, shader or texture manager");
    if (!skyNode || !lightNode)
        return FailContent(error, path, 0, "the sky needs its node and its light's node");

    // Every record the image holds is made over zeros: the same description
    // gives the same bytes, padding and all.
    content.sky = std::make_unique<TAtmosphere>();
    RemakeOverZeros(content.sky.get(), 1);
    TAtmosphere& sky = *content.sky;
    sky.mode = TAtmosphere::ModeDynamic;
    // Sprite name to template index, needed only while parsing; elements keep the index.
    std::map<std::string, int> sprites;
    std::vector<TSkyVertex> vertices;
    std::vector<TPlacedSprite> placed;
    bool hasSun = false;
    // Lines may come in any order, except that a sprite must precede the lines that use it. A
    // second dome, shaders or textures line replaces what the first one set. A known keyword with
    // the wrong number of words matches no branch and ends in the last one, unless its own branch
    // counts the numbers.
    for (TContentLines lines(text); lines.Next();)
    {
        const int number = lines.Number();
        const std::vector<std::string>& words = lines.Words();
        const std::string& key = words[0];
        if (key == "dome" && words.size() == 3)
        {
            sky.pMeshData = g_MeshManager->FindMeshData(TName(words[1].c_str()));
            sky.pShader = g_ShaderManager->FindShader(TName(words[2].c_str()));
            if (!sky.pMeshData || !sky.pShader)
                return FailContent(error, path, number, "no mesh '" + words[1] + "' or shader '" + words[2] + "'");
        }
        else if (key == "shaders" && words.size() == 3)
        {
            sky.pSkyElementsShader = g_ShaderManager->FindShader(TName(words[1].c_str()));
            sky.pSkySunShader = g_ShaderManager->FindShader(TName(words[2].c_str()));
            if (!sky.pSkyElementsShader || !sky.pSkySunShader)
                return FailContent(error, path, number, "no shader '" + words[1] + "' or '" + words[2] + "'");
        }
        else if (key == "textures" && words.size() == 4)
        {
            // The order of the slots is the order of the words on the line: main background, sun
            // glow, sky elements.
            TTexture** slots[] = {&sky.pMainBackgroundTexture, &sky.pSunGlowTexture, &sky.pSkyElementsTexture};
            for (int i = 0; i < 3; ++i)
            {
                *slots[i] = g_TextureManager->FindTexture(TName(words[1 + i].c_str()));
                if (!*slots[i])
                    return FailContent(error, path, number, "no texture '" + words[1 + i] + "'");
            }
        }
        else if (key == "sprite" && words.size() == 3)
        {
            float half = 0.0f;
            if (!ContentNumber(words[2], half) || half <= 0.0f)
                return FailContent(error, path, number, "a sprite's half size is a number above 0");
            // The index is the template count before the new template is added, so this must run
            // before the push_back below. A repeated name makes emplace report false and leaves
            // the first sprite's entry in place.
            if (!sprites.emplace(words[1], static_cast<int>(content.templates.size())).second)
                return FailContent(error, path, number, "sprite '" + words[1] + "' is made twice");
            // The first vertex is taken before AddSquare appends its six: the first sprite gets
            // {0, 6}, the second {6, 6}, the third {12, 6}.
            content.templates.push_back(TSkyElementTemplate{static_cast<int32_t>(vertices.size()), 6});
            AddSquare(half, vertices);
        }
        else if (key == "key")
        {
            float values[9];
            if (!Numbers(words, 1, 9, values))
                return FailContent(error, path, number, "a key is three colours of three numbers");
            // Tested before the slot is taken, since k indexes three arrays of MaxColorKeys
            // entries.
            if (sky.colorKeyCount == TAtmosphere::MaxColorKeys)
                return FailContent(error, path, number, "a sky has at most 48 colour keys");
            const int k = sky.colorKeyCount++;
            // One line fills the same index in all three arrays, so the keys keep the order of the
            // text.
            sky.aColorKey1[k] = TVector(values[0], values[1], values[2], 0.0f);
            sky.aColorKey2[k] = TVector(values[3], values[4], values[5], 0.0f);
            sky.aColorKey3[k] = TVector(values[6], values[7], values[8], 0.0f);
        }
        else if ((key == "sun" && words.size() == 2) ||
                 ((key == "cloud" || key == "raincloud" || key == "star" || key == "element") && words.size() == 5))
        {
            // A sun line has only the sprite's name, so the sun stays at the origin; the other
            // kinds also give three coordinates.
            const auto found = sprites.find(words[1]);
            if (found == sprites.end())
                return FailContent(error, path, number, "no sprite '" + words[1] + "' before it");
            TPlacedSprite sprite{key, found->second, TVector(0.0f, 0.0f, 0.0f, 1.0f), number};
            // Fills x, y and z as three consecutive floats starting at x; w keeps its 1.
            if (key != "sun" && !Numbers(words, 2, 3, &sprite.position.x))
                return FailContent(error, path, number, "a place is three numbers");
            if (key == "sun" && hasSun)
                return FailContent(error, path, number, "a sky has one sun");
            hasSun = hasSun || key == "sun";
            placed.push_back(sprite);
        }
        else
            return FailContent(error, path, number, "unknown line '" + key + "' or wrong number of words");
    }
    // One pointer per line type is enough: a dome, shaders or textures line returns an error
    // unless everything it names was found, so one set pointer means the others of that line are
    // set too.
    if (!sky.pMeshData || !sky.pSkyElementsShader || !sky.pMainBackgroundTexture || !hasSun ||
        sky.colorKeyCount == 0)
        return FailContent(error, path, 0, "a sky needs its dome, shaders, textures, colour keys and sun");

    // The elements, sized once: the lists point into them.
    content.elements = std::vector<TSkyElement>(placed.size());
    RemakeOverZeros(content.elements.data(), content.elements.size());
    for (size_t i = 0; i < placed.size(); ++i)
    {
        const TPlacedSprite& sprite = placed[i];
        TSkyElement& element = content.elements[i];
        element.templateIndex = static_cast<int16_t>(sprite.sprite);
        // Elements 12 to 14 hold the translation of the matrix.
        element.placement.m[12] = sprite.position.x;
        element.placement.m[13] = sprite.position.y;
        element.placement.m[14] = sprite.position.z;
        element.basePosition = sprite.position;
        // Copied after the translation is set, so that drawing starts out equal to the placement.
        element.drawing = element.placement;
        bool added = true;
        if (sprite.kind == "sun")
            sky.pSun = &element;
        else if (sprite.kind == "cloud")
            added = Append(sky.aAmbientCloud, &element);
        else if (sprite.kind == "raincloud")
        {
            // The sky starts clear: a rain cloud shows once it re-enters
            // under a heavy enough cover.
            element.visible = 0;
            added = Append(sky.aRainCloud, &element);
        }
        else if (sprite.kind == "star")
            added = Append(sky.aStars, &element);
        else
            added = Append(sky.aSkyElement, &element);
        // The last branch above can only be "element", because parsing admits no other kinds. The
        // sun has a pointer of its own and cannot overflow a list.
        if (!added)
            return FailContent(error, path, sprite.line, "too many sprites of the kind '" + sprite.kind + "'");
    }

    // The pool's data: the vertices, then the template table.
    std::vector<uint8_t> bytes(vertices.size() * sizeof(TSkyVertex) +
                               content.templates.size() * sizeof(TSkyElementTemplate));
    // The template table starts right behind the vertices, at vertexCount x sizeof(TSkyVertex), so
    // the vertex count stored in the pool also locates the table. Two sprites give 12 vertices
    // followed by two templates. Neither part is empty here, since the required sun needs a
    // sprite.
    std::memcpy(bytes.data(), vertices.data(), vertices.size() * sizeof(TSkyVertex));
    std::memcpy(bytes.data() + vertices.size() * sizeof(TSkyVertex), content.templates.data(),
                content.templates.size() * sizeof(TSkyElementTemplate));
    content.pool = std::make_unique<TAtmosphereVertexPool>();
    RemakeOverZeros(content.pool.get(), 1);
    content.pool->vertexCount = static_cast<int32_t>(vertices.size());
    content.pool->repositoryId = repository.header.id;
    content.pool->offset = repository.AddBytes(bytes);
    // Covers both parts, vertices and table.
    content.pool->size = static_cast<uint32_t>(bytes.size());

    // The sun's light: one the light node already carries (a level's own
    // sunlight, in the level's light array) or a directional light of its
    // own, the light manager's only one.
    auto* existing = static_cast<TLight*>(lightNode->FindObject(ClassNames::TLight));
    // A light already on the node is only checked for its kind; it is neither changed here nor put
    // into a new array, and content.light stays empty.
    if (existing && existing->kind != TLight::KindDirectional)
        return FailContent(error, path, 0, "the sky's light node carries a light that is not directional");
    if (!existing)
    {
        content.light = std::make_unique<TLight>();
        RemakeOverZeros(content.light.get(), 1);
        content.light->kind = TLight::KindDirectional;
        // The link is made both ways: the light knows its node, and the node lists the light,
        // which is how FindObject would come across it.
        content.light->pNode = lightNode;
        lightNode->AddObject(content.light.get());
        g_LightManager->SetArray(TLight::TypeId, content.light.get(), 1);
    }
    // The sky refers to the node that carries the light, not to the light itself, so both cases
    // above end the same way.
    sky.pLight = lightNode;
    sky.pNode = skyNode;
    skyNode->AddObject(&sky);

    // These arrays are the vectors' own storage, so elements and templates must not grow or be
    // reassigned from here on.
    g_AtmosphereManager->SetArray(TAtmosphere::TypeId, &sky, 1);
    g_AtmosphereManager->SetArray(TSkyElement::TypeId, content.elements.data(),
                                  static_cast<int32_t>(content.elements.size()));
    g_AtmosphereManager->SetArray(TSkyElementTemplate::TypeId, content.templates.data(),
                                  static_cast<int32_t>(content.templates.size()));
    g_AtmosphereManager->SetArray(TAtmosphereVertexPool::TypeId, content.pool.get(), 1);
    return true;
}

// Appends to names, keeping what is there and any repeats. It neither looks names up nor checks
// word counts, so it can run without the managers.
bool SkyRecordNames(const std::string& path, std::vector<std::string>& names, TContentError& error)
{
    std::string text;
    if (!ReadContentFile(path, text, error))
        return false;
    for (TContentLines lines(text); lines.Next();)
    {
        const std::vector<std::string>& words = lines.Words();
        // Everything after the keyword is a name: "dome D S" adds D and S. Sprite, key and
        // placement lines name no outside records and are skipped.
        if (words[0] == "dome" || words[0] == "shaders" || words[0] == "textures")
            names.insert(names.end(), words.begin() + 1, words.end());
    }
    return true;
}
