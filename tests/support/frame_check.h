#ifndef TESTS_SUPPORT_FRAME_CHECK_H
#define TESTS_SUPPORT_FRAME_CHECK_H

// Reading the renderer's frame buffer and its dirty tiles in tests.

#include <string>
#include <vector>

#include "keltypes.h"

// One pixel of the frame buffer.
system_color_t fb_pixel(int x, int y);
// The w x h pixels from the top left corner of the frame buffer as
// 0xRRGGBB, row by row (for pictures written to files).
std::vector<uint32> fb_rgb(int w, int h);
// Fills the whole frame buffer with one colour.
void fb_clear(system_color_t colour);
// FNV-1a over the visible frame buffer, row by row.
uint32 fb_checksum();
// The frame buffer as text, one character per pixel of the rectangle: '.'
// for `background`, letters for the colours in `legend` (index = letter
// 'a' + i), '?' for any other colour. Rows end in '\n'.
std::string fb_picture(int x, int y, int w, int h, system_color_t background, const std::vector<system_color_t> &legend);

// Sends the marks of two frames so that nothing is pending.
void dirty_forget();
// Which 16 x 16 tiles were marked since dirty_forget(), as one row of
// '#' and '.' per tile row; sends the marks.
std::string dirty_tiles();

#endif
