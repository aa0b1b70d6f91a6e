#ifndef OBJ_ROADSIGN_H
#define OBJ_ROADSIGN_H

// Road signs and traffic lights, and the registry of sign and signal
// kinds. A sign sets its way's direction mask and flags, and frees them
// again when it goes.

#include "../descriptor/roadsign_desc.h"
#include "../keltypes.h"
#include "../kelobj.h"
#include "../kelsync.h"
#include "../dataobj/koord3d.h"
#include "../dataobj/ribi.h"
#include "../descriptor/desc_registry.h"
#include "../tpl/vector_tpl.h"

class cbuffer_t;
class toolbar_window_t;
class grund_t;
class loadsave_t;
class player_t;
class weg_t;

// A sign on a way: one-way, choose and private-way signs, plain signs and
// traffic lights. It sets the way's direction mask and sign flags, is drawn
// partly behind and partly in front of vehicles, and keeps the registry of
// sign and signal kinds by name.
//
// Traffic lights and private-way signs are "stepped": they stand in the
// world's main frame list while they exist. A traffic light switches between
// its north-south phase (state 0) and its east-west phase (state 1) by the
// world's ticks; a private-way sign shows whether the local company may pass.
class roadsign_t : public obj_t, public sync_steppable
{
public:
	// Every sign and signal kind by name.
	static desc_registry_t<const roadsign_desc_t> desc_table;
	// The kind given to saved signals whose own kind the pakset lacks: the
	// last plain track signal registered.
	static const roadsign_desc_t *default_signal;

	// A new sign facing `dir`; a preview sign (shown by a tool before
	// building) changes nothing on the way. A private-way sign allows only
	// its owner.
	roadsign_t(player_t *owner, koord3d pos, ribi_t::ribi dir, const roadsign_desc_t *desc, bool preview = false);
	// Reads a saved sign; a kind the pakset lacks leaves get_desc() null.
	explicit roadsign_t(loadsave_t *file);
	// Frees the way's direction mask (one-way signs and signals) and its sign
	// flags, and leaves the frame list.
	~roadsign_t() override;

	const char *get_name() const override { return "Roadsign"; }
	typ get_typ() const override { return obj_t::roadsign; }
	// The kind's waytype; invalid without a kind.
	waytype_t get_waytype() const override;
	image_id get_image() const override { return image; }
	image_id get_front_image() const override { return foreground_image; }
	bool check_season(bool) override { return true; }

	const roadsign_desc_t *get_desc() const { return desc; }

	ribi_t::ribi get_dir() const { return dir; }
	// Faces the sign and sets the way's mask and flags.
	void set_dir(ribi_t::ribi dir);

	uint8 get_state() const { return state; }
	void set_state(uint8 s) { state = (uint8)(s & 3); }
	bool is_stepped() const { return stepped; }
	bool get_is_preview() const { return is_preview; }

	// Traffic light: phase lengths and offset in units of 1024 ticks.
	// Private-way sign: the companies allowed, 0..7 in ns and 8..15 in ew.
	uint8 get_ticks_ns() const { return phase_ns; }
	uint8 get_ticks_ew() const { return phase_ew; }
	uint8 get_ticks_offset() const { return phase_offset; }
	void set_ticks_ns(uint8 t) { phase_ns = t; }
	void set_ticks_ew(uint8 t) { phase_ew = t; }
	void set_ticks_offset(uint8 t) { phase_offset = t; }
	// Traffic light: the directions open in phase 0 (low half) and in phase
	// 1 (high half).
	uint8 get_open_dirs() const { return open_dirs; }
	void set_open_dirs(uint8 d) { open_dirs = d; }

	uint8 get_lane_bits() const { return lane_bits; }
	void set_lane_bits(uint8 b) { lane_bits = b; }
	koord3d get_junction_ahead() const { return junction_ahead; }

	sint8 get_front_xoffset() const { return front_xoffset; }
	sint8 get_front_yoffset() const { return front_yoffset; }

	// Traffic lights switch phases, private-way signs choose their image.
	sync_result sync_step(uint32 delta_t) override;

	// Books the kind's price as the remover's construction cost.
	void cleanup(player_t *player) override;
	// The position, the facing and a traffic light's phase directions turn
	// with the map.
	void rotate90() override;

	// One-way signs: the first three- or four-way road tile ahead against the
	// sign's direction; invalid when a two-way road comes first.
	koord3d get_intersection() const;

	void calc_image() override;
	void display_after(int xpos, int ypos, sint8 clip_num) const override;
	void info(cbuffer_t &buf) const override;
	void show_info() override;

	void rdwr(loadsave_t *file) override;
	// Faces the sign again (which sets the way's mask) and recounts the
	// way's flags.
	void finish_rd() override;

	// Enters a kind under its name. A kind of the same name entered before
	// is reported as overlaid and replaced, its build tool deleted. A kind
	// whose cursor skin holds an icon gets a build tool of its own among
	// the general tools. Always true.
	static bool register_desc(roadsign_desc_t *desc);

	// Logs when the pakset has no signs at all; signs are optional, so this
	// is always true.
	static bool successfully_loaded();

	// The first kind in table order with exactly these flags on this
	// waytype, available in month `date` unless it is 0; null if none.
	static const roadsign_desc_t *roadsign_search(roadsign_desc_t::types flags, waytype_t wt, uint16 date);

	// Every kind of a waytype available now, in table order (refilled at
	// each call).
	static const vector_tpl<const roadsign_desc_t *> &get_available_signs(waytype_t wt);

	// Adds the build tools of the kinds of a waytype available now to a
	// toolbar, by kind (choose signs last) and name; nothing where the
	// scenario forbids the tool there. The last argument is not used.
	static void fill_menu(toolbar_window_t *tool_selector, waytype_t wt, sint16 sound_ok);

	// Forgets every kind and deletes their build tools (tests).
	static void reset();

protected:
	// The way the sign stands on (tram signs: the track); null if none.
	weg_t *get_own_way(const grund_t *gr) const;
	// Whether the kind's images are drawn on the left of the way.
	bool is_left_placed(bool signal) const;
	// The offsets on a slope or a flat way (front offsets cleared first).
	void place_on_slope(const grund_t *gr, bool left);
	// Of the directions to draw, those a tunnel mouth shows.
	static ribi_t::ribi tunnel_mouth_dirs(const grund_t *gr, ribi_t::ribi draw);
	// The back and front images and offsets for the directions to draw;
	// img holds the image of north, south, west and east.
	void place_images(ribi_t::ribi draw, bool left, const image_id img[4]);

	image_id image = NO_IMAGE;
	image_id foreground_image = NO_IMAGE;
	uint8 state : 2 = 0;
	uint8 dir : 4 = 0;
	uint8 stepped : 1 = 0;
	uint8 is_preview : 1 = 0;
	uint8 phase_ns = 16;
	uint8 phase_ew = 16;
	uint8 phase_offset = 0;
	uint8 open_dirs = 165;
	sint8 front_yoffset = 0;
	sint8 front_xoffset = 0;
	uint8 lane_bits = 4;
	koord3d junction_ahead = koord3d(0, 0, 0);
	const roadsign_desc_t *desc = nullptr;

private:
	void init_stepping();
	void calc_trafficlight_image(const grund_t *gr, bool left);
};

#endif
