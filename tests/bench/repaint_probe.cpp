// Times full repaints of another program's window for tools/bench.sh: the
// window of the given class (and every child) is invalidated and painted at
// once, which sends its WM_PAINT messages and waits for them, a number of
// times in a row.
//   pmrepaint.exe <window class> [repaints]
// Prints "repaint_ms=<median>" (exit 1 when there is no such window).
#include <windows.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: pmrepaint <window class> [repaints]\n");
        return 2;
    }
    HWND window = FindWindowA(argv[1], nullptr);
    if (!window) {
        fprintf(stderr, "pmrepaint: no window of class %s\n", argv[1]);
        return 1;
    }
    const int count = argc > 2 ? std::max(1, atoi(argv[2])) : 20;
    LARGE_INTEGER frequency, before, after;
    QueryPerformanceFrequency(&frequency);
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        QueryPerformanceCounter(&before);
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        QueryPerformanceCounter(&after);
        times.push_back(double(after.QuadPart - before.QuadPart) * 1000.0 / double(frequency.QuadPart));
        Sleep(20);  // the painted pixels go to the screen between repaints
    }
    std::sort(times.begin(), times.end());
    printf("repaint_ms=%.3f\n", times[times.size() / 2]);
    return 0;
}
