#!/usr/bin/env python3
"""Times what the screen shows after a click on the X display in DISPLAY.

Clicks at (x, y) with xdotool and samples two screen pixels every 2 ms for
20 seconds: the middle of the screen and a point inside the progress window
below its bar. Prints, with the epoch time in milliseconds, each change of
what they show: "launcher" (the middle as before the click), "black" (the
bare screen), "progress" (the progress window's face, RGB 48, 58, 103) and
"other" (anything else: the main window once it has painted). The first
"progress" after the launcher went is the first painted frame of an opening.

Usage: first_frame.py X Y   (the button 在庫管理実行 of the launcher, on a
1600 x 1000 screen with the launcher in the middle)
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

ALL_PLANES = 0xFFFFFFFF
Z_PIXMAP = 2
PROGRESS_FACE = (48, 58, 103)


def main():
    display = X.XOpenDisplay(os.environ["DISPLAY"].encode())
    root = X.XDefaultRootWindow(display)

    def pixel(px, py):
        image = X.XGetImage(display, root, px, py, 1, 1, ALL_PLANES, Z_PIXMAP)
        value = X.XGetPixel(image, 0, 0)
        return ((value >> 16) & 255, (value >> 8) & 255, value & 255)

    x, y = int(sys.argv[1]), int(sys.argv[2])
    probe = (665, 640)
    middle = (800, 500)
    before = pixel(*middle)
    start = time.time()
    click = subprocess.Popen(["xdotool", "mousemove", str(x), str(y), "click", "1"])
    last = None
    while time.time() - start < 20:
        a, b = pixel(*probe), pixel(*middle)
        if all(abs(c - f) < 12 for c, f in zip(a, PROGRESS_FACE)):
            state = "progress"
        elif a == (0, 0, 0) and b == (0, 0, 0):
            state = "black"
        elif b == before:
            state = "launcher"
        else:
            state = "other"
        if state != last:
            print(int(time.time() * 1000), state)
            last = state
        time.sleep(0.002)
    click.wait()


if __name__ == "__main__":
    main()
