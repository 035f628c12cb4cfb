// A module of its own that logs through pmutils.dll, as a plug-in does.
#include <pmutils/Log.h>
#include <ostream>

extern "C" __declspec(dllexport) void LogFromModule(int n) {
    PMLOG << "module line " << n << std::endl;
}
