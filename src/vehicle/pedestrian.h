#ifndef VEHICLE_PEDESTRIAN_H
#define VEHICLE_PEDESTRIAN_H

// Decorative pedestrians and the registry of their kinds. They carry,
// reserve and block nothing.

#include <algorithm>
#include <cstdint>

#include "../keltypes.h"
#include "../descriptor/desc_registry.h"
#include "../descriptor/pedestrian_desc.h"
#include "../tpl/weighted_vector_tpl.h"
#include "private_car.h"

class grund_t;
class koord3d;
class loadsave_t;
class weg_t;

// A decorative pedestrian that walks along roads on one side of the road
// and disappears after a while, and the registry of their kinds. It carries
// nothing, reserves nothing and blocks nobody. Main thread only.
class pedestrian_t final : public road_user_t
{
public:
	// Every loaded kind by name.
	static desc_registry_t<const pedestrian_desc_t> desc_table;
	// Every kind weighted by its chance, in the byte order of the names;
	// built once all paks are read.
	static weighted_vector_tpl<const pedestrian_desc_t *> list;
	// The lifetimes a new pedestrian draws from, in ms of game time.
	static const sint32 strecke[8];
	// Pedestrians placed together on a tile are spread along the road by
	// this many ms of walking each.
	static constexpr uint32 SPAWN_STAGGER_MS = 1536;
	// Whether pedestrians sleep on the frame list between the frames that
	// change something (see sync_step). Off only where a test compares them
	// with pedestrians stepped every frame: they must walk alike.
	static bool may_sleep;

	// Stores a kind under its name; a kind of the same name registered
	// before is replaced and reported as overlaid. Always true.
	static bool register_desc(pedestrian_desc_t *desc);

	// Builds `list` from the table. Always true: without kinds no
	// pedestrians are created.
	static bool successfully_loaded();

	// Places up to four walking pedestrians on the road at pos, counting
	// count down by those placed. Only straight roads and bends get any.
	static void generate_pedestrians_at(koord3d pos, int &count);
	// The same at pos and then, while count is above 0, at its four
	// neighbours of the same height, north, south, east and west.
	static void generate_pedestrians_around(const koord3d &pos, int &count);

	// Forgets every kind and the list.
	static void reset();

	// A new pedestrian of a random kind on road ground gr. The caller adds
	// it to the ground and to the world's main frame list.
	explicit pedestrian_t(grund_t *gr);
	// Reads a pedestrian; it joins the main frame list only when its kind
	// is known.
	explicit pedestrian_t(loadsave_t *file);
	// Leaves the main frame list.
	~pedestrian_t() override;

	// Towns send out tens of thousands of pedestrians a year, each gone
	// after a few tiles: their memory comes from the node pool.
	static void *operator new(size_t size);
	static void operator delete(void *p, size_t size);

	const char *get_name() const override { return "Fussgaenger"; }
	typ get_typ() const override { return obj_t::pedestrian; }

	const pedestrian_desc_t *get_desc() const { return desc; }
	bool is_on_left() const { return on_left; }
	uint16 get_steps_offset() const { return steps_offset; }
	uint16 get_anim_phase() const { return anim_phase; }

	// The frames of delta_t ms since the last step: walk on, or end when the
	// life is over. Between the frames that change something (the one that
	// leaves the tile, the one that ends the life) the pedestrian sleeps on
	// the frame list (see sync_steppable::sync_idle_ticks); the frames it
	// sleeps through only count its life down and walk it within its tile,
	// so they are worked out from the ticks slept, with the same sums as
	// frame by frame.
	sync_result sync_step(uint32 delta_t) override;

	// The ground at next_pos when it carries a road; otherwise the
	// pedestrian ends at its next step.
	grund_t *hop_check() override;
	// Enters gr and chooses where to walk next: on at random, never back
	// unless the road ends.
	void hop(grund_t *gr) override;

	void get_screen_offset(int &xoff, int &yoff, sint16 raster_width) const override;
	void calc_image() override;
	// A still kind shows the image of its heading, an animated one the
	// frame of its step.
	image_id get_image() const override
	{
		return desc == nullptr || desc->get_steps_per_frame() == 0 ? image : get_frame_image();
	}
	void rotate90() override;
	// The "fussgaenger_t" record.
	void rdwr(loadsave_t *file) override;

	// For tests and tools that place a pedestrian in a given state, before
	// its first frame: a pedestrian asleep on the frame list sees a lower
	// life only when it wakes.
	void set_time_to_live(sint32 t)
	{
		settle();
		time_to_live = t;
	}

	// The life, the step within the tile and the distance not yet walked as
	// frame by frame walking has them now, the ticks slept worked in.
	sint32 get_life_now() const { return (sint32)std::max<sint64>((sint64)time_to_live - (sint64)slept(), INT32_MIN); }
	uint8 get_step_now() const { return get_shown_step(); }
	uint32 get_pending_now() const
	{
		const uint64 idle = slept();
		return idle ? (uint32)((pending_distance + DISTANCE_PER_MS * idle) & 4095) : pending_distance;
	}

protected:
	uint8 get_shown_step() const override;

private:
	// 128 steps/4096 a ms of walking.
	static constexpr uint32 DISTANCE_PER_MS = 128;

	// Places up to four pedestrians on gr, whose road is `road`, while
	// count is above 0, as generate_pedestrians_at does.
	static void place_on(grund_t *gr, const weg_t &road, int &count);

	// A new pedestrian on road ground gr, whose open directions (see
	// open_road_ribi in the source) and flatness the caller read.
	pedestrian_t(grund_t *gr, ribi_t::ribi open, bool flat);
	// Sets out on road ground gr with the draw r as every road user does:
	// its place, the pending distance, where it walks first and its owner.
	// open and flat: the ground's open directions and flatness.
	void start_on(grund_t *gr, uint32 r, ribi_t::ribi open, bool flat);
	// The clock of the world's main frame list (0 without a world).
	static uint64 list_clock();
	// The ticks of the main frame list not yet worked into the life, the
	// step and the pending distance.
	uint64 slept() const { return list_clock() - settled_at; }
	// Works the ticks slept so far into the life, the step and the pending
	// distance, as the frames would have done one by one (within the tile:
	// fewer ticks than to the next tile or the end of the life).
	void settle();
	// The ticks before the next frame that changes more than the life and
	// the step: the one that leaves the tile or ends the life; 0 when the
	// next frame must be walked (heights to work out, a whole tile's
	// distance pending).
	uint32 ticks_to_next_change() const;
	// What calc_set_direction sets for the move from pos onto its
	// neighbour in the straight direction r (a whole tile).
	void head_straight(ribi_t::ribi r);
	// The drawing lane for the heading and the side walked on.
	void calc_disp_lane();
	// get_image of an animated kind.
	image_id get_frame_image() const;
	// calc_image's work, inline where the pedestrian starts and hops.
	[[gnu::always_inline]] inline void image_for_heading();
	// image_for_heading for the image of direction dir when the kind's
	// place in the list is not known yet.
	[[gnu::noinline]] void calc_image_finding_kind(uint8 dir);
	// Draws a new pedestrian's kind from the list (not empty) and notes its
	// place.
	inline void pick_kind();

	const pedestrian_desc_t *desc = nullptr;
	uint16 anim_phase = 0;
	// Steps added to the position within the tile when drawing: after
	// turning back at a dead end the walk starts on the far side.
	uint16 steps_offset = 0;
	// Distance of the walking line from the road's edge, 1/256 tile.
	uint16 side_offset = 20;
	// The place of the kind in `list` where calc_image last found it (a
	// hint: it is checked against the kind before it is used).
	uint16 kind = 0;
	// The main frame list's clock up to which the life, the step and the
	// pending distance are worked out, and how many ticks of the current
	// sleep settle() has worked in already (the list hands them over again
	// at the wake).
	uint64 settled_at = 0;
	uint32 settled_ticks = 0;
	bool on_left = false;
};

#endif
