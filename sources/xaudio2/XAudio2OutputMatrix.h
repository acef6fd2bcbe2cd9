#pragma once
// The default output matrix of a voice with S source channels on D
// destination channels, as levels[d x S + s] (at most 8 x 8): one to one
// when S = D or S > 3; a mono source spread over the speakers; a stereo
// source to its sides with some centre and rear; a 3-channel source on two
// outputs hears only its third channel, half on each side.

constexpr int MaxMatrixChannels = 8;

void DefaultOutputMatrix(int sourceChannels, int destinationChannels, float* levels);
