#include <pmutils/export.h>

// Version of the library, asked by plug-ins that need a given build.
extern "C" PMUTILS_API int PmUtilsVersion() { return 1; }
