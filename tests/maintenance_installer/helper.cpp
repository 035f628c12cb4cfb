// pminstallhelper exit <code> [text...]   prints the text (one line) and exits with the code
// pminstallhelper sleep <ms>              sleeps, then exits with 0
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <windows.h>

int main(int argc, char** argv)
{
    if (argc >= 3 && strcmp(argv[1], "exit") == 0) {
        for (int i = 3; i < argc; ++i)
            printf(i > 3 ? " %s" : "%s", argv[i]);
        if (argc > 3)
            printf("\n");
        fflush(stdout);
        return atoi(argv[2]);
    }
    if (argc >= 3 && strcmp(argv[1], "sleep") == 0) {
        Sleep(static_cast<DWORD>(atoi(argv[2])));
        return 0;
    }
    return 100;
}
