#include <windows.h>
#include <objbase.h>
#include <ole2.h>
#include <gtest/gtest.h>

// Every test binary runs its tests on one single-threaded apartment, as the
// program runs everything on its main thread.
int main(int argc, char** argv)
{
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    OleInitialize(nullptr);
    testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    OleUninitialize();
    return rc;
}
