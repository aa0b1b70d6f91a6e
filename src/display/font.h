#ifndef DISPLAY_FONT_H
#define DISPLAY_FONT_H

// Bitmap fonts: up to 65534 glyphs of at most 16 x 23 pixels, read from BDF
// files, the older binary proportional format (".fnt") or the older
// hexadecimal format.

#include "../keltypes.h"

// Rows stored per glyph.
const int FONT_GLYPH_ROWS = 23;
// Bytes per glyph: 23 left row bytes, 23 right row bytes, top offset, width.
const int FONT_GLYPH_BYTES = 48;
const int FONT_GLYPH_TOP = 46;
const int FONT_GLYPH_WIDTH = 47;
// Screen width of a code without a glyph.
const uint8 FONT_NO_GLYPH = 255;

struct font_t
{
	char fname[1024];            // not read or set by load_font
	sint16 height;               // line height
	sint16 descent;              // negative or 0
	uint16 num_chars;            // glyph count
	uint8 *screen_width;         // owned (new[]), num_chars entries
	uint8 *char_data;            // owned (new[]), 48 bytes per glyph
};

// Loads the file into the font; false when it cannot be opened or read, the
// font then unchanged. On success the former tables are freed.
bool load_font(font_t *font, const char *path);

// Writes the font's name, size and a picture of glyphs 32..127 to the log
// at debug level.
void debug_font(font_t *font);

#endif
