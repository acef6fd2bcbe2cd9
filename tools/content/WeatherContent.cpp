/*
 * Sets up a level's rain in one pass: it checks the roofed areas, makes sure the drop texture
 * exists, writes the weather block, then builds the occlusion boxes and registers them. The box
 * checks come before the first change to a manager, but a failure in a later step doesn't undo the
 * ones before it.
 */
#include "tools/content/WeatherContent.h"

#include "engine/render/materials/TTextureManager.h"
#include "engine/system/nodes/TNode.h"
#include "qgame/weather/TDynamicWeatherManager.h"
#include "tools/content/TextureContent.h"
#include "tools/content/ZeroedRecords.h"

bool BuildWeather(const std::string& picturePath, const std::string& file, const TWeatherSettings& current,
                  const std::vector<TWeatherBoxSource>& boxes, RepositoryBuilder& repository,
                  TWeatherContent& content, TContentError& error)
{
    if (!g_DynamicWeatherManager || !g_TextureManager)
        return FailContent(error, file, 0, "the program has no weather or texture manager");
    for (const TWeatherBoxSource& box : boxes)
    {
        if (!box.node)
            return FailContent(error, file, box.line, "a roofed area has no node");
        // Written as a negated "all above 0" so that a NaN size is refused too: any comparison
        // with NaN is false.
        if (!(box.sizeX > 0.0f && box.sizeY > 0.0f && box.sizeZ > 0.0f))
            return FailContent(error, file, box.line, "a roofed area's sizes are numbers above 0");
    }
    // An empty path: the drops were painted with the engine's content.
    if (!picturePath.empty() && !BuildTextures(picturePath, repository, error))
        return false;
    // Runs whether or not pictures were painted here, so a drop texture expected from earlier
    // content is checked as well.
    if (!g_TextureManager->FindTexture(TName(WeatherDropTexture)))
        return FailContent(error, picturePath.empty() ? file : picturePath, 0,
                           std::string("the pictures hold no '") + WeatherDropTexture + "'");

    TWeatherBlock block;
    block.current = current;
    // The caller's texture id and reserved value are overwritten, so whatever current held in them
    // never reaches the block.
    block.current.textureName = TName(WeatherDropTexture, 1).Value();
    block.current.reserved = 0;
    if (g_DynamicWeatherManager->SetBlock(0, &block, TWeatherBlock::Size) != 0)
        return FailContent(error, file, 0, "the weather block was refused");

    // Sized once: the nodes keep pointers to the records, which the image
    // holds with their padding, so they are made over zeros.
    content.boxes = std::vector<TWeatherOcclusionBox>(boxes.size());
    // Must come before the loop, since remaking a record discards its fields.
    RemakeOverZeros(content.boxes.data(), content.boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i)
    {
        TWeatherOcclusionBox& box = content.boxes[i];
        box.pNode = boxes[i].node;
        box.sizeX = boxes[i].sizeX;
        box.sizeY = boxes[i].sizeY;
        box.sizeZ = boxes[i].sizeZ;
        box.pNode->AddObject(&box);
    }
    // With no boxes the manager gets a null array and a count of 0.
    g_DynamicWeatherManager->SetArray(TWeatherOcclusionBox::TypeId,
                                      content.boxes.empty() ? nullptr : content.boxes.data(),
                                      static_cast<int32_t>(content.boxes.size()));
    return true;
}
