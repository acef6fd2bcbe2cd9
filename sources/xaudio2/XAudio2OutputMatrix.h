#pragma once
// The default output matrix of a voice with S source channels on D
// destination channels, as levels[d x S + s] (at most 8 x 8): one to one
// when S = D or S >= 3 (for the channels both sides have); a mono source
// spread over the speakers; a stereo source to its sides with some centre
// and rear; on two outputs, source channels 2 and up are mixed down as well
// (centre 0.5 to both sides, rear 0.4 and side 0.1 to their side).

constexpr int MaxMatrixChannels = 8;

void DefaultOutputMatrix(int sourceChannels, int destinationChannels, float* levels);
