#ifndef GUI_KI_KONTROLL_H
#define GUI_KI_KONTROLL_H

// The list of the company slots: per slot the company's name (opening its
// finances), its balance, the lock (opening its password window), the arrow
// that makes it the company played here and, for a computer company, the
// switch of its AI; for an empty slot the kind of company to create and the
// checkbox that creates it. A checkbox at the bottom toggles free play.

#include <set>

#include "gui_frame.h"
#include "components/action_listener.h"
#include "components/gui_button.h"
#include "components/gui_combobox.h"
#include "components/gui_label.h"

class ki_kontroll_t : public gui_frame_t, private action_listener_t
{
public:
	static const int SLOTS = 15;

	ki_kontroll_t();
	~ki_kontroll_t() override;

	uint32 get_rdwr_id() override;
	const char *get_help_filename() const override { return "players.txt"; }
	void draw(scr_coord pos, scr_size size) override;

	// Brings every slot in line with the companies there are now.
	void update_data();

	// --- the controls of a slot ---
	button_t &active_checkbox(int i) { return player_active[i]; }
	button_t &switch_button(int i) { return player_change_to[i]; }
	button_t &name_button(int i) { return player_get_finances[i]; }
	gui_combobox_t &kind_selector(int i) { return player_select[i]; }
	button_t &lock_button(int i) { return player_lock[i]; }
	const gui_label_t &balance(int i) const { return ai_income[i]; }
	button_t &freeplay_checkbox() { return freeplay; }
	// Whether a control is a part of the window now.
	bool is_shown(const gui_component_t *comp) const;

private:
	button_t player_active[SLOTS];
	button_t player_change_to[SLOTS];
	button_t player_get_finances[SLOTS];
	gui_combobox_t player_select[SLOTS];
	button_t player_lock[SLOTS];
	gui_label_t ai_income[SLOTS];
	char account_str[SLOTS][32];
	button_t freeplay;
	std::set<const gui_component_t *> shown;

	// Puts a control into the window, or takes it out; each at most once.
	void show(gui_component_t *comp, bool yesno);
	bool change_allowed() const;
	bool scenario_allows() const;
	void fill_kinds(int i, bool all);
	bool action_triggered(gui_action_creator_t *comp, value_t value) override;
};

#endif
