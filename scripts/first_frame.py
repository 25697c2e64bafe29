#!/usr/bin/env python3
"""Times what the screen shows after a click on the X display in DISPLAY.

Clicks at (x, y) with xdotool and samples screen pixels every 2 ms: the
middle of the screen and two points inside the progress window near its
lower corners, below its bar. Prints, with the epoch time in milliseconds,
each change of what they show: "launcher" (the middle as before the click),
"black" (the bare screen), "progress" (the progress window: its face, RGB
48, 58, 103, seen through the soft light of its background picture, which
lightens it towards 70, 84, 150 and moves while the window's animation
runs), and "other" (anything else: the main window once it has painted).
The first "progress" after the launcher went is the first painted frame of
an opening. Sampling ends once the screen has shown "other" for two seconds
after the progress window, or after the limit (120 s unless a third
argument gives another number of seconds: an opening of a large project
in a slow build takes long).

Usage: first_frame.py X Y [SECONDS]   (X, Y: the button 在庫管理実行 of the
launcher, on a 1600 x 1000 screen with the launcher in the middle; the
progress window comes up in the middle of the screen, 300 x 290)
"""
import ctypes
import ctypes.util
import os
import subprocess
import sys
import time

X = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
X.XOpenDisplay.restype = ctypes.c_void_p
X.XOpenDisplay.argtypes = [ctypes.c_char_p]
X.XDefaultRootWindow.restype = ctypes.c_ulong
X.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
X.XGetImage.restype = ctypes.c_void_p
X.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                        ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
X.XGetPixel.restype = ctypes.c_ulong
X.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
X.XDestroyImage.argtypes = [ctypes.c_void_p]

ALL_PLANES = 0xFFFFFFFF
Z_PIXMAP = 2
# The progress window's face, and the colour its background light gives it
# where the light is strongest near its edge.
PROGRESS_FACE = (48, 58, 103)
PROGRESS_LIT = (70, 84, 150)
# How far a pixel may lie from the line between those two colours.
TOLERANCE = 12


def on_progress_face(rgb):
    """True when rgb is the face colour, lit by any part of the light."""
    face = PROGRESS_FACE
    span = [l - f for l, f in zip(PROGRESS_LIT, face)]
    length = sum(s * s for s in span)
    t = sum((c - f) * s for c, f, s in zip(rgb, face, span)) / length
    t = min(1.0, max(0.0, t))
    nearest = [f + t * s for f, s in zip(face, span)]
    return sum((c - n) ** 2 for c, n in zip(rgb, nearest)) <= TOLERANCE ** 2


def main():
    display = X.XOpenDisplay(os.environ["DISPLAY"].encode())
    root = X.XDefaultRootWindow(display)

    def pixel(px, py):
        image = X.XGetImage(display, root, px, py, 1, 1, ALL_PLANES, Z_PIXMAP)
        value = X.XGetPixel(image, 0, 0)
        X.XDestroyImage(image)
        return ((value >> 16) & 255, (value >> 8) & 255, value & 255)

    x, y = int(sys.argv[1]), int(sys.argv[2])
    limit = float(sys.argv[3]) if len(sys.argv) > 3 else 120.0
    # The progress window (300 x 290) in the middle of a 1600 x 1000 screen
    # spans 650..950 and 355..645; the probes lie 15 px inside its lower
    # corners, below its bar and clear of its texts.
    probes = [(665, 640), (935, 640)]
    middle = (800, 500)
    before = pixel(*middle)
    start = time.time()
    click = subprocess.Popen(["xdotool", "mousemove", str(x), str(y), "click", "1"])
    last = None
    seen_progress = False
    other_since = None
    while time.time() - start < limit:
        corners = [pixel(*p) for p in probes]
        b = pixel(*middle)
        if any(on_progress_face(c) for c in corners):
            state = "progress"
            seen_progress = True
        elif all(c == (0, 0, 0) for c in corners) and b == (0, 0, 0):
            state = "black"
        elif b == before:
            state = "launcher"
        else:
            state = "other"
        now = time.time()
        if state != last:
            print(int(now * 1000), state, flush=True)
            last = state
            other_since = now if state == "other" else None
        if seen_progress and other_since is not None and now - other_since > 2:
            break
        time.sleep(0.002)
    click.wait()


if __name__ == "__main__":
    main()
