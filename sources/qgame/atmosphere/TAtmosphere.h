#pragma once
// TAtmosphere (class type 97, node object "TAtmosphere"): the sky of a level.
// Mode 0 is not drawn, mode 3 is a dynamic sky (dome, sun, stars, clouds and
// sky elements, lit from colour keys over the day), any other mode a plain
// textured dome. The lists' counts come from the image; the manager cuts them
// to their capacities at every cluster load.

#include "core/math/TMatrix.h"
#include "core/math/TVector.h"
#include "engine/system/nodes/TNodeObject.h"

#include <cstdint>

class TClassDescription;
class TMeshData;
class TShader;
class TTexture;
struct TSkyElement;

// A counted list of sky elements of fixed capacity.
template <int Capacity>
struct TSkyElementList
{
    static constexpr int MaxCount = Capacity;

    int32_t count = 0;
    TSkyElement* items[Capacity] = {};
};

class TAtmosphere : public TNodeObject
{
public:
    static constexpr uint16_t TypeId = 97;
    static constexpr int MaxColorKeys = 48;
    static constexpr int32_t ModeHidden = 0;
    static constexpr int32_t ModeDynamic = 3;

    TAtmosphere();

    static TClassDescription& GetDescription();

    int32_t mode = ModeHidden;
    TMeshData* pMeshData = nullptr;
    TShader* pShader = nullptr;
    TTexture* pTexture = nullptr;
    float opacity = 1.0f;
    TTexture* pMainBackgroundTexture = nullptr;
    TTexture* pSunGlowTexture = nullptr;
    TTexture* pLightColorTexture = nullptr;
    TTexture* pSkyElementsTexture = nullptr;
    TShader* pSkyElementsShader = nullptr;
    TShader* pSkySunShader = nullptr;
    // Carries the sun's TLight.
    TNode* pLight = nullptr;
    // Sun light, ambient and second light colour over the day.
    TVector aColorKey1[MaxColorKeys] = {};
    TVector aColorKey2[MaxColorKeys] = {};
    TVector aColorKey3[MaxColorKeys] = {};
    int32_t colorKeyCount = 0;
    TSkyElement* pSun = nullptr;
    TSkyElementList<512> aSkyElement;
    TSkyElementList<512> aAmbientCloud;
    TSkyElementList<512> aRainCloud;
    TSkyElementList<128> aStars;
    TMatrix starBase;
    float rainWrapDistance = 3000.0f;
    float rainUnused = 600.0f;
    float rainHeight = 300.0f;
    float rainRadius = 2500.0f;
    float rainSpeed = 2.2f;
    float ambientWrapDistance = 3000.0f;
    float ambientUnused = 800.0f;
    float ambientHeight = 300.0f;
    float ambientRadius = 3000.0f;
    float ambientSpeed = 1.5f;
};
