#pragma once
// TCamera: a node object that turns its node's world matrix into view,
// projection and view-projection matrices and converts between screen and
// world (class type 48). Matrices use row vectors with the translation in the
// fourth row; the camera looks along the third row of its node's world
// matrix. Angles are in degrees, the focal length in millimetres and the film
// aperture in inches. Perspective projections put -1/tan(horizontal angle /
// 2) in the first diagonal element and map depth 0 at the near plane and 1 at
// the far plane; screen pixels have their origin top-left with y down.
//
// Fit modes say where the perspective angles come from:
//   0  the film, fitted to the wider of the two directions (as 1 for
//      ordinary films and screens);
//   1  the film's width fills the viewport's width;
//   2  the angle the viewport's shape gives with the film's vertical angle;
//   3  the stored horizontal and vertical angles as they are.

#include "core/math/TMatrix.h"
#include "core/math/TVector.h"
#include "engine/render/scene/TRay.h"
#include "engine/system/nodes/TNodeObject.h"

#include <cstdint>

class TClassDescription;

class TCamera : public TNodeObject
{
public:
    static constexpr uint16_t TypeId = 48;
    static constexpr uint32_t FlagOrthographic = 1;
    static constexpr float MillimetresToInches = 0.03937f;
    static constexpr float RayLength = 1000.0f;

    enum TFitMode : int32_t
    {
        FitFilm = 0,
        FitHorizontal = 1,
        FitVertical = 2,
        FitAngles = 3,
    };

    // No node, the type name "TCamera", every other field 0.
    TCamera();

    // Copies the node's world matrix and derives the view (its rigid
    // inverse) and the view-projection (view x projection).
    virtual void UpdateMatrices();

    // Builds the projection for a viewport of the given size in pixels.
    void UpdateProjection(int width, int height);
    // The ray through a screen point (pixels of the device's size), from the
    // node's position, RayLength long.
    TRay ScreenToRay(float x, float y) const;
    // Screen x and y in pixels of the device's size, depth z (1 or more
    // behind the camera or beyond the far plane) and the projected w.
    TVector WorldToScreen(const TVector& point) const;

    // The perspective matrix of a horizontal and a vertical angle.
    static TMatrix Perspective(float horizontalDegrees, float verticalDegrees, float nearClip, float farClip);

    static TClassDescription& GetDescription();

    uint32_t flags = 0;
    float focalLength = 0.0f;
    float apertureWidth = 0.0f;
    float apertureHeight = 0.0f;
    int32_t fitMode = FitFilm;
    // Inputs in fit mode 3; the film's angles in the other modes.
    float horizontalAngle = 0.0f;
    float verticalAngle = 0.0f;
    float nearClip = 0.0f;
    float farClip = 0.0f;
    float orthographicHalfSize = 0.0f;
    TMatrix projection;
    // The node's world matrix at the last UpdateMatrices.
    TMatrix world;
    TMatrix view;
    TMatrix viewProjection;
};
