#pragma once
// Sampled channels: functions of time held as evenly spaced samples, read back at any
// time by linear interpolation. The main program brings channels acquired at different
// rates onto one time base with them.

#include "framework/carray.h"

// The channel set behind the exported channel handle; channels are numbered from 1 in the
// exports.
struct FunzioniCanali {
    CArray<FunzioneDiT> canali;
};

namespace vuvived {

// Prepares the channel for count samples from tmin to tmax: step = (tmax - tmin) / count.
// Samples beyond the former count start at 0. False (nothing changed) for count <= 0 or
// when the storage cannot be had (after an error box).
bool impostaCanale(FunzioneDiT& canale, int count, int tmin, int tmax);

// The value at time t: 0 outside tmin .. tmax and for a channel without samples; else the
// interpolation between the samples around t (the last sample from its own time up to
// tmax), truncated toward zero.
int valoreCanale(const FunzioneDiT& canale, int t);

} // namespace vuvived
