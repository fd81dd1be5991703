/*
 * Counts the tick before comparing, so unchanged values go out again on the thirtieth tick after
 * their last sending.
 */
#include "DisplayEventGate.h"

bool DisplayEventGate::shouldSend (const juce::String& values)
{
    ++ticksSinceSent;

    if (sentBefore && values == lastSent && ticksSinceSent < kRepeatTicks)
        return false;

    lastSent = values;
    ticksSinceSent = 0;
    sentBefore = true;
    return true;
}
