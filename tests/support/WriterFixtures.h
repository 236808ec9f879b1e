#pragma once

#include <QByteArray>
#include <vips/vips8>

// What the tests of Pelmora's own image writers share.

// A w x h image of `bands` 8-bit bands (grey below 3, else sRGB; 1 pixel per mm) whose
// values differ in every band, row and column, so a misplaced row or band shows.
vips::VImage bandPattern(int width, int height, int bands);

// `file` decoded by libvips at once: it reads a buffer lazily, and `file` is often a
// temporary.
vips::VImage decodedAtOnce(const QByteArray& file);
