#!/usr/bin/python3
# Part of tools/bench.sh: starts a Windows program under Wine and prints the
# milliseconds until its window is on the screen, that is its X window is
# mapped and its pixels are no longer black; the program is left running.
#   bench_paint.py <program file name> <command...>
# Prints "start_ms=N" (exit 1 and a message when no painted window showed in
# 60 s). The pointer is moved away from the screen's right edge first.
import subprocess
import sys
import time

from Xlib import X, display

POLL_S = 0.002
TIMEOUT_S = 60


def window_of(d, program):
    """The mapped top-level X window whose class names the program, or None."""
    for w in d.screen().root.query_tree().children:
        try:
            cls = w.get_wm_class()
            if not cls or cls[0].lower() != program or w.get_attributes().map_state != X.IsViewable:
                continue
            return w
        except Exception:
            continue
    return None


def painted(w):
    """Whether half of a row and a column across the window are not black."""
    try:
        g = w.get_geometry()
        if g.width < 2 or g.height < 2:
            return False
        samples = b"".join(
            w.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF).data
            for x, y, width, height in ((0, g.height // 2, g.width, 1), (g.width // 2, 0, 1, g.height)))
    except Exception:
        return False
    pixels = [samples[i:i + 3] for i in range(0, len(samples) - 3, 4)]
    lit = sum(1 for p in pixels if p != b"\0\0\0")
    return lit * 2 >= len(pixels)


def main():
    program = sys.argv[1].lower()
    d = display.Display()
    d.screen().root.warp_pointer(300, 500)
    d.sync()
    start = time.monotonic()
    subprocess.Popen(sys.argv[2:], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                     stderr=subprocess.DEVNULL, start_new_session=True)
    while time.monotonic() - start < TIMEOUT_S:
        w = window_of(d, program)
        if w is not None and painted(w):
            print("start_ms=%.1f" % ((time.monotonic() - start) * 1000))
            return 0
        time.sleep(POLL_S)
    print("no painted window of %s within %d s" % (program, TIMEOUT_S), file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
