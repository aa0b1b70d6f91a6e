#ifndef BODEN_WEGE_SCHIENE_H
#define BODEN_WEGE_SCHIENE_H

// The railway track and its reservations. A tile is held by at most one
// convoy at a time.

#include "weg.h"
#include "../../tpl/quickstone_tpl.h"

class convoi_t;

typedef quickstone_tpl<convoi_t> convoihandle_t;

// A railway track on a tile (tram tracks too). Each tile is held by at most
// one convoy at a time: the rail vehicles reserve it up to the next signal
// and free it behind the train.
class schiene_t : public weg_t
{
public:
	// The track type built where none is chosen, picked by the way builder
	// once the paks are loaded; null when the pakset has none.
	static inline const way_desc_t *default_schiene = nullptr;
	// Display option: outline reserved tiles.
	static inline bool show_reservations = false;

	schiene_t();
	explicit schiene_t(loadsave_t *file);

	waytype_t get_waytype() const override { return track_wt; }

	// Reserves the tile for cnv passing it in the directions dir; false when
	// another live convoy holds it. A junction passed by a bend shows that
	// way of its switch.
	bool reserve(convoihandle_t cnv, ribi_t::ribi dir);
	// Frees the tile when cnv holds it; true then.
	virtual bool unreserve(convoihandle_t cnv);
	bool is_reserved() const { return reserving_convoy.is_bound(); }
	convoihandle_t get_reserved_convoi() const { return reserving_convoy; }

	void cleanup(player_t *player) override;
	uint32 get_outline_colour() const override;
	image_id get_outline_image() const override { return image; }
	void rdwr(loadsave_t *file) override;
	void info(cbuffer_t &buf) const override;

protected:
	// For the constructors of the other tracks: their waytype, no type yet,
	// nothing read.
	struct no_desc_t {};
	schiene_t(no_desc_t, waytype_t wt);

	// The track record; returns the speed limit the record held.
	uint16 rdwr_track(loadsave_t *file);

	convoihandle_t reserving_convoy;
};

#endif
