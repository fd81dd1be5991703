#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

/** Turns a short fuzz input into text that may be deeply nested or huge, so
    that the fuzzer reaches such texts without inputs of megabytes.

    An input of the form  HEAD 0x02 UNIT 0x01 N0 N1 TAIL  becomes HEAD, then
    UNIT repeated N times (N = N0 + 256 N1), then TAIL. HEAD and its 0x02 may
    be left out. An input without the byte 0x01 stays as it is. So "<a>" 0x01
    0x60 0xEA nests "<a>" 60,000 deep, and "<S>" 0x02 "<P/>" 0x01 0xFF 0xFF
    "</S>" is a state with 65,535 children. */
std::string expandFuzzInput (const uint8_t* data, size_t size);
