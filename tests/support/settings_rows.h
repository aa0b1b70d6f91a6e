#ifndef TESTS_SUPPORT_SETTINGS_ROWS_H
#define TESTS_SUPPORT_SETTINGS_ROWS_H

// Finding the rows of a settings window's tab by their labels, which show
// the keys translated.

#include <cstring>

#include "dataobj/translator.h"
#include "gui/settings_stats.h"

namespace settings_rows {

inline bool has_label(settings_stats_t &tab, const char *key)
{
	for(gui_label_t *l : tab.labels) {
		if(l->get_text_pointer() && strcmp(l->get_text_pointer(), translator::translate(key)) == 0) {
			return true;
		}
	}
	return false;
}


// The number input of the row labelled `key`; null when the tab has none.
inline gui_numberinput_t *input(settings_stats_t &tab, const char *key)
{
	for(gui_label_t *label : tab.labels) {
		if(!label->get_text_pointer() || strcmp(label->get_text_pointer(), translator::translate(key)) != 0) {
			continue;
		}
		for(gui_numberinput_t *n : tab.number_inputs) {
			if(n->get_pos().y <= label->get_pos().y && label->get_pos().y < n->get_pos().y + n->get_size().h) {
				return n;
			}
		}
	}
	return nullptr;
}


inline button_t *checkbox(settings_stats_t &tab, const char *key)
{
	for(button_t *b : tab.checkboxes) {
		if(strcmp(b->get_text(), key) == 0) {
			return b;
		}
	}
	return nullptr;
}

} // namespace settings_rows

#endif
