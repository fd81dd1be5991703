#pragma once

// Read first by the Windows syntax check (cmake/WindowsSyntaxCheck.cmake),
// never by a real build. Debian's MinGW cross compiler is the only Windows
// compiler on these machines, and the framework stops any MinGW build at its
// platform header. The check only parses, so it withdraws the MinGW marker,
// after including the C string and intrinsics headers that the framework
// relies on Microsoft's compiler to have brought in already.
#include <cstring>
#include <intrin.h>

#undef __MINGW32__
#undef __MINGW64__
