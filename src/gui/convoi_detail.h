#ifndef GUI_CONVOI_DETAIL_H
#define GUI_CONVOI_DETAIL_H

// The details window of one convoy: five lines about the whole convoy, the
// owner's buttons to sell it or have it withdrawn (both sent as the convoy
// tool), and below them every vehicle with its image and data.

#include "../kelconvoi.h"
#include "components/action_listener.h"
#include "components/gui_button.h"
#include "components/gui_container.h"
#include "components/gui_scrollpane.h"
#include "gui_frame.h"

class loadsave_t;
class vehicle_desc_t;


// The vehicles of a convoy, front first, one block of at least five lines
// each; it draws everything itself. Its height follows the blocks, its width
// only grows.
class gui_vehicleinfo_t : public gui_container_t
{
public:
	explicit gui_vehicleinfo_t(convoihandle_t cnv) : cnv(cnv) {}
	void forget_convoy() { cnv = convoihandle_t(); }
	void set_cnv(convoihandle_t c) { cnv = c; }
	void draw(scr_coord offset) override;

	// The maintenance of a monthly fixed cost over a month of 2^shift ticks.
	static sint64 scaled_maintenance(sint64 fixed_cost, uint32 shift);
	// The speed in km/h the income is shown for: an aircraft's top speed,
	// any other convoy's bonus speed.
	static sint32 reference_speed(const convoi_t &cnv);
	// The income of a full vehicle at that speed less its running cost, in
	// 1/100 units; without capacity the negated running cost.
	static sint64 max_income(const vehicle_desc_t *desc, waytype_t wt, sint32 speed_kmh);

private:
	convoihandle_t cnv;
};


class convoi_detail_t : public gui_frame_t, public action_listener_t
{
public:
	// The window closes when its convoy goes.
	bool shows(const void *thing) const override;
	void forget_shown() override;

	explicit convoi_detail_t(convoihandle_t cnv);
	// The placeholder a savegame record is read into; it opens the real
	// window (when its convoy is there) and closes itself.
	convoi_detail_t();

	uint32 get_rdwr_id() override;
	void rdwr(loadsave_t *file) override;
	void set_windowsize(scr_size size) override;
	const char *get_help_filename() const override { return "convoidetail.txt"; }
	void draw(scr_coord pos, scr_size size) override;
	bool action_triggered(gui_action_creator_t *comp, value_t value) override;

	// The start of both convoy windows' records: the convoy and the window
	// size. Records older than 112003 name no convoy (handle unbound).
	static void rdwr_convoy_and_size(loadsave_t *file, convoihandle_t &handle, sint16 &w, sint16 &h);

	// The convoy was renamed: the title follows.
	void reset_cnv_name();

	convoihandle_t get_convoy() const { return cnv; }
	const button_t &get_button_sell() const { return sale_button; }
	const button_t &get_button_withdraw() const { return withdraw_button; }
	const gui_vehicleinfo_t &get_vehicle_list() const { return veh_info; }
	const gui_scrollpane_t &get_pane() const { return scrolly; }

private:
	void init_components();

	convoihandle_t cnv;
	// A copy of the convoy's name, for the same reason as the convoy
	// window's title.
	char title[272];
	gui_vehicleinfo_t veh_info;
	gui_scrollpane_t scrolly;
	button_t sale_button;
	button_t withdraw_button;
};

#endif
