#!/usr/bin/env python3
"""What the window tests ask of an X window, through libX11.

  XWindow.py close WINDOW_ID   asks it to close as a window manager's close
                               box does: the WM_DELETE_WINDOW message of the
                               WM_PROTOCOLS protocol
  XWindow.py pixel WINDOW_ID X Y
                               prints the red, green and blue of a pixel of
                               its 24-bit picture; WINDOW_ID "root" reads the
                               screen as the player sees it"""
import ctypes
import sys

xlib = ctypes.cdll.LoadLibrary("libX11.so.6")
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XInternAtom.restype = ctypes.c_ulong
xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
xlib.XGetImage.restype = ctypes.c_void_p
xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                           ctypes.c_ulong, ctypes.c_int]
xlib.XGetPixel.restype = ctypes.c_ulong
xlib.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
xlib.XDestroyImage.argtypes = [ctypes.c_void_p]
xlib.XFlush.argtypes = [ctypes.c_void_p]
xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
xlib.XDefaultRootWindow.restype = ctypes.c_ulong
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]

CLIENT_MESSAGE = 33
ALL_PLANES = 0xFFFFFFFF
Z_PIXMAP = 2


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]


def close(display, window):
    event = Event()
    event.client.type = CLIENT_MESSAGE
    event.client.window = window
    event.client.message_type = xlib.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.client.format = 32
    event.client.data[0] = xlib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.client.data[1] = 0  # CurrentTime
    xlib.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    xlib.XFlush(display)


def pixel(display, window, x, y):
    image = xlib.XGetImage(display, window, x, y, 1, 1, ALL_PLANES, Z_PIXMAP)
    if not image:
        sys.exit("no picture there")
    value = xlib.XGetPixel(image, 0, 0)
    xlib.XDestroyImage(image)
    print(value >> 16 & 0xFF, value >> 8 & 0xFF, value & 0xFF)


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("close", "pixel"):
        sys.exit(__doc__)
    display = xlib.XOpenDisplay(None)
    if not display:
        sys.exit("no X display")
    window = xlib.XDefaultRootWindow(display) if sys.argv[2] == "root" else int(sys.argv[2], 0)
    if sys.argv[1] == "close":
        close(display, window)
    else:
        pixel(display, window, int(sys.argv[3]), int(sys.argv[4]))
    xlib.XCloseDisplay(display)


main()
