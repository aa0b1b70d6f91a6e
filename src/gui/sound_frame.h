#ifndef GUI_SOUND_FRAME_H
#define GUI_SOUND_FRAME_H

// The sound window: the volumes of sound effects and music, their mutes,
// random track order and stepping through the tracks. It changes nothing
// in the game: every control calls the sound and music layer directly.

#include "gui_frame.h"
#include "components/action_listener.h"
#include "components/gui_button.h"
#include "components/gui_label.h"
#include "components/gui_scrollbar.h"

class sound_frame_t : public gui_frame_t, public action_listener_t
{
public:
	sound_frame_t();

	const char *get_help_filename() const override { return "sound.txt"; }
	void draw(scr_coord pos, scr_size size) override;
	bool action_triggered(gui_action_creator_t *comp, value_t value) override;

	// Fills the track name buffer and returns it: "Music playing
	// disabled/not available" without a current track, else its number
	// counted from 1 and its title, cut at a character to fit.
	const char *make_song_name();

	scrollbar_t &get_sound_volume() { return sound_volume; }
	scrollbar_t &get_music_volume() { return music_volume; }
	button_t &get_sound_mute() { return sound_mute; }
	button_t &get_music_mute() { return music_mute; }
	button_t &get_shuffle() { return shuffle; }
	button_t &get_previous() { return previous; }
	button_t &get_next() { return next; }
	const char *get_song_name() const { return song_name; }

private:
	scrollbar_t sound_volume, music_volume;
	gui_label_t sound_label, music_label, playing_label, track_label;
	button_t sound_mute, music_mute, shuffle, previous, next;
	char song_name[128];
};

#endif
