/*
 * Holds sets of channels, each a row of samples spread evenly over a time range, and reads them
 * back at a chosen time by linear interpolation. A set is created first, then a channel gets its
 * sample count and range, its values are stored by index, and reads follow. Channels are numbered
 * from 1 and samples from 0. A null set or an unknown channel makes a write do nothing and a read
 * give 0.
 */
#include "engine/funzionicanali.h"

#include "engine/pstrfrenikvr.h"

#include <climits>
#include <cmath>

namespace vuvived {
namespace {

int truncated(double v)
{
    // Converting a NaN or an out-of-range double to int is undefined, so these cases are settled
    // before the cast.
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return INT_MAX;
    if (v <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(v);
}

FunzioneDiT* canaleDi(FunzioniCanali* set, int channel)
{
    if (!set || channel < 1 || channel > set->canali.GetCount())
        return nullptr;
    return set->canali.GetAt(channel - 1);
}

void allocazioneFallita(long long elements)
{
    CObj::ShowError(CString("CArray<Tipo>::AllocSpace() fallito (richiesti %d elementi)",
                            static_cast<int>(elements > INT_MAX ? INT_MAX : elements)));
}

} // namespace

bool impostaCanale(FunzioneDiT& canale, int count, int tmin, int tmax)
{
    if (count <= 0)
        return false;
    // Samples below the old count survive a resize, but they stand at new times once the step is
    // recomputed.
    const int before = canale.samples.GetCount();
    try {
        canale.samples.SetSize(count);
    } catch (...) {
        allocazioneFallita(static_cast<long long>(count) + 1);
        return false;
    }
    // New samples are cleared: left as they were, a position never written would read
    // whatever the storage last held (a value of an earlier channel, or garbage) and be
    // interpolated into the caller's time base as if measured.
    for (int i = before; i < count; ++i)
        canale.samples[i] = 0.0f;
    canale.tmin = static_cast<float>(tmin);
    canale.tmax = static_cast<float>(tmax);
    // The division is by the count, so the last sample lies one step before tmax: ten samples over
    // 0 to 100 have step 10 and the last stands at 90.
    canale.step = (canale.tmax - canale.tmin) / static_cast<float>(count);
    return true;
}

int valoreCanale(const FunzioneDiT& canale, int t)
{
    const int count = canale.samples.GetCount();
    const float tf = static_cast<float>(t);
    if (count <= 0 || tf < canale.tmin || tf > canale.tmax)
        return 0;
    const CArray<float>& s = canale.samples;
    // tmin == tmax gives a step of 0, and the division by it no value at all: the one
    // time there is gives the first sample.
    if (!(canale.step > 0))
        return truncated(s[0]);
    const float d = tf - canale.tmin;
    const double steps = std::trunc(d / canale.step);
    // From the last sample up to tmax its value is held, which also keeps s[k + 1] below inside
    // the array.
    if (steps >= count - 1)
        return truncated(s[count - 1]);
    const int k = static_cast<int>(steps);
    // With tmin 0 and step 10, time 25 falls halfway between samples 2 and 3; values 40 and 60
    // give 50.
    const double v = s[k] + (static_cast<double>(s[k + 1]) - s[k]) * (d - k * canale.step) / canale.step;
    return truncated(v);
}

} // namespace vuvived

using vuvived::canaleDi;

PSTR_API void _CreateCanali_PstrFreniKvr(FunzioniCanali** out, int n)
{
    if (!out)
        return;
    *out = nullptr;
    try {
        auto* set = new FunzioniCanali;
        try {
            set->canali.SetSize(n > 0 ? n : 0);
        } catch (...) {
            // The set is freed here and the exception passed on, so the outer handler shows the
            // box while the caller's pointer stays null.
            delete set;
            throw;
        }
        *out = set;
    } catch (...) {
        vuvived::allocazioneFallita(static_cast<long long>(n) + 1);
    }
}

PSTR_API void _DeleteCanali_PstrFreniKvr(FunzioniCanali** channels)
{
    if (!channels)
        return;
    delete *channels;
    *channels = nullptr;
}

PSTR_API void _SetCanale_PstrFreniKvr(FunzioniCanali* channels, int channel, int count, int tmin, int tmax)
{
    if (FunzioneDiT* canale = canaleDi(channels, channel))
        vuvived::impostaCanale(*canale, count, tmin, tmax);
}

PSTR_API void _SetValue_PstrFreniKvr(FunzioniCanali* channels, int channel, int index, int value)
{
    FunzioneDiT* canale = canaleDi(channels, channel);
    if (!canale || canale->samples.GetCount() == 0)
        return;
    // An index out of range is redirected to the first sample, whose value is overwritten.
    if (index < 0 || index >= canale->samples.GetCount())
        index = 0;
    canale->samples[index] = static_cast<float>(value);
}

PSTR_API int _GetValue_PstrFreniKvr(FunzioniCanali* channels, int channel, int t, int* out)
{
    const FunzioneDiT* canale = canaleDi(channels, channel);
    const int value = canale ? vuvived::valoreCanale(*canale, t) : 0;
    if (out)
        *out = value;
    return value;
}
