#pragma once
// Symbols of pmutils.dll.
#ifdef PMUTILS_BUILD
#define PMUTILS_API __declspec(dllexport)
#else
#define PMUTILS_API __declspec(dllimport)
#endif
