/*
 * Describes the sky's memory layout to the cluster system. GetDescription lists the pointers of
 * the class, each with its byte offset and the type it points at, and the atmosphere manager
 * registers that description and answers array requests with it. The table has to follow the
 * class: a pointer member added there needs an entry here.
 */
#include "qgame/atmosphere/TAtmosphere.h"

#include "core/cluster/TClassDescription.h"
#include "engine/render/meshes/TMeshData.h"
#include "engine/render/materials/TShader.h"
#include "engine/render/materials/TTexture.h"
#include "engine/system/nodes/TNode.h"
#include "qgame/atmosphere/TSkyElement.h"

#include <cstddef>

// A matrix built from 1.0f is the identity, so the star base starts unrotated. The other fields
// keep their defaults, which include the hidden mode, so a new sky is not drawn until its mode is
// set.
TAtmosphere::TAtmosphere() : TNodeObject(TName("TAtmosphere", 1)), starBase(1.0f)
{
}

TClassDescription& TAtmosphere::GetDescription()
{
    using F = TFieldDescription;
    // Static, so the address given to the description stays valid after the function returns, and
    // declared first because the description's initialiser takes it.
    static const TAtmosphere prototype;
    // Built on the first call only. The list entries point at items and not at the list, since the
    // count comes first in it. Their last number is the list's capacity, 512 or 128, and must
    // change together with the template argument in the class.
    static TClassDescription description(
        "TAtmosphere", TypeId, sizeof(TAtmosphere), &prototype, 1,
        {
            F(F::Pointer, "TNodeObject::pNode", offsetof(TAtmosphere, pNode), TNode::TypeId),
            F(F::Pointer, "TAtmosphere::pMeshData", offsetof(TAtmosphere, pMeshData), TMeshData::TypeId),
            F(F::Pointer, "TAtmosphere::pShader", offsetof(TAtmosphere, pShader), TShader::TypeId),
            F(F::Pointer, "TAtmosphere::pTexture", offsetof(TAtmosphere, pTexture), TTexture::TypeId),
            F(F::Pointer, "TAtmosphere::pMainBackgroundTexture", offsetof(TAtmosphere, pMainBackgroundTexture),
              TTexture::TypeId),
            F(F::Pointer, "TAtmosphere::pSunGlowTexture", offsetof(TAtmosphere, pSunGlowTexture), TTexture::TypeId),
            F(F::Pointer, "TAtmosphere::pLightColorTexture", offsetof(TAtmosphere, pLightColorTexture),
              TTexture::TypeId),
            F(F::Pointer, "TAtmosphere::pSkyElementsTexture", offsetof(TAtmosphere, pSkyElementsTexture),
              TTexture::TypeId),
            F(F::Pointer, "TAtmosphere::pSkyElementsShader", offsetof(TAtmosphere, pSkyElementsShader),
              TShader::TypeId),
            F(F::Pointer, "TAtmosphere::pSkySunShader", offsetof(TAtmosphere, pSkySunShader), TShader::TypeId),
            F(F::Pointer, "TAtmosphere::pLight", offsetof(TAtmosphere, pLight), TNode::TypeId),
            F(F::Pointer, "TAtmosphere::pSun", offsetof(TAtmosphere, pSun), TSkyElement::TypeId),
            F(F::Pointer, "TAtmosphere::aSkyElement", offsetof(TAtmosphere, aSkyElement.items), TSkyElement::TypeId,
              512),
            F(F::Pointer, "TAtmosphere::aAmbientCloud", offsetof(TAtmosphere, aAmbientCloud.items),
              TSkyElement::TypeId, 512),
            F(F::Pointer, "TAtmosphere::aRainCloud", offsetof(TAtmosphere, aRainCloud.items), TSkyElement::TypeId,
              512),
            F(F::Pointer, "TAtmosphere::aStars", offsetof(TAtmosphere, aStars.items), TSkyElement::TypeId, 128),
        });
    return description;
}
