// The sound window.

#include "sound_frame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "../kelsound.h"
#include "../unicode.h"
#include "../dataobj/translator.h"
#include "../display/kelgraph_text.h"
#include "gui_theme.h"

namespace {

// Builds a window of volume bars, checkboxes and track arrows whose starting states are read from
// the sound and music layer. The constructor stacks the rows from top to bottom with a running y
// and registers the window as listener of the controls. action_triggered() passes a change on to
// that layer and, for the checkboxes, reads the state back, so the window shows what the layer
// really holds. The track line is formatted into song_name, a buffer that the constructor, the
// arrows and draw() refill through make_song_name().
const sint16 WINDOW_WIDTH = 276;

} // namespace


const char *sound_frame_t::make_song_name()
{
	// A negative number means there is no current track, so the notice replaces number and title.
	const int current = get_current_midi();
	if(current < 0) {
		utf8_copy_cut(song_name, translator::translate("Music playing disabled/not available"), sizeof(song_name));
	}
	else {
		// a track's title is shown as its list names it; only the notice of a
		// number without a track is the program's own text
		static const char key[] = "Invalid MIDI index!";
		const char *title = sound_get_midi_title(current);
		// Tracks count from 0 inside and from 1 on screen: current 0 gives "1 - " and the title.
		const std::string text = std::to_string(current + 1) + " - " +
			(std::strcmp(title, key) == 0 ? translator::translate(key) : title);
		utf8_copy_cut(song_name, text.c_str(), sizeof(song_name));
	}
	return song_name;
}


sound_frame_t::sound_frame_t() :
	gui_frame_t(translator::translate("Sound settings")),
	sound_volume(scrollbar_t::horizontal),
	music_volume(scrollbar_t::horizontal)
{
	song_name[0] = 0;
	const sint16 left = gui_theme_t::gui_frame_left;
	const sint16 line = large_font_total_height;
	const sint16 vspace = gui_theme_t::gui_vspace;
	const scr_size bar_size((sint16)(WINDOW_WIDTH - gui_theme_t::gui_frame_left - gui_theme_t::gui_frame_right),
		gui_theme_t::gui_scrollbar_size.h);
	sint16 y = gui_theme_t::gui_frame_top;

	// y is captured by reference, so each call places its bar at the height reached by then; the
	// caller moves y on afterwards.
	auto place_bar = [&](scrollbar_t &bar, int position) {
		bar.set_pos(scr_coord(left, y));
		bar.set_size(bar_size);
		bar.set_knob(32, 287);
		bar.position = position;
		bar.reposition_buttons();
		bar.attach_listener(this);
		add_component(&bar);
	};

	sound_label.set_text("Sound volume:");
	sound_label.set_pos(scr_coord(left, y));
	add_component(&sound_label);
	y = (sint16)(y + line + vspace);
	place_bar(sound_volume, sound_get_global_volume());
	y = (sint16)(y + bar_size.h + vspace);

	sound_mute.init(button_t::square_state, "mute sound", scr_coord(left, y));
	sound_mute.pressed = sound_get_mute();
	sound_mute.attach_listener(this);
	add_component(&sound_mute);
	y = (sint16)(y + gui_theme_t::gui_checkbox_size.h + 2 * vspace);

	music_label.set_text("Music volume:");
	music_label.set_pos(scr_coord(left, y));
	add_component(&music_label);
	y = (sint16)(y + line + vspace);
	place_bar(music_volume, sound_get_midi_volume());
	y = (sint16)(y + bar_size.h + vspace);

	music_mute.init(button_t::square_state, "disable midi", scr_coord(left, y));
	music_mute.pressed = midi_get_mute();
	music_mute.attach_listener(this);
	add_component(&music_mute);
	y = (sint16)(y + line + 2 * vspace);

	playing_label.set_text("Currently playing:");
	playing_label.set_pos(scr_coord(left, y));
	add_component(&playing_label);
	y = (sint16)(y + line + vspace);

	const scr_size arrow = gui_theme_t::gui_arrow_left_size;
	// Centres the arrow on the text line: a line of 14 and an arrow of 10 move it down by 2, and
	// an arrow taller than the line moves up.
	const sint16 arrow_y = (sint16)(y + (line - arrow.h) / 2);
	previous.init(button_t::arrow_left, nullptr, scr_coord(left, arrow_y));
	previous.attach_listener(this);
	previous.enabled = !midi_get_mute();
	add_component(&previous);
	const sint16 next_x = (sint16)(left + arrow.w + gui_theme_t::gui_hspace);
	next.init(button_t::arrow_right, nullptr, scr_coord(next_x, arrow_y));
	next.attach_listener(this);
	add_component(&next);
	track_label.set_text_pointer(make_song_name());
	track_label.set_pos(scr_coord((sint16)(next_x + gui_theme_t::gui_arrow_right_size.w + gui_theme_t::gui_hspace), y));
	add_component(&track_label);
	y = (sint16)(y + line + vspace);

	shuffle.init(button_t::square_state, "shuffle midis", scr_coord(left, y));
	shuffle.pressed = sound_get_shuffle_midi();
	shuffle.attach_listener(this);
	add_component(&shuffle);

	// y still stands at the top of the shuffle row, so one more line is added for that row before
	// the title bar and the bottom margin.
	set_windowsize(scr_size(WINDOW_WIDTH,
		(sint16)(y + line + gui_theme_t::gui_titlebar_height + gui_theme_t::gui_frame_bottom)));
}


bool sound_frame_t::action_triggered(gui_action_creator_t *comp, value_t value)
{
	if(comp == &sound_volume) {
		sound_set_global_volume((int)value.i);
	}
	else if(comp == &music_volume) {
		sound_set_midi_volume((int)value.i);
	}
	else if(comp == &sound_mute) {
		sound_set_mute(!sound_mute.pressed);
		// Read back instead of assumed, so the box stays right even if the layer did not take the
		// change.
		sound_mute.pressed = sound_get_mute();
	}
	else if(comp == &music_mute) {
		midi_set_mute(!music_mute.pressed);
		music_mute.pressed = midi_get_mute();
		previous.enabled = !music_mute.pressed;
	}
	else if(comp == &shuffle) {
		sound_set_shuffle_midi(!sound_get_shuffle_midi());
		shuffle.pressed = sound_get_shuffle_midi();
	}
	else if(comp == &next || comp == &previous) {
		// The old track is stopped before the number moves, and the name is built last because it
		// asks for the new current track.
		midi_stop();
		if(comp == &next) {
			midi_next_track();
		}
		else {
			midi_last_track();
		}
		check_midi();
		track_label.set_text_pointer(make_song_name());
	}
	return true;
}


void sound_frame_t::draw(scr_coord pos, scr_size size)
{
	// Rebuilt at every draw, so a track change that did not come from the arrows shows as well.
	track_label.set_text_pointer(make_song_name());
	gui_frame_t::draw(pos, size);
}
