#!/usr/bin/env python3
"""Renders soranis-rendo.svg into the PNG sizes of the hicolor theme.

The PNGs are kept beside the drawing so that the build needs no SVG renderer;
run this again after changing the drawing. It uses the system's librsvg and
cairo libraries directly (Debian: librsvg2-2, libcairo2).
"""
import ctypes
import ctypes.util
import os
import sys

SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
CAIRO_FORMAT_ARGB32 = 0


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    svg = os.path.join(here, "soranis-rendo.svg").encode()
    rsvg = ctypes.CDLL(ctypes.util.find_library("rsvg-2") or "librsvg-2.so.2")
    cairo = ctypes.CDLL(ctypes.util.find_library("cairo") or "libcairo.so.2")
    rsvg.rsvg_handle_new_from_file.restype = ctypes.c_void_p
    rsvg.rsvg_handle_new_from_file.argtypes = [ctypes.c_char_p, ctypes.c_void_p]
    rsvg.rsvg_handle_render_cairo.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    cairo.cairo_image_surface_create.restype = ctypes.c_void_p
    cairo.cairo_create.restype = ctypes.c_void_p
    cairo.cairo_create.argtypes = [ctypes.c_void_p]
    cairo.cairo_scale.argtypes = [ctypes.c_void_p, ctypes.c_double, ctypes.c_double]
    cairo.cairo_surface_write_to_png.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
    cairo.cairo_destroy.argtypes = [ctypes.c_void_p]
    cairo.cairo_surface_destroy.argtypes = [ctypes.c_void_p]

    handle = rsvg.rsvg_handle_new_from_file(svg, None)
    if not handle:
        sys.exit("cannot read " + svg.decode())
    for size in SIZES:
        surface = cairo.cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size)
        context = cairo.cairo_create(surface)
        cairo.cairo_scale(context, size / 256.0, size / 256.0)
        if not rsvg.rsvg_handle_render_cairo(handle, context):
            sys.exit("cannot draw " + svg.decode())
        out = os.path.join(here, "soranis-rendo-%d.png" % size)
        if cairo.cairo_surface_write_to_png(surface, out.encode()) != 0:
            sys.exit("cannot write " + out)
        cairo.cairo_destroy(context)
        cairo.cairo_surface_destroy(surface)
        print(out)


if __name__ == "__main__":
    main()
