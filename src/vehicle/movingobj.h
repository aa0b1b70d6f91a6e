#ifndef VEHICLE_MOVINGOBJ_H
#define VEHICLE_MOVINGOBJ_H

// Wandering animals and the registry of moving kinds. Every choice draws
// from kelrand, so all machines see the same animals.

#include <cstddef>

#include "../descriptor/desc_registry.h"
#include "../kelsync.h"
#include "../keltypes.h"
#include "../dataobj/koord.h"
#include "../dataobj/ribi.h"
#include "../tpl/vector_tpl.h"
#include "vehicle_base.h"

class groundobj_desc_t;
class grund_t;
class planquadrat_t;

// A wandering animal, and the registry of the moving ground-object kinds
// (those with a speed). Main thread only.
//
// An animal walks tile by tile through the world's main frame list. It
// goes straight for a few tiles, then picks a random neighbour it may
// enter; every choice draws from kelrand, so all instances of a network
// game see the same animals. Between two tiles there is nothing to decide:
// the animal idles on the list until the frame in which it reaches the
// next tile, and its steps within the tile are worked out from the ticks
// it idled, with the same sums as frame by frame.
class movingobj_t final : public vehicle_base_t, public sync_steppable
{
public:
	// Every loaded moving kind by name.
	static desc_registry_t<groundobj_desc_t> desc_table;
	// The kinds sorted by name; each kind knows its index here. Exactly one
	// null entry when there are none.
	static vector_tpl<const groundobj_desc_t *> movingobj_typen;
	// Whether animals idle on the frame list between tiles (true) or are
	// stepped every frame; both walk alike, which the tests compare.
	static bool may_sleep;

	// Stores a moving kind under its name; a kind of the same name
	// registered before is replaced and reported as overlaid. Always true.
	static bool register_desc(groundobj_desc_t *desc);

	// Builds movingobj_typen and stores each kind's index. Always true:
	// without kinds none are placed.
	static bool successfully_loaded();

	// A kind drawn by chance among those allowed in the climate; null when
	// none.
	static const groundobj_desc_t *random_movingobj_for_climate(climate cl);

	// Forgets every kind and the list.
	static void reset();

	// A new animal of a listed kind; it joins the world's main frame list.
	movingobj_t(koord3d pos, const groundobj_desc_t *desc);
	// Joins the frame list only when its kind is known.
	explicit movingobj_t(loadsave_t *file);
	// Leaves the main frame list.
	~movingobj_t() override;

	static void *operator new(size_t size);
	static void operator delete(void *p, size_t size);

	// Null for the empty entry.
	const groundobj_desc_t *get_desc() const
	{
		return movingobj_id < movingobj_typen.get_count() ? movingobj_typen[movingobj_id] : nullptr;
	}
	uint16 get_tiles_before_turn() const { return tiles_before_turn; }
	const koord3d &get_pos_after_next() const { return pos_after_next; }

	sync_result sync_step(uint32 delta_t) override;
	void fetch_ahead(uint32 round) const override;
	// The step within the tile now, with the ticks idled since the last
	// step.
	uint8 get_shown_step() const override;
	// Whether the animal may walk onto gr.
	bool check_next_tile(const grund_t *gr) const;
	bool ist_weg_frei() const { return true; }

	void cleanup(player_t *player) override;
	const char *get_name() const override { return "Movingobj"; }
	typ get_typ() const override { return movingobj; }
	waytype_t get_waytype() const override;
	bool is_flying() const override { return get_waytype() == air_wt; }
	bool check_season(bool calendar_changed) override;
	void rdwr(loadsave_t *file) override;
	void info(cbuffer_t &buf) const override;
	void show_info() override;
	void calc_image() override;
	grund_t *hop_check() override;
	void hop(grund_t *gr) override;
	// The vehicles' drive (vehicle_base_t::do_drive) with the animal's own
	// tile choice and hop called directly: the same steps, offsets and hops.
	uint32 walk(uint32 distance);

private:
	// The speed of the kind, 0 without one.
	uint32 walking_speed() const;
	// The clock of the world's main frame list (0 without a world).
	static uint64 list_clock();
	// Works out the steps of the ticks idled so far, as a save needs them.
	void settle();
	// The bodies of hop_check and hop, which the drive calls in place.
	grund_t *choose_way_ahead(const groundobj_desc_t *desc);
	// walk with the kind of the animal (get_desc()) at hand.
	uint32 walk(uint32 distance, const groundobj_desc_t *desc);
	void hop_onto(grund_t *gr, const groundobj_desc_t *desc);
	// calc_image for the kind desc (get_desc()), sq being the square of
	// the position (null off the map).
	void image_on(const groundobj_desc_t *desc, const planquadrat_t *sq);
	// calc_set_direction for the move from start to end (adjacent tiles or
	// two tiles apart), by a table.
	void face(const koord3d &start, const koord3d &end);
	// calc_height for the ground gr just entered (not null).
	void heights_on(grund_t *gr);
	// The ticks of the main frame list before the animal reaches its next
	// tile (see sync_steppable::sync_idle_ticks).
	uint32 ticks_to_next_tile(uint32 speed) const;
	// The square straight on, one move of the direction beyond the next
	// tile; after a turn the direction is diagonal, and straight on is
	// then counted from the current position.
	koord straight_on() const
	{
		const koord step = koord::from_ribi[heading & ribi_t::all];
		return (ribi_t::is_single(heading) ? next_pos.get_2d() : pos.get_2d()) + step;
	}

	// The main frame list's clock up to which step_in_tile and
	// pending_distance are worked out, and how many ticks of the current
	// idle settle() has worked out already. After a load that count is
	// not known (the record holds the steps of the ticks before the save,
	// the list gives back the time since the step before it):
	// SETTLED_SINCE_LOAD, and the first step counts the ticks from
	// settled_at on.
	static constexpr uint32 SETTLED_SINCE_LOAD = UINT32_MAX;
	uint64 settled_at;
	uint32 settled_ticks;
	uint32 pending_distance;
	uint16 tiles_before_turn;
	uint8 movingobj_id;
	koord3d pos_after_next;
	// The ground the last hop chose at pos_after_next (now the next tile),
	// or null. Only ever prefetched, never read: the hop looks its ground
	// up on the map as always, so a ground gone since leaves nothing wrong,
	// and the address lets the ground's fetch start with its square's.
	const void *next_ground_seen;
	// Likewise only prefetched: where the list of that ground kept its
	// priorities when the last hop chose it (what joining it reads first),
	// and where the list of the ground the animal stands on kept its slots
	// when the animal joined it (what leaving it reads).
	const void *next_list_seen;
	const void *here_list_seen;
};

#endif
