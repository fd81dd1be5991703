#pragma once

namespace selmo
{
/** The build that the loader picks on this CPU among those that SELMO_WIDE_REGISTER_AND_VECTOR_CLONES
    makes: "x86-64-v4", "avx2" or "baseline" (also where functions are built only once). Every
    function marked so, and every one written out by hand for each instruction set, is picked by
    the same rule, so a test can tell which builds of them it ran. */
const char* wideVersionInUse() noexcept;
} // namespace selmo
