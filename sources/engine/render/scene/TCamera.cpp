/*
 * Builds a camera's projection from its lens fields and its view from its node, then uses them to
 * convert between pixels and world points. UpdateProjection has to run before UpdateMatrices,
 * which multiplies the stored projection into viewProjection. WorldToScreen reads that cached
 * product, while ScreenToRay reads the node's current world matrix, so after the node moves the
 * two agree only once UpdateMatrices has run again.
 */
#include "engine/render/scene/TCamera.h"

#include "core/cluster/ClassNames.h"
#include "core/cluster/TClassDescription.h"
#include "core/math/TBox.h"
#include "core/system/TSystemLog.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/system/nodes/TNode.h"

#include <cmath>
#include <cstddef>

namespace {

constexpr double RadiansToDegrees = 57.29577951308232;
constexpr double DegreesToRadians = 0.017453292519943295;

// Takes the tangent of half an angle and gives the full angle in degrees, so 1.0 gives 90;
// HalfTangent goes the other way.
float AngleOf(double halfTangent)
{
    return static_cast<float>(2.0 * std::atan(halfTangent) * RadiansToDegrees);
}

double HalfTangent(float degrees)
{
    return std::tan(degrees * DegreesToRadians / 2.0);
}

} // namespace

TClassDescription& TCamera::GetDescription()
{
    // Function-local statics are built on the first call, so static initialisers such as the one
    // below can call this at any point of start-up.
    static const TCamera prototype;
    static TClassDescription description(
        "TCamera", TypeId, sizeof(TCamera), &prototype, 1,
        {
            TFieldDescription(TFieldDescription::Pointer, "TNodeObject::pNode", offsetof(TCamera, pNode),
                              TNode::TypeId),
        });
    return description;
}

namespace {

// Cameras live in the back end's array; their description stands in the
// class table from the start all the same.
[[maybe_unused]] const TClassDescription& s_CameraDescription = TCamera::GetDescription();

} // namespace

TCamera::TCamera()
    : TNodeObject(ClassNames::TCamera), projection(0.0f), world(0.0f), view(0.0f), viewProjection(0.0f)
{
}

TMatrix TCamera::Perspective(float horizontalDegrees, float verticalDegrees, float nearClip, float farClip)
{
    TMatrix m(0.0f);
    m.m[0] = static_cast<float>(-1.0 / HalfTangent(horizontalDegrees));
    m.m[5] = static_cast<float>(1.0 / HalfTangent(verticalDegrees));
    // Depth is (z * m[10] + m[14]) / z, since m[11] copies z into w. With near 1 and far 101 the
    // two elements are 1.01 and -1.01: z = 1 gives 0, and z = 101 gives (102.01 - 1.01) / 101 = 1.
    // The planes must differ, or the division is by zero.
    m.m[10] = farClip / (farClip - nearClip);
    m.m[11] = 1.0f;
    m.m[14] = -nearClip * farClip / (farClip - nearClip);
    return m;
}

void TCamera::UpdateProjection(int width, int height)
{
    if (flags & FlagOrthographic)
    {
        // Depth maps +c to 0 and -c to 1; the viewport's size plays no part.
        const float c = orthographicHalfSize;
        TBox box{};
        box.AddPoint(TVector(-c, -c, -c));
        box.AddPoint(TVector(c, c, c));
        box.Update();
        projection.SetOrtho(box);
        return;
    }
    // The stored angles are inputs in this mode, so it returns before the film's angles overwrite
    // them.
    if (fitMode == FitAngles)
    {
        projection = Perspective(horizontalAngle, verticalAngle, nearClip, farClip);
        return;
    }

    // The film's angles, kept for whoever reads them.
    const double focal = focalLength * MillimetresToInches;
    // Half the film's width over the focal length, both in inches, is the tangent of half the
    // angle: 1 inch of film at a focal length of 0.5 inch gives 90 degrees.
    horizontalAngle = AngleOf(apertureWidth / 2.0 / focal);
    verticalAngle = AngleOf(apertureHeight / 2.0 / focal);
    const double viewportShape = static_cast<double>(height) / width;
    // The film's width across the viewport's width.
    const float fittedVertical =
        AngleOf(HalfTangent(verticalAngle) * viewportShape * (apertureWidth / apertureHeight));
    // The angle the viewport's shape gives the film's width.
    const float shapeAngle = AngleOf(width / (height * HalfTangent(horizontalAngle)));

    float a = horizontalAngle;
    float b = fittedVertical;
    if (fitMode == FitVertical || (fitMode == FitFilm && !(horizontalAngle < shapeAngle)))
    {
        a = shapeAngle;
        b = verticalAngle;
    }
    projection = Perspective(a, b, nearClip, farClip);
}

void TCamera::UpdateMatrices()
{
    // Each matrix needs the one before it. With row vectors the view stands on the left of the
    // product, so it is applied first.
    world = GetNodeOrRoot()->worldMatrix;
    view = TMatrix::InvertRigid(world);
    viewProjection = TMatrix::Multiply(view, projection);
}

TRay TCamera::ScreenToRay(float x, float y) const
{
    TRay ray;
    if (!g_DeviceManager)
    {
        LOG_ERROR("TCamera::ScreenToRay(): error: ", "no device manager gives the screen size");
        return ray;
    }
    const float w = static_cast<float>(g_DeviceManager->GetWidth());
    const float h = static_cast<float>(g_DeviceManager->GetHeight());
    // Maps the pixel to -1..1 and divides by the projection's diagonal, giving the sideways offset
    // for one unit of depth. At a horizontal angle of 90 degrees m[0] is -1, so the right edge
    // gives u = -1, along the node's negative first row. v is negated because pixel y runs down.
    const float u = (2.0f * x / w - 1.0f) / projection.m[0];
    const float v = -(2.0f * y / h - 1.0f) / projection.m[5];
    const TMatrix& nodeWorld = GetNodeOrRoot()->worldMatrix;
    TVector direction = TVector::Multiply(nodeWorld.GetRow(0), u);
    direction.AddInPlace(TVector::Multiply(nodeWorld.GetRow(1), v));
    direction.AddInPlace(nodeWorld.GetRow(2));
    direction.w = 0.0f;
    direction.Normalize();
    ray.direction = direction;
    ray.origin = TVector(nodeWorld.m[12], nodeWorld.m[13], nodeWorld.m[14], 1.0f);
    ray.length = RayLength;
    return ray;
}

TVector TCamera::WorldToScreen(const TVector& point) const
{
    if (!g_DeviceManager)
    {
        LOG_ERROR("TCamera::WorldToScreen(): error: ", "no device manager gives the screen size");
        // Depth 1 makes the point read as one out of view.
        return TVector(0.0f, 0.0f, 1.0f, 1.0f);
    }
    const float* m = viewProjection.m;
    const float x = point.x * m[0] + point.y * m[4] + point.z * m[8] + m[12];
    const float y = point.x * m[1] + point.y * m[5] + point.z * m[9] + m[13];
    const float z = point.x * m[2] + point.y * m[6] + point.z * m[10] + m[14];
    float w = point.x * m[3] + point.y * m[7] + point.z * m[11] + m[15];
    // A point in the camera's own plane projects to w 0; 1 replaces it to keep the divisions
    // finite, and is also the w returned.
    if (w == 0.0f)
        w = 1.0f;
    const float halfWidth = static_cast<float>(g_DeviceManager->GetWidth() / 2);
    const float halfHeight = static_cast<float>(g_DeviceManager->GetHeight() / 2);
    // Behind a perspective camera w is negative and the depth rises above 1: with near 1 and far
    // 101, z = -1 gives (-1.01 - 1.01) / -1 = 2.02.
    return TVector((x / w + 1.0f) * halfWidth, halfHeight - halfHeight * (y / w), z / w, w);
}
