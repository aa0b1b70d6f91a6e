// Parses a text as help-page markup and checks what the layout relies on:
// every word fits the parser's work buffer and is not empty, the title fits
// its array, and there is exactly one link end per recorded link. The
// parser must never read past the text's end (the sanitizers watch that).
//
// Seeds: fuzz/corpus/flowtext_fuzz/, small pages written by hand.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gui/components/gui_flowtext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const std::string text(reinterpret_cast<const char *>(data), size);
	gui_flowtext_t ft;
	ft.set_text(text.c_str());
	uint32 link_ends = 0;
	for(const gui_flowtext_t::node_t &n : ft.get_nodes()) {
		const size_t len = n.text.c_str() ? strlen(n.text.c_str()) : 0;
		if(len > 511) {
			abort();
		}
		const bool is_word = n.kind == gui_flowtext_t::node_t::word || n.kind == gui_flowtext_t::node_t::glued_word;
		if(is_word && len == 0) {
			abort();
		}
		link_ends += n.kind == gui_flowtext_t::node_t::link_end;
	}
	if(link_ends != ft.get_links().get_count() || strlen(ft.get_title()) > 127) {
		abort();
	}
	return 0;
}
