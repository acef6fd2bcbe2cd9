/*
 * Picks a level of detail by distance and builds the orthonormal frames that sprites lie in.
 * SystemFrame serves the modes that need one frame per system; when it answers false for mode 1 or
 * 2, ParticleFrame builds one for each particle. Both store axes as rows.
 */
#include "qfx/ParticleAppearance.h"

namespace ParticleAppearance {

namespace {

TMatrix Rows(const TVector& axis0, const TVector& axis1, const TVector& axis2)
{
    TMatrix frame(1.0f);
    frame.SetRow(0, TVector(axis0.x, axis0.y, axis0.z, 0.0f));
    frame.SetRow(1, TVector(axis1.x, axis1.y, axis1.z, 0.0f));
    frame.SetRow(2, TVector(axis2.x, axis2.y, axis2.z, 0.0f));
    return frame;
}

} // namespace

int LodLevel(float distance)
{
    // The bounds are exclusive: exactly 400 fails the first two tests and gives 6.
    if (distance > 800.0f)
        return 12;
    if (distance > 400.0f)
        return 10;
    if (distance > 200.0f)
        return 6;
    if (distance > 100.0f)
        return 3;
    return 0;
}

// For a = (1, 0, 0) and b = (1, 1, 0), axis 2 becomes (0, 0, 1) and axis 1 (0, 1, 0). Parallel
// inputs have a zero cross product and so define no frame.
TMatrix KeepFirst(const TVector& a, const TVector& b)
{
    const TVector axis0 = TVector::Normalized(a);
    TVector axis2 = TVector::Normalized(TVector::Cross(axis0, b));
    const TVector axis1 = TVector::Normalized(TVector::Cross(axis2, axis0));
    axis2 = TVector::Normalized(TVector::Cross(axis0, axis1));
    return Rows(axis0, axis1, axis2);
}

TMatrix KeepSecond(const TVector& a, const TVector& b)
{
    const TVector axis1 = TVector::Normalized(b);
    TVector axis2 = TVector::Normalized(TVector::Cross(a, axis1));
    const TVector axis0 = TVector::Normalized(TVector::Cross(axis1, axis2));
    axis2 = TVector::Normalized(TVector::Cross(axis0, axis1));
    return Rows(axis0, axis1, axis2);
}

bool SystemFrame(int mode, const TMatrix& camera, const TMatrix& node, TMatrix& frame)
{
    const TVector x(1.0f, 0.0f, 0.0f), y(0.0f, 1.0f, 0.0f), z(0.0f, 0.0f, 1.0f);
    switch (mode)
    {
    case 0: frame = Rows(camera.GetRow(0), camera.GetRow(1), camera.GetRow(2)); return true;
    case 3: frame = Rows(node.GetRow(0), node.GetRow(1), node.GetRow(2)); return true;
    case 4: frame = Rows(x, y, z); return true;
    // Modes 5 and 6 swap two axes, which mirrors the frame: x cross z is -y, yet row 2 is y.
    case 5: frame = Rows(x, z, y); return true;
    case 6: frame = Rows(z, y, x); return true;
    case 7: frame = KeepFirst(camera.GetRow(0), node.GetRow(1)); return true;
    case 8: frame = KeepSecond(camera.GetRow(0), node.GetRow(2)); return true;
    case 9: frame = KeepFirst(camera.GetRow(0), node.GetRow(0)); return true;
    default: return false;
    }
}

TMatrix ParticleFrame(int mode, const TMatrix& camera, const TMatrix& node, const TParticle& particle)
{
    // Row 3 of the node is its world position.
    const TVector along = mode == 1 ? particle.Direction()
                                    : TVector::Subtract(particle.Position(), node.GetRow(3));
    return KeepFirst(along, camera.GetRow(1));
}

} // namespace ParticleAppearance
