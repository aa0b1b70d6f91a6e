// Loads a font file and reads every glyph it gave as the text drawing does.
// The first byte chooses the file name (".bdf", ".fnt", ".hex"), which
// together with the first byte of the file decides the reader; the rest is
// the file. Every input must give a font or a refusal, never a crash.
//
// The fuzz build compiles the font reader into this target with libstdc++'s
// vector annotations, so that writes and copies past the end of a table
// that still lie inside its capacity are reported too.
//
// Seeds: fuzz/corpus/font_fuzz/, written by tools/mkformatseeds.

#include "format_fuzz_env.h"

#include "display/font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static const char *const names[] = { "input.bdf", "input.fnt", "input.hex" };
	const uint8_t selector = size ? data[0] : 0;
	const std::string path = format_fuzz::folder() + names[selector % 3];
	format_fuzz::write_plain(path, size ? data + 1 : data, size ? size - 1 : 0);

	font_t font{};
	try {
		if(load_font(&font, path.c_str())) {
			volatile unsigned sum = 0;
			for(unsigned c = 0; c < font.num_chars; c++) {
				sum = sum + font.screen_width[c];
				const uint8 *g = font.char_data + (size_t)c * FONT_GLYPH_BYTES;
				for(int i = 0; i < FONT_GLYPH_BYTES; i++) {
					sum = sum + g[i];
				}
			}
		}
	}
	catch(const format_fuzz::fatal_exit_t &) {
	}
	delete [] font.screen_width;
	delete [] font.char_data;
	return 0;
}
