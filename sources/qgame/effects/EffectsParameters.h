#pragma once
// The values the effect passes leave for their shaders, read by the effect
// shader-parameter plug-ins while the same frame draws.

#include "core/math/TMatrix.h"
#include "core/math/TVector.h"

struct TMotionBlurParameters
{
    TMatrix rotation;
    // Row 0: the linear motion vector; row 1: the angular one; rows 2 and 3
    // carry no data.
    TMatrix vectors;
};

// Blend fraction of the water normal-map animation, then 0, 0, 0.
extern TVector g_WaterAnimation;
// The main camera's final matrix as of the last screen-space motion blur.
extern TMatrix g_FinalMatrixPrevious;
// Written just before each motion-blur object is drawn.
extern TMotionBlurParameters g_MotionBlurParameters;
