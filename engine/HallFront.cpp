/*
 * Sizes the predelay ring and sets the low-cut filters ahead of the hall. prepare must come before
 * set, which works from the stored rate. set computes the coefficients for each slope whenever the
 * cutoff changes, so a change of slope alone needs no new ones. reset clears the signal but keeps
 * the settings.
 */
#include "engine/HallFront.h"

#include "engine/DspUtil.h"

#include <algorithm>
#include <cmath>

namespace tarnwick::space::engines
{
void Front::prepare (double rate)
{
    sampleRate = rate;
    ring.prepare (std::ceil (0.1 * rate) + 10.0);
    writePos = 0;
    hp12.prepare (rate, 1);
    hp24a.prepare (rate, 1);
    hp24b.prepare (rate, 1);
    // No real cutoff is negative, so the next set computes the coefficients for the new rate.
    lowcut = -1.0;
    slope.prepare (rate);
    slope.index = 2;
    slope.settle();
}

void Front::set (double predelayMs, double lowcutHz, int slopeDb, bool snap)
{
    // At 48 kHz, 20 ms gives 960 samples, and 0 ms still gives 1.
    delay = std::max (1L, std::lround (std::clamp (predelayMs, 0.0, 100.0) * 0.001 * sampleRate));
    if (lowcutHz != lowcut)
    {
        lowcut = lowcutHz;
        hp12.setHighPass (lowcutHz, kButterworth2K);
        hp24a.setHighPass (lowcutHz, kButterworth4K1);
        hp24b.setHighPass (lowcutHz, kButterworth4K2);
        const double e = std::tan (kPi * std::min (0.45 * sampleRate, lowcutHz) / sampleRate);
        onePole = static_cast<float> ((1.0 - e) / (1.0 + e));
    }
    const int index = slopeDb == 6 ? 1 : slopeDb == 24 ? 3
                                                       : 2;
    if (index == slope.index && ! snap)
        return;
    slope.index = index;
    if (snap)
        slope.settle();
    else
        slope.settled = false;
}

void Front::flushFilters()
{
    hp12.flush();
    hp24a.flush();
    hp24b.flush();
}

void Front::reset()
{
    ring.clear();
    writePos = 0;
    hp12.clear();
    hp24a.clear();
    hp24b.clear();
    lastIn = 0.0f;
    lastOut = 0.0f;
    slope.settle();
}

} // namespace tarnwick::space::engines
