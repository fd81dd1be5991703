#pragma once

#include <juce_core/juce_core.h>

/** Decides on each timer tick whether the display events go to the page.

    Every event the page receives wakes its hero drawing, and each one crosses
    two process boundaries on its way, so values that have not changed since
    the last sending are held back. They are still sent again about once a
    second: a page that has just loaded (or reloaded) missed the earlier ones
    and learns the current values that way. Message thread only. */
class DisplayEventGate
{
public:
    static constexpr int kRepeatTicks = 30; // timer ticks between repeats of unchanged values: about a second

    /** True when the display values, given in one text form, should be sent
        on this tick; it then counts them as sent. */
    bool shouldSend (const juce::String& values);

private:
    juce::String lastSent;
    int ticksSinceSent = 0;
    bool sentBefore = false;
};
