#pragma once
// The packed imposter quad: six vertices of 16 bytes that the imposter vertex
// shader expands into a camera-facing quad. Every vertex carries the same
// position (divided by the imposter manager's position scale), pitch and yaw
// bytes, scale byte, data index and colour; only the corner number (0 to 5)
// differs. Vegetation clusters store their instances in this same format.
//
// Conversions clamp: positions into int16, bytes into 0..255, so a value out
// of range never reaches an unchecked float-to-integer conversion.

#include <cstddef>
#include <cstdint>

class TMatrix;
class TVector;
struct TVertexFormat;

struct TImposterVertex
{
    int16_t position[3];
    int16_t corner;
    uint8_t pitch;
    uint8_t yaw;
    uint8_t scale;
    uint8_t dataIndex;
    uint8_t color[4];
};

struct TImposterQuad
{
    static constexpr int VertexCount = 6;
    TImposterVertex vertices[VertexCount];
};

static_assert(sizeof(TImposterVertex) == 16, "a packed imposter vertex is 16 bytes");
static_assert(offsetof(TImposterVertex, corner) == 6 && offsetof(TImposterVertex, pitch) == 8 &&
                  offsetof(TImposterVertex, yaw) == 9 && offsetof(TImposterVertex, scale) == 10 &&
                  offsetof(TImposterVertex, dataIndex) == 11 && offsetof(TImposterVertex, color) == 12,
              "the packed vertex's byte layout");
static_assert(sizeof(TImposterQuad) == 96, "a packed imposter quad is six vertices");

namespace ImposterPacking {

// Scale byte = length of the world matrix's second row x ScaleFactor.
inline constexpr float ScaleFactor = 50.0f;
// Rebuilt rows are multiplied by scale byte x InverseScaleFactor.
inline constexpr float InverseScaleFactor = 0.02f;

// Degrees x 255 / 360, 255 added when negative, truncated into 0..255.
uint8_t AngleByte(float degrees);
// value x 255 truncated into 0..255; NaN gives 0.
uint8_t UnitByte(float value);
// value truncated into the int16 range; NaN gives 0.
int16_t ClampShort(float value);
// value truncated into 0..255; NaN gives 0.
uint8_t ClampByte(float value);

} // namespace ImposterPacking

// Packs vertex 0 from the colour (r, g, b, a), the world matrix (position from
// its fourth row, angles from its third, scale from its second), the fade and
// the data index, and copies it into vertices 1 to 5 with their corner
// numbers. Positions are divided by the imposter manager's position scale.
void ImposterQuadPack(TImposterQuad* quad, const float* color, const TMatrix& world, float fade, int dataIndex);
// The world matrix a packed vertex stands for (the reverse of the pack,
// within its quantisation).
void ImposterInstanceMatrix(TMatrix* world, const TImposterVertex* vertex);
// Writes value x 255, clamped, into the alpha byte of all six vertices.
void ImposterQuadSetAlpha(TImposterQuad* quad, float value);

// The three-element imposter vertex format: four 16-bit integers, four
// unsigned bytes and a packed colour.
const TVertexFormat& ImposterVertexFormat();
