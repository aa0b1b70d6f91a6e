#ifndef GUI_COMPONENTS_RELIEFKARTE_H
#define GUI_COMPONENTS_RELIEFKARTE_H

// The minimap: the whole world scaled down, one colour per square in one of
// several map modes, with overlays on top. There is one instance for the
// whole run (get_karte); the minimap window shows it in a scroll pane and
// the world keeps its squares current through calc_map_pixel, which costs
// nothing while no minimap is shown.

#include "../../keltypes.h"
#include "../../dataobj/koord.h"
#include "../../tpl/array2d_tpl.h"
#include "../../tpl/vector_tpl.h"
#include "../../kelhalt.h"
#include "gui_component.h"

class fabrik_t;
class grund_t;
class loadsave_t;
class stadt_t;
class goods_desc_t;
class player_t;
class schedule_t;
template<class T> class minivec_tpl;

class reliefkarte_t : public gui_component_t
{
public:
	// The map mode bits; see the window's buttons for what each shows.
	enum MAP_MODES : uint32 {
		MAP_TOWNS       = 0x1,
		MAP_PASSENGERS  = 0x2,
		MAP_MAIL        = 0x4,
		MAP_FREIGHT     = 0x8,
		MAP_STATUS      = 0x10,
		MAP_SERVICE     = 0x20,
		MAP_TRAFFIC     = 0x40,
		MAP_ORIGIN      = 0x80,
		MAP_TRANSFERS   = 0x100,
		MAP_WAITING     = 0x200,
		MAP_TRACKS      = 0x400,
		MAP_SPEEDLIMIT  = 0x800,
		MAP_POWERLINES  = 0x1000,
		MAP_TOURISTS    = 0x2000,
		MAP_FACTORIES   = 0x4000,
		MAP_DEPOTS      = 0x8000,
		MAP_FOREST      = 0x10000,
		MAP_CITYLIMIT   = 0x20000,
		MAP_PAXDEST     = 0x40000,
		MAP_OWNERSHIP   = 0x80000,
		MAP_NETWORK     = 0x100000,
		MAP_BUILDINGS   = 0x200000,
		MAP_QUEUEING    = 0x400000,
		// the bits that only draw on top of the square colours
		MAP_OVERLAY_FLAGS = 0x56E3B1,
		// the stop overlays, of which one at a time is shown
		MAP_STOP_FLAGS    = 0x4003B0
	};

	static reliefkarte_t *get_karte();

	~reliefkarte_t() override;

	// After a world was created, loaded, turned or enlarged.
	void init();
	void calc_map_size();
	// One zoom step; true when the zoom changed.
	bool change_zoom_factor(bool magnify);

	scr_coord karte_to_screen(const koord &k) const;
	koord screen_to_karte(const scr_coord &p) const;

	// Recomputes the colour buffer for the wanted area.
	void calc_map();
	// Recomputes one square in the current mode.
	void calc_map_pixel(koord k);

	static system_color_t calc_relief_farbe(const grund_t *gr);
	static system_color_t calc_hoehe_farbe(sint16 height, sint16 water_level);
	static system_color_t calc_severity_color(sint32 amount, sint32 max);
	static system_color_t calc_severity_color_log(sint32 amount, sint32 max);

	void set_relief_farbe(koord k, system_color_t colour);
	void set_relief_color_clip(sint16 x, sint16 y, system_color_t colour);

	void set_mode(uint32 new_mode)
	{
		mode = new_mode;
		recalc_pending = true;
	}
	void new_month() { recalc_pending = true; }
	void set_city(const stadt_t *city);
	const stadt_t *get_city() const { return dest_city; }

	// zoom_out then zoom_in
	void rdwr(loadsave_t *file);

	void draw(scr_coord pos) override;
	bool infowin_event(const event_t *ev) override;

	// The factory at the square under the mouse or next to it (with far:
	// also two squares away); null when none.
	fabrik_t *get_fab(koord, bool far) const;
	// Draws the supply lines of the factory under the mouse; returns it.
	fabrik_t *draw_fab_connections(system_color_t colour, scr_coord pos) const;

	// One piece of the network overlay: the way between two stops (or
	// waypoints) of a schedule, with the lane it takes at either end.
	struct line_segment_t
	{
		// start is the smaller point by x, then by y
		koord start, end;
		const schedule_t *schedule = nullptr;
		player_t *owner = nullptr;
		waytype_t waytype = invalid_wt;
		uint8 colour = 0;
		// lane n is drawn 3n pixels right and down of the point
		uint8 start_lane = 0, end_lane = 0;
		// which of the two elbows a diagonal piece takes
		bool elbow_flip = false;

		// The same points of one owner, and schedules serving the same stops.
		bool operator==(const line_segment_t &other) const;
	};

	struct LineSegmentOrdering
	{
		bool operator()(const line_segment_t &a, const line_segment_t &b) const
		{
			return a.start.x < b.start.x || (a.start.x == b.start.x && a.end.x < b.end.x);
		}
	};

	// The network overlay is rebuilt at the next draw (a filter changed).
	void invalidate_map_lines_cache();
	// A schedule window shows the schedule of this convoy only while it is
	// open; an unbound handle shows the whole network again.
	void set_current_cnv(convoihandle_t cnv);
	// Whether convoys carrying these goods categories pass the freight filter.
	bool is_matching_freight_catg(const minivec_tpl<uint8> &categories) const;
	// Adds the pieces of the convoy's schedule; with waypoints, entries
	// without a stop of the owner count as points of the route too.
	void add_to_schedule_cache(convoihandle_t cnv, bool with_waypoints);

	// Brings the overlay up to the world's schedules: emptied without
	// MAP_NETWORK, rebuilt when a schedule changed while the whole network
	// is shown. The drawing calls it first.
	void update_network();

	const vector_tpl<line_segment_t> &get_segment_cache() const { return segment_cache; }
	const vector_tpl<halthandle_t> &get_stop_list() const { return stop_list; }
	// How many schedules of the overlay pass the point.
	static uint32 schedules_at(koord k);
	convoihandle_t get_shown_convoy() const { return shown_convoy; }

	// The marker colour of a depot by its map object type.
	static uint8 depot_color(sint16 obj_type);

	// What the window sets before each draw.
	scr_coord wanted_offset;
	scr_size wanted_size;

	bool isometric = false;
	bool colour_by_load = false;
	sint32 company_filter = -1;
	sint32 linetype_filter = 0;
	const goods_desc_t *freight_filter = nullptr;

	static uint32 mode;
	static uint32 last_mode;
	static bool is_visible;

	static sint32 max_cargo, max_passed, max_building_level;
	static sint32 max_service, max_transfer, max_origin, max_waiting, max_tourist_ziele, max_waiting_change;

	static const uint8 severity_color[10];

	sint16 get_zoom_out() const { return zoom_out; }
	sint16 get_zoom_in() const { return zoom_in; }
	bool is_recalc_pending() const { return recalc_pending; }
	const array2d_tpl<system_color_t> *get_colour_buffer() const { return colour_buffer; }
	koord get_hover_tile() const { return hover_tile; }
	// How many full recomputations of the buffer ran (for the tests).
	uint32 get_calc_map_count() const { return calc_map_count; }

private:
	reliefkarte_t();

	void draw_stops(scr_coord pos);
	// The station symbols of a stop of the network overlay.
	static void draw_station_type(const haltestelle_t &s, sint16 x, sint16 y, system_color_t colour);
	// Rebuilds the network overlay when the world's schedules changed and
	// draws it; true when it holds anything.
	bool draw_network(scr_coord pos);
	void rebuild_network();
	void draw_network_segments(scr_coord pos);
	void dim_map(scr_coord pos);
	void draw_city_destinations();

	static reliefkarte_t *single_instance;

	array2d_tpl<system_color_t> *colour_buffer = nullptr;
	vector_tpl<halthandle_t> stop_list;
	vector_tpl<line_segment_t> segment_cache;
	convoihandle_t shown_convoy;
	uint8 seen_schedule_counter = 0;
	const stadt_t *dest_city = nullptr;
	uint32 city_change_seen = 0;
	koord hover_tile;
	scr_coord area_offset;
	scr_size area_size;
	bool recalc_pending = true;
	sint16 zoom_out = 1;
	sint16 zoom_in = 1;
	uint32 calc_map_count = 0;
};

// A line `width` pixels thick: side by side one-pixel lines, across the
// direction of the line; dashed (5 on, 3 off) when dotted.
void display_thick_line(sint16 x1, sint16 y1, sint16 x2, sint16 y2, system_color_t colour, bool dotted, sint16 width);

// One segment of the network overlay between the screen points S and E, the
// ends shifted by their lanes: a straight line, or a 45 degree part and a
// straight part joined at an elbow.
void display_network_segment(scr_coord S, scr_coord E, sint32 start_lane, sint32 end_lane, waytype_t wt, bool elbow_flip,
                             system_color_t colour);

#endif
