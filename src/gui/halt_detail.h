#ifndef GUI_HALT_DETAIL_H
#define GUI_HALT_DETAIL_H

// The details of one stop as one scrollable text: the factories it serves,
// the goods they accept, the lines and the convoys without line calling
// there, and the stops reached directly from it per goods category with
// the weight of each connection. A button beside a factory or stop centres
// the view on it, one beside a line opens it in the company's line
// management, one beside a convoy opens its window. The text is built again
// when the connections, the stop's lines or lineless convoys or the active
// company change. Everything here acts on this client only.

#include <memory>
#include <string>
#include <vector>

#include "../kelhalt.h"
#include "../utils/cbuffer.h"
#include "components/action_listener.h"
#include "components/gui_button.h"
#include "components/gui_container.h"
#include "components/gui_label.h"
#include "components/gui_scrollpane.h"
#include "components/gui_textarea.h"
#include "gui_frame.h"

class player_t;

// The stop a restored stop window belongs to: the stop on the ground at the
// position saved in its record. Unbound, and logged for `caller`, when none
// is there any more.
halthandle_t restored_stop(const koord3d &pos, const char *caller);


class halt_detail_t : public gui_frame_t, public action_listener_t
{
public:
	// The window closes when its stop goes.
	bool shows(const void *thing) const override;
	void forget_shown() override { forget_stop(); }

	explicit halt_detail_t(halthandle_t halt);
	// An empty window that a savegame's record turns into the real one.
	halt_detail_t();
	~halt_detail_t() override;

	uint32 get_rdwr_id() override;
	void rdwr(loadsave_t *file) override;
	void set_windowsize(scr_size size) override;
	const char *get_help_filename() const override { return "station_details.txt"; }
	void draw(scr_coord pos, scr_size size) override;
	bool action_triggered(gui_action_creator_t *comp, value_t value) override;

	// Builds the text and its buttons and labels again.
	void halt_detail_info();
	// Reachable stops in the order of their names.
	static bool compare_connection(const haltestelle_t::connection_t &a, const haltestelle_t::connection_t &b);

	// The stop was renamed: the title shows the new name.
	void update_title();
	void forget_stop() { shown_stop = halthandle_t(); }

	halthandle_t get_stop() const { return shown_stop; }
	const cbuffer_t &get_text() const { return detail_text; }
	// The buttons beside factories and reachable stops, lines and convoys,
	// and the labels of lines and convoys, in the order they were made.
	const std::vector<std::unique_ptr<button_t>> &get_position_buttons() const { return position_buttons; }
	const std::vector<std::unique_ptr<button_t>> &get_line_buttons() const { return line_buttons; }
	const std::vector<std::unique_ptr<button_t>> &get_convoy_buttons() const { return convoy_buttons; }
	const std::vector<std::unique_ptr<gui_label_t>> &get_line_labels() const { return line_labels; }
	const std::vector<std::unique_ptr<gui_label_t>> &get_convoy_labels() const { return convoy_labels; }
	gui_scrollpane_t &get_pane() { return detail_pane; }

private:
	void init(halthandle_t halt);
	// Takes every made button and label out of the container and frees them.
	void clear_made_components();
	// A position button at text line y aiming at target.
	button_t *add_position_button(std::vector<std::unique_ptr<button_t>> &list, sint16 y, koord target);
	// A label in the colour of a company at text line y, showing a copy of
	// the name.
	void add_name_label(std::vector<std::unique_ptr<gui_label_t>> &list, sint16 y, const char *name,
		const player_t *owner);

	halthandle_t shown_stop;
	uint8 seen_reconnect_counter;
	const player_t *seen_player;
	uint32 seen_line_count;
	uint32 seen_convoy_count;
	char title_buffer[256];
	cbuffer_t detail_text;

	gui_textarea_t detail_area;
	gui_container_t detail_container;
	gui_scrollpane_t detail_pane;

	std::vector<std::unique_ptr<button_t>> position_buttons;
	std::vector<std::unique_ptr<gui_label_t>> line_labels;
	std::vector<std::unique_ptr<button_t>> line_buttons;
	std::vector<std::unique_ptr<gui_label_t>> convoy_labels;
	std::vector<std::unique_ptr<button_t>> convoy_buttons;
	// The names the labels show, owned here (a list may drop them first).
	std::vector<std::unique_ptr<std::string>> name_copies;
};

#endif
