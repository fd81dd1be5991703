#include "WideVersionInUse.h"
#include "WideRegisterClones.h"

namespace selmo
{
namespace
{
    // One version per build that the marked functions have, so that the loader's rule picks
    // among the same ones here as there. (The versions and their callers share this file:
    // a caller elsewhere would see only the default one.)
#if SELMO_WIDE_X86_64_V4_VERSIONS
    __attribute__ ((target ("arch=x86-64-v4"))) const char* versionName() noexcept { return "x86-64-v4"; }
#endif

#if SELMO_WIDE_TARGET_VERSIONS
    __attribute__ ((target ("avx2"))) const char* versionName() noexcept { return "avx2"; }
    __attribute__ ((target ("default"))) const char* versionName() noexcept { return "baseline"; }
#else
    const char* versionName() noexcept { return "baseline"; }
#endif
} // namespace

const char* wideVersionInUse() noexcept { return versionName(); }
} // namespace selmo
