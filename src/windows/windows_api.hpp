// <windows.h> as the Windows platform layer includes it: the lean set, no min and max macros, and
// not the one macro that would rename a method of the viewer's ports (WriteConsole).
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#undef WriteConsole
