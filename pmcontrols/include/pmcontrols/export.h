#pragma once
// Symbols of pmcontrols.dll.
#ifdef PMCONTROLS_BUILD
#define PMCONTROLS_API __declspec(dllexport)
#else
#define PMCONTROLS_API __declspec(dllimport)
#endif
