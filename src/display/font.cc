// Loading bitmap fonts from BDF, binary proportional and hexadecimal files.

#include "font.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "../kelsys.h"
#include "../utils/log.h"
#include "../utils/numparse.h"

namespace {

// Reads a font file into two arrays, the screen widths and FONT_GLYPH_BYTES of pixels, top row and
// width for each glyph. load_font picks the reader by the first byte of the file, and each reader
// rewinds because that byte has been consumed. A reader hands its finished arrays to install as
// its last change to the font, so a load that fails leaves the old glyphs in place. The file is
// closed on every return by the destructor of file_closer_t.
struct file_closer_t
{
	FILE *f;
	~file_closer_t() { if(f) fclose(f); }
};


// Reads one line of at most size - 1 characters into buf (the rest of a
// longer line is left for the next read); false at the end.
bool read_line(FILE *f, char *buf, int size)
{
	return fgets(buf, size, f) != nullptr;
}


// Two hex digits at p (a byte), or -1.
int hex_byte(const char *p)
{
	const int h = hex_digit_value(p[0]);
	// Stopping here keeps a string that ends at p[0] from being read past its end.
	if(h < 0) {
		return -1;
	}
	const int l = hex_digit_value(p[1]);
	if(l < 0) {
		return -1;
	}
	return h * 16 + l;
}


// The line begins with the word (followed by a blank or the end).
bool starts_with_word(const char *line, const char *word)
{
	const size_t n = strlen(word);
	if(strncmp(line, word, n) != 0) {
		return false;
	}
	const unsigned char c = (unsigned char)line[n];
	return c == 0 || c <= ' ';
}


// Reads up to `count` integers after the first word; returns how many.
// Values are clamped into a range that keeps all later arithmetic defined.
int read_numbers(const char *line, long *out, int count)
{
	const char *p = line;
	while(*p && (unsigned char)*p > ' ') {
		p++;
	}
	int n = 0;
	while(n < count) {
		const char *end = nullptr;
		const sint64 v = parse_saturating(p, -100000, 100000, &end);
		// No progress means no further number, so callers compare the returned count with what
		// they need.
		if(end == p) {
			break;
		}
		out[n++] = (long)v;
		p = end;
	}
	return n;
}


void install(font_t *font, sint16 height, sint16 descent, uint16 count, uint8 *widths, uint8 *data)
{
	// The font owns its arrays: the old ones must be null or come from new[], and the new ones
	// pass to it.
	delete [] font->screen_width;
	delete [] font->char_data;
	font->height = height;
	font->descent = descent;
	font->num_chars = count;
	font->screen_width = widths;
	font->char_data = data;
}


bool load_hex_font(font_t *font, FILE *f, const char *path)
{
	fprintf(stderr, "Reading hex-font %s.\n", path);
	rewind(f);
	uint8 *widths = new uint8[256];
	uint8 *data = new uint8[256 * FONT_GLYPH_BYTES]();
	// Codes that the file doesn't list keep these defaults: an empty glyph 3 wide with a screen
	// width of 4.
	std::fill(widths, widths + 256, (uint8)4);
	for(int c = 0; c < 256; c++) {
		data[c * FONT_GLYPH_BYTES + FONT_GLYPH_TOP] = 0;
		data[c * FONT_GLYPH_BYTES + FONT_GLYPH_WIDTH] = 3;
	}
	char line[80];
	while(read_line(f, line, sizeof(line))) {
		int code = 0;
		bool ok = true;
		for(int i = 0; i < 4; i++) {
			const int d = hex_digit_value(line[i]);
			if(d < 0) {
				ok = false;
				break;
			}
			code = code * 16 + d;
		}
		// A line is four hex digits, one separator and up to seven row bytes: 0041:7E gives code 4
		// * 16 + 1 = 65 and first row 0x7E. The check of line[4] makes sure that line + 5 is still
		// inside the string.
		if(!ok || line[4] == 0 || code > 255) {
			continue;
		}
		uint8 *g = data + code * FONT_GLYPH_BYTES;
		for(int r = 0; r < 7; r++) {
			const int b = hex_byte(line + 5 + 2 * r);
			if(b < 0) {
				break;
			}
			g[r] = (uint8)b;
		}
	}
	install(font, 7, -1, 256, widths, data);
	fprintf(stderr, "%s successfully loaded as old format hex font!\n", path);
	return true;
}


bool load_fnt_font(font_t *font, FILE *f, const char *path)
{
	printf("Loading font '%s'\n", path);
	rewind(f);
	// The size is 256 glyph widths, 256 screen widths and 256 glyphs of 10 row bytes: 512 + 2560 =
	// 3072.
	uint8 raw[3072];
	if(fread(raw, 1, sizeof(raw), f) != sizeof(raw)) {
		fprintf(stderr, "Error: %s wrong size for old format prop font!\n", path);
		return false;
	}
	uint8 *widths = new uint8[256];
	uint8 *data = new uint8[256 * FONT_GLYPH_BYTES]();
	for(int c = 0; c < 256; c++) {
		uint8 *g = data + c * FONT_GLYPH_BYTES;
		widths[c] = raw[256 + c] ? raw[256 + c] : FONT_NO_GLYPH;
		// 10 doubles as "no pixel found yet" and stays as the top of an empty glyph.
		int top = 10;
		for(int r = 0; r < 10; r++) {
			g[r] = raw[512 + c * 10 + r];
			if(g[r] != 0 && top == 10) {
				top = r;
			}
		}
		g[FONT_GLYPH_TOP] = (uint8)top;
		g[FONT_GLYPH_WIDTH] = raw[c];
	}
	// The space gets fixed widths, whatever the file says, so this must follow the loop.
	widths[32] = 4;
	data[32 * FONT_GLYPH_BYTES + FONT_GLYPH_WIDTH] = 0;
	install(font, 11, -2, 256, widths, data);
	fprintf(stderr, "%s successfully loaded as old format prop font!\n", path);
	return true;
}


bool load_bdf_font(font_t *font, FILE *f, const char *path)
{
	fprintf(stderr, "Loading BDF font '%s'\n", path);
	rewind(f);

	long f_height = 0, f_desc = 0;
	std::vector<uint8> widths;
	std::vector<uint8> data;
	size_t room = 0;
	int max_code = 0;
	bool have_chars = false;

	char line[256];
	while(read_line(f, line, sizeof(line))) {
		if(starts_with_word(line, "FONTBOUNDINGBOX")) {
			long v[4];
			if(read_numbers(line, v, 4) == 4) {
				f_height = v[1];
				f_desc = v[3];
			}
		}
		else if(strncmp(line, "CHARS", 5) == 0 && line[5] != 0 && (unsigned char)line[5] <= ' ') {
			long n = 0;
			if(read_numbers(line, &n, 1) != 1) {
				continue;
			}
			// The tables have one of two sizes, and codes from room on are refused. Even the
			// highest code, 65533, gives a count that fits num_chars.
			room = n <= 256 ? 256 : 65534;
			try {
				widths.assign(room, FONT_NO_GLYPH);
				data.assign(room * FONT_GLYPH_BYTES, 0);
			}
			catch(const std::bad_alloc &) {
				fprintf(stderr, "No enough memory for font allocation!\n");
				return false;
			}
			// The default width of the space comes from the font height, so FONTBOUNDINGBOX has to
			// precede CHARS: height 16 gives 8, and anything below 8 gives 3.
			widths[32] = (uint8)(f_height < 8 ? 3 : std::min(f_height / 2, 23L));
			// A later CHARS line starts the tables afresh: the glyphs read
			// before it are gone, and so is their highest code.
			max_code = 0;
			have_chars = true;
		}
		else if(starts_with_word(line, "STARTCHAR") && have_chars) {
			long code = -1;
			long bw = 0, bh = 0, bx = 0, by = 0;
			long dwidth = -1;
			uint8 *g = data.data();  // glyph 0 until ENCODING says otherwise
			while(read_line(f, line, sizeof(line))) {
				if(starts_with_word(line, "ENDCHAR")) {
					break;
				}
				if(starts_with_word(line, "ENCODING")) {
					long c = 0;
					if(read_numbers(line, &c, 1) != 1) {
						continue;
					}
					if(c <= 0 || (size_t)c >= room) {
						fprintf(stderr, "Unexpected character (%li) for %zu character font!\n", c, room);
						// A bad code is sent to glyph 0, which the box for missing characters
						// overwrites at the end.
						c = 0;
					}
					code = c;
					g = data.data() + (size_t)c * FONT_GLYPH_BYTES;
					// A code that occurs twice starts blank, so no pixels of the earlier glyph
					// shine through.
					memset(g, 0, FONT_GLYPH_BYTES);
				}
				else if(starts_with_word(line, "BBX")) {
					long v[4];
					if(read_numbers(line, v, 4) == 4) {
						bw = v[0];
						bh = v[1];
						bx = v[2];
						by = v[3];
					}
				}
				else if(starts_with_word(line, "DWIDTH")) {
					long d = 0;
					if(read_numbers(line, &d, 1) == 1) {
						dwidth = d;
					}
				}
				else if(starts_with_word(line, "BITMAP")) {
					const long base = f_height + f_desc;
					// Rows count from the top of the cell and base is the baseline. With height
					// 16, descent -4, bh 9 and by 0, base is 12 and the bitmap fills rows 3 to 11.
					// Lines beyond FONT_GLYPH_ROWS are left to the enclosing loop, which passes
					// over them up to ENDCHAR.
					const long r0 = base - bh - by;
					const long r_end = std::min(r0 + bh, (long)FONT_GLYPH_ROWS);
					for(long r = r0; r < r_end; r++) {
						if(!read_line(f, line, sizeof(line))) {
							break;
						}
						// ENDCHAR has been consumed here, so both loops must end; otherwise the
						// outer one would run on into the next glyph.
						if(starts_with_word(line, "ENDCHAR")) {
							// a short bitmap: end the glyph here
							goto end_glyph;
						}
						// A row above the cell still uses up its line, which keeps the later rows
						// in step.
						if(r < 0) {
							continue;
						}
						int left = hex_byte(line);
						if(left < 0) {
							left = 0;
						}
						int right = 0;
						// line + 2 is inside the string only when the first two characters exist.
						if(bw > 8 && line[0] != 0 && line[1] != 0) {
							right = hex_byte(line + 2);
							if(right < 0) {
								right = 0;
							}
						}
						// Bit 15 is the leftmost pixel. A row of 0xFF with bx 2 becomes 0xFF00 >>
						// 2 = 0x3FC0: 0x3F goes to the left half and, as 8 + 2 is above 8, 0xC0 to
						// the right half.
						uint32 bits = (uint32)((left << 8) | right);
						// a negative offset shifts left (pixels leaving the cell drop)
						if(bx >= 0) {
							bits = bx >= 16 ? 0 : bits >> bx;
						}
						else {
							bits = bx <= -16 ? 0 : (bits << -bx) & 0xFFFF;
						}
						g[r] = (uint8)(bits >> 8);
						if(bw + bx > 8) {
							g[FONT_GLYPH_ROWS + r] = (uint8)bits;
						}
					}
				}
			}
end_glyph:
			{
				int top = FONT_GLYPH_ROWS;
				// The first row with a pixel in either half is the top; FONT_GLYPH_ROWS marks an
				// empty glyph, which gets width 0.
				for(int r = 0; r < FONT_GLYPH_ROWS; r++) {
					if(g[r] | g[FONT_GLYPH_ROWS + r]) {
						top = r;
						break;
					}
				}
				const uint8 width = top == FONT_GLYPH_ROWS ? 0 : (uint8)std::clamp(bw, 0L, 16L);
				g[FONT_GLYPH_TOP] = (uint8)top;
				g[FONT_GLYPH_WIDTH] = width;
				const long c = code < 0 ? 0 : code;
				// A negative DWIDTH counts as missing too, and the glyph width plus one pixel is
				// used instead.
				if(dwidth >= 0) {
					widths[(size_t)c] = (uint8)std::min(dwidth, 255L);
				}
				else {
					widths[(size_t)c] = (uint8)(width + 1);
					fprintf(stderr, "BDF warning: %li has no screen width assigned!\n", c);
				}
				max_code = std::max(max_code, (int)c);
			}
		}
	}
	if(!have_chars) {
		return false;
	}

	// glyph 0: the box for missing characters
	uint8 *g0 = data.data();
	memset(g0, 0, FONT_GLYPH_BYTES);
	widths[0] = 8;
	g0[1] = 0x7E;
	const long e = std::min(f_height, (long)FONT_GLYPH_ROWS);
	if(e <= 4) {
		g0[2] = 0x7E;
	}
	else {
		// For height 11 the top edge is row 1, the sides are rows 2 to 8 and the bottom edge is
		// row 9.
		for(long r = 2; r <= e - 3; r++) {
			g0[r] = 0x42;
		}
		g0[e - 2] = 0x7E;
	}
	g0[FONT_GLYPH_TOP] = 1;
	g0[FONT_GLYPH_WIDTH] = 7;

	// Only the part up to the highest code read is kept, in arrays that outlive the vectors.
	const size_t count = (size_t)max_code + 1;
	uint8 *w = new uint8[count];
	uint8 *d = new uint8[count * FONT_GLYPH_BYTES];
	std::copy(widths.begin(), widths.begin() + (std::ptrdiff_t)count, w);
	std::copy(data.begin(), data.begin() + (std::ptrdiff_t)(count * FONT_GLYPH_BYTES), d);
	install(font, (sint16)std::clamp(f_height, -32768L, 32767L), (sint16)std::clamp(f_desc, -32768L, 32767L),
	        (uint16)count, w, d);
	debug_font(font);
	return true;
}

} // namespace


bool load_font(font_t *font, const char *path)
{
	file_closer_t f{ dr_fopen(path, "rb") };
	if(!f.f) {
		fprintf(stderr, "Error: Cannot open '%s'\n", path);
		return false;
	}
	const int c = fgetc(f.f);
	if(c == EOF) {
		fprintf(stderr, "Error: Cannot parse font '%s'\n", path);
		return false;
	}
	if(c == '0') {
		return load_hex_font(font, f.f, path);
	}
	// The binary format has no signature to test, so it takes both a control character at the
	// start and .fnt somewhere in the path; anything else is tried as BDF.
	if(c < 32 && strstr(path, ".fnt")) {
		return load_fnt_font(font, f.f, path);
	}
	return load_bdf_font(font, f.f, path);
}


void debug_font(font_t *font)
{
	dbg->debug("debug_font", "Loaded font %s with %i characters\n", font->fname, (int)font->num_chars);
	dbg->debug("debug_font", "height: %i, descent: %i", (int)font->height, (int)font->descent);
	for(int c = 32; c < 128 && c < font->num_chars; c++) {
		const uint8 *g = font->char_data + c * FONT_GLYPH_BYTES;
		char head[64];
		snprintf(head, sizeof(head), "char %c: width %i, top %i\n", c, (int)g[FONT_GLYPH_WIDTH], (int)g[FONT_GLYPH_TOP]);
		std::string text = head;
		// Only the left half of a glyph is drawn, so wider glyphs appear cut after 8 columns.
		const int w = std::min((int)g[FONT_GLYPH_WIDTH], 8);
		for(int r = 0; r < FONT_GLYPH_ROWS; r++) {
			for(int i = 0; i < w; i++) {
				text += (g[r] & (0x80 >> i)) ? '*' : ' ';
			}
			text += '\n';
		}
		dbg->debug("character data", "%s", text.c_str());
	}
}
