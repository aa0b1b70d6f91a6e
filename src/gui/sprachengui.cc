// The language window and the font and number format of a language.

#include "sprachengui.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

#include "../kelskin.h"
#include "../kelsys.h"
#include "../dataobj/environment.h"
#include "../dataobj/translator.h"
#include "../descriptor/skin_desc.h"
#include "../display/kelgraph_text.h"
#include "../utils/kelstring.h"
#include "../utils/log.h"
#include "../utils/numparse.h"
#include "gui_theme.h"

namespace {

// Lists the loaded languages as checkboxes in two columns and applies the font and number format
// of the chosen one. The constructor probes the fonts of each language by really loading them,
// then restores the font that was in use, and inserts each button at its sorted place. A click
// makes action_triggered() switch the translator first and then call init_font_from_lang(), which
// reads its settings as translations of the new language. Font files are looked up relative to the
// working folder, so callers of load_font_of_list() change to the program folder first and to the
// user folder afterwards.
const sint16 WINDOW_WIDTH = 220;

// The first byte of a translated separator; `fallback` for the untranslated
// key, which begins with its "S".
char separator(const char *key, char fallback)
{
	const char *t = translator::translate(key);
	// An empty translation takes the fallback too, so the result is never a zero byte unless the
	// fallback is one.
	return t[0] == 'S' || t[0] == 0 ? fallback : t[0];
}

// The font list of a language, cut to `limit` bytes.
std::string font_list(const char *text, size_t limit)
{
	std::string list = text;
	if(list.size() > limit) {
		list.resize(limit);
	}
	return list;
}

} // namespace


uint16 sprachengui_t::load_font_of_list(const char *list)
{
	const char *p = list;
	while(*p) {
		const char *end = strchr(p, ';');
		const size_t len = end ? (size_t)(end - p) : strlen(p);
		// Empty entries are skipped: "a.bdf;;b.bdf" tries "font/a.bdf" and then "font/b.bdf".
		if(len > 0) {
			const std::string file = "font/" + std::string(p, len);
			if(const uint16 glyphs = display_load_font(file.c_str())) {
				return glyphs;
			}
		}
		if(!end) {
			break;
		}
		p = end + 1;
	}
	return 0;
}


void sprachengui_t::init_font_from_lang(bool reload_font)
{
	const char *prop = translator::translate("PROP_FONT_FILE");
	// An untranslated key comes back as itself, which means the language names no font; "cyr.bdf"
	// is then used.
	const std::string list = font_list(strcmp(prop, "PROP_FONT_FILE") == 0 ? "cyr.bdf" : prop, 4096);
	if(reload_font) {
		dr_chdir(env_t::program_dir);
		load_font_of_list(list.c_str());
		if(env_t::user_dir) {
			dr_chdir(env_t::user_dir);
		}
	}

	set_thousand_sep(separator("SEP_THOUSAND", ','));
	set_thousand_sep_exponent((int)parse_saturating(translator::translate("SEP_THOUSAND_EXPONENT"), -1000, 1000));
	set_fraction_sep(separator("SEP_FRACTION", '.'));

	const char *large = translator::translate("LARGE_NUMBER_STRING");
	const char *value_text = translator::translate("LARGE_NUMBER_VALUE");
	double value = 0.0;
	const char *value_end = value_text + strlen(value_text);
	// std::from_chars accepts neither leading blanks nor a plus sign, so both are stepped over by
	// hand: " +1000" is read as 1000. Unlike strtod it ignores the C locale, so the decimal point
	// is always a dot.
	while(value_text < value_end && (*value_text == ' ' || *value_text == '\t')) {
		value_text++;
	}
	if(*value_text == '+') {
		value_text++;
	}
	// Text that is no number leaves value at 0.0, which leads to the branch without a large unit
	// below.
	std::from_chars(value_text, value_end, value);
	if(strcmp(large, "LARGE_NUMBER_STRING") != 0 && value != 0.0) {
		set_large_amout(large, value);
	}
	else {
		// 1e99 lies far above the largest 64-bit integer, about 9.2e18.
		set_large_amout("", 1e99);
	}
}


bool sprachengui_t::cmp_language_button(const language_button_t &a, const language_button_t &b)
{
	return strcmp(a.button->get_text(), b.button->get_text()) < 0;
}


// buf is declared before text_label in the class, so it is already constructed when its address is
// handed over.
sprachengui_t::sprachengui_t() :
	gui_frame_t(translator::translate("Sprachen")),
	text_label(&buf)
{
	const sint16 left = gui_theme_t::gui_frame_left;
	const sint16 top = gui_theme_t::gui_frame_top;
	const sint16 hspace = gui_theme_t::gui_hspace;
	const sint16 vspace = gui_theme_t::gui_vspace;

	const skin_desc_t *skin = skinverwaltung_t::flaggensymbol;
	flags.set_image(skin ? skin->get_image_id(0) : NO_IMAGE, true);
	const scr_size flag_size = flags.get_image() != NO_IMAGE ? flags.get_size() : scr_size(0, 0);
	flags.set_pos(scr_coord((sint16)(WINDOW_WIDTH - gui_theme_t::gui_frame_right - flag_size.w), top));
	add_component(&flags);

	buf.append(translator::translate("LANG_CHOOSE\n"));
	text_label.set_pos(scr_coord(left, top));
	text_label.recalc_size();
	add_component(&text_label);

	const sint16 divider_y = (sint16)(top + text_label.get_size().h);
	divider.set_pos(scr_coord(left, divider_y));
	divider.set_size(scr_size((sint16)(WINDOW_WIDTH - gui_theme_t::gui_frame_left - gui_theme_t::gui_frame_right -
		hspace - flag_size.w), gui_theme_t::gui_divider_size.h));
	add_component(&divider);

	// The list starts below the flag image or the divider, whichever reaches further down.
	const sint16 y0 = std::max<sint16>((sint16)(top + flag_size.h), (sint16)(divider_y + divider.get_size().h));

	// The probing below loads fonts; the font in use comes back after it.
	const std::string font_in_use = env_t::fontname.c_str() ? env_t::fontname.c_str() : "";
	dr_chdir(env_t::program_dir);
	const translator::lang_info *langs = translator::get_langs();
	for(int i = 0; i < translator::get_language_count(); i++) {
		const translator::lang_info &lang = langs[i];
		// Each button is allocated on its own, so its address stays the same while the vector
		// grows and shifts entries; the window's component list and action_triggered() rely on
		// that address. The destructor frees it.
		button_t *b = new button_t();
		b->set_no_translate(true);
		b->init(button_t::square_state, lang.name.c_str());

		// Asks the listed language itself, not the one in use, for its fonts.
		const std::string list = font_list(lang.translate("PROP_FONT_FILE"), 1024);
		const uint16 glyphs = load_font_of_list(list.c_str());
		if(glyphs == 0) {
			dbg->warning("sprachengui_t::sprachengui_t()", "no font found for %s", lang.name.c_str());
			// The button gets no listener either, but stays in the list and is freed like the
			// others.
			b->enabled = false;
		}
		else {
			b->attach_listener(this);
			if(glyphs <= 256) {
				dbg->warning("sprachengui_t::sprachengui_t()",
					"Unicode language %s needs BDF fonts with most likely more than 256 characters!", lang.name.c_str());
			}
		}
		b->pressed = translator::get_language(lang.iso.c_str()) == translator::get_language();

		const language_button_t entry = { b, i };
		// after every entry whose name is smaller or equal
		uint32 lo = 0, hi = buttons.get_count();
		// Binary search for the first greater name. Inserting C into A, C, D: mid 1 is not
		// greater, so lo becomes 2; mid 2 is greater, so hi becomes 2, and the new C goes to place
		// 2.
		while(lo < hi) {
			const uint32 mid = (lo + hi) / 2;
			if(cmp_language_button(entry, buttons[mid])) {
				hi = mid;
			}
			else {
				lo = mid + 1;
			}
		}
		buttons.insert_at(lo, entry);
	}
	if(!font_in_use.empty()) {
		display_load_font(font_in_use.c_str());
	}
	if(env_t::user_dir) {
		dr_chdir(env_t::user_dir);
	}

	const sint16 column_w = (sint16)((WINDOW_WIDTH - gui_theme_t::gui_frame_left - gui_theme_t::gui_frame_right - hspace) / 2);
	const sint16 pitch = (sint16)(std::max<sint16>(large_font_total_height, gui_theme_t::gui_checkbox_size.h) + vspace);
	// Rounded up, so the left column takes the odd one: 5 languages give 3 rows, with entries 0 to
	// 2 on the left and 3 and 4 on the right.
	const uint32 rows = (buttons.get_count() + 1) / 2;
	for(uint32 i = 0; i < buttons.get_count(); i++) {
		const bool right = i >= rows;
		const uint32 row = right ? i - rows : i;
		button_t *b = buttons[i].button;
		b->set_pos(scr_coord((sint16)(right ? left + column_w + hspace : left), (sint16)(y0 + vspace + row * pitch)));
		b->set_size(scr_size(column_w, gui_theme_t::gui_checkbox_size.h));
		add_component(b);
	}

	// The gap above the first row and the gap contained in each pitch cancel out, so y0 + rows *
	// pitch is just the lower edge of the last row.
	set_windowsize(scr_size(WINDOW_WIDTH,
		(sint16)(y0 + rows * pitch + gui_theme_t::gui_titlebar_height + gui_theme_t::gui_frame_bottom)));
}


// The font in use came back right after the probing, and choosing a
// language loads that language's font: closing changes no font, so that a
// font chosen in the font chooser outlives a rebuild of all windows.
sprachengui_t::~sprachengui_t()
{
	for(language_button_t &entry : buttons) {
		// Taken out of the window before it is deleted, as the base class is destroyed later and
		// must not hold a pointer to a freed button.
		remove_component(entry.button);
		delete entry.button;
	}
}


bool sprachengui_t::action_triggered(gui_action_creator_t *comp, value_t)
{
	for(language_button_t &entry : buttons) {
		if(entry.button == comp) {
			entry.button->pressed = true;
			translator::set_language(entry.id);
			// Must follow set_language(), because the font list and separators are read through
			// the current translation.
			init_font_from_lang(true);
		}
		else {
			entry.button->pressed = false;
		}
	}
	return true;
}
