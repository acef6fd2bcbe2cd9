#pragma once
// How far a still scene moves across the screen while a perspective camera
// moves: what the screen-space motion blur smears each pixel by. The bound
// holds for every point inside the view at or beyond the near plane, the
// nearest being the worst: a move that carries none of them far enough to
// change a pixel needs no blur.

class TMatrix;

namespace ScreenMotion {

// The largest shift, in pixels of a width x height screen (across plus
// down), of any such point between the camera's view matrix before and its
// world matrix now, under one projection; infinity when no bound holds (a
// projection that is no plain perspective, or a move that reaches past the
// near plane).
float LargestShift(const TMatrix& viewBefore, const TMatrix& worldNow, const TMatrix& projection, float nearClip,
                   int width, int height);

} // namespace ScreenMotion
