#ifndef OBJ_CROSSING_H
#define OBJ_CROSSING_H

// The level-crossing object of a tile with two crossing ways. Its state
// belongs to the run's shared crossing logic; the tile keeps a copy.

#include "../keltypes.h"
#include "../kelobj.h"

class cbuffer_t;
class crossing_desc_t;
class crossing_logic_t;
class loadsave_t;
class player_t;

// The level crossing of a tile that carries two crossing ways: it draws the
// barriers and caps the speed of both ways. Neighbouring crossings of one
// kind share a crossing_logic_t that holds their state.
class crossing_t : public obj_no_info_t
{
public:
	// A new crossing of a kind at a position; way2_ns tells whether the way
	// of the kind's second waytype runs north-south. It joins its run in
	// finish_rd.
	crossing_t(player_t *owner, koord3d pos, const crossing_desc_t *desc, uint8 way2_ns);
	// Reads a saved crossing; it joins its run in finish_rd, once its
	// neighbours are loaded too.
	explicit crossing_t(loadsave_t *file);
	// Leaves its run, which splits here.
	~crossing_t() override;

	const char *get_name() const override { return "Kreuzung"; }
	typ get_typ() const override { return obj_t::crossing; }
	image_id get_image() const override { return image; }
	image_id get_front_image() const override { return front_image; }

	const crossing_desc_t *get_desc() const { return desc; }
	bool is_way2_ns() const { return way2_ns != 0; }
	// The state last copied from the run (crossing_logic_t::crossing_state_t).
	uint8 get_state() const { return state; }

	crossing_logic_t *get_logic() const { return logic; }
	void set_logic(crossing_logic_t *l) { logic = l; }

	// The run's state changed: redraw.
	void state_changed();

	// Unless only the season changed, the images again; always true.
	bool check_season(bool calendar_changed) override;
	void rotate90() override;
	void calc_image() override;

	// A crossing of the public service may be removed by anyone.
	const char *is_deletable(const player_t *player) override;
	// The run's text.
	void info(cbuffer_t &buf) const override;

	// The base record, the state, the direction of the second way and the
	// kind by its two waytypes and speed limits.
	void rdwr(loadsave_t *file) override;

	// Chooses the kind again for the ways' speeds, recounts the sign and
	// crossing flags of both ways (which caps their speeds), finds whether
	// the second way runs north-south and joins the run.
	void finish_rd() override;

private:
	image_id front_image;
	image_id image;
	uint8 way2_ns;
	uint8 state;
	crossing_logic_t *logic;
	const crossing_desc_t *desc;
};

#endif
