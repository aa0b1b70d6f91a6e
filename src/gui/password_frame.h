#ifndef GUI_PASSWORD_FRAME_H
#define GUI_PASSWORD_FRAME_H

// A company's password window: it renames the company and unlocks it, or
// sets its password. The typed password is kept no longer than needed: its
// buffer is wiped after hashing and when the window closes, and neither the
// text nor its hash is logged or shown.

#include "gui_frame.h"
#include "components/action_listener.h"
#include "components/gui_label.h"
#include "components/gui_textinput.h"

class player_t;

class password_frame_t : public gui_frame_t, private action_listener_t
{
public:
	// The window closes when its company goes.
	bool shows(const void *thing) const override;

	explicit password_frame_t(player_t *company);
	~password_frame_t() override;

	const char *get_help_filename() const override { return "password.txt"; }
	// Return in the password field counts even when nothing was typed: an
	// empty password removes the company's password.
	bool infowin_event(const event_t *ev) override;

	// The 20-byte hash of a password; all zero for an empty one.
	static void hash_password(const char *password, uint8 (&hash)[20]);

	// Null when the name is shown as a plain label.
	gui_textinput_t *get_name_input() { return name_editable ? &name_input : nullptr; }
	gui_hidden_textinput_t &get_password_input() { return password_input; }
	const char *get_password_buffer() const { return password; }

private:
	player_t *company;
	char name[256];
	char password[256];
	bool name_editable;
	gui_textinput_t name_input;
	gui_label_t name_label;
	gui_hidden_textinput_t password_input;
	gui_label_t password_label;

	void wipe_password();
	bool action_triggered(gui_action_creator_t *comp, value_t value) override;
};

#endif
