#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

/** Turns a short fuzz input into text that may be deeply nested or huge, so
    that the fuzzer reaches such texts without inputs of megabytes.

    An input of the form  HEAD 0x02 UNIT 0x01 N0 N1 TAIL  becomes HEAD, then
    UNIT repeated N times (N = N0 + 256 N1), then TAIL. HEAD and its 0x02 may
    be left out. An input without the byte 0x01 stays as it is. So "<a>" 0x01
    0x60 0xEA nests "<a>" up to 60,000 deep, and "<S>" 0x02 "<P/>" 0x01 0xFF
    0xFF "</S>" is a state with up to 65,535 children.

    The repeats stop at 16 kB of text, except in one input of 1024 (picked by
    a hash of its bytes), whose repeats may fill 1 MB: huge texts stay in reach
    without making every input slow. The seeds meant to be huge end in white
    space chosen so that they are among those inputs. */
std::string expandFuzzInput (const uint8_t* data, size_t size);
