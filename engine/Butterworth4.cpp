/*
 * Retunes two filter sections together: setCorner applies a fall at once and parks a rise in
 * pendingCorner for advance or settle to apply.
 */
#include "engine/Butterworth4.h"

namespace tarnwick::space::engines
{

void Butterworth4::prepare (double rate, int numChannels)
{
    first.prepare (rate, numChannels);
    second.prepare (rate, numChannels);
}

void Butterworth4::apply (double f)
{
    corner = f;
    first.setLowPass (f, kButterworth4K1);
    second.setLowPass (f, kButterworth4K2);
}

void Butterworth4::setCorner (double f, bool snap, int delaySamples)
{
    // Repeating a request must not restart the countdown, or steady calls would postpone the rise.
    if (f == pendingCorner && ! snap)
        return;
    pendingCorner = f;
    if (snap || f < corner)
    {
        apply (f);
        countdown = 0;
        return;
    }
    // Asking for the corner already in effect cancels a waiting rise.
    countdown = f > corner ? delaySamples : 0;
}

void Butterworth4::advance()
{
    if (countdown <= 0)
        return;
    // A delay of 100 leaves 36 after one call and applies on the second.
    const bool due = countdown <= 64;
    countdown -= 64;
    if (due)
    {
        countdown = 0;
        apply (pendingCorner);
    }
}

void Butterworth4::settle()
{
    if (countdown > 0)
        apply (pendingCorner);
    countdown = 0;
}

void Butterworth4::clear()
{
    first.clear();
    second.clear();
}

void Butterworth4::flush()
{
    first.flush();
    second.flush();
}

} // namespace tarnwick::space::engines
