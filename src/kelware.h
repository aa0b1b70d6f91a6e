#ifndef KELWARE_H
#define KELWARE_H

// The goods packet, a small value copied freely. Its amount has 23 bits;
// whatever list holds a packet owns it.

#include "keltypes.h"
#include "dataobj/koord.h"
#include "tpl/quickstone_tpl.h"

class goods_desc_t;
class haltestelle_t;
class karte_t;
class loadsave_t;

typedef quickstone_tpl<haltestelle_t> halthandle_t;

// A goods packet: an amount of one goods (passengers and mail are goods too)
// on its way to a target tile. A small value, copied freely; it belongs to
// whatever list holds it.
class ware_t
{
public:
	// The goods of each goods index, filled by the goods registry when the
	// pakset is complete; null beyond the last goods and at index 2, the
	// placeholder "None", which no packet carries.
	static const goods_desc_t *index_to_desc[256];

	// The most a packet holds: its amount has 23 bits.
	static const uint32 max_menge = (1u << 23) - 1;

private:
	// Index, amount and factory flag share one word, as they are copied a lot.
	uint32 index : 8;
	uint32 menge : 23;
	uint32 to_factory : 1;

public:
	// The final stop, whose catchment holds the target.
	halthandle_t ziel;
	// The stop where the packet leaves its next vehicle.
	halthandle_t zwischenziel;
	// The target tile; for factory packets the factory's position.
	koord zielpos;

	ware_t();
	explicit ware_t(const goods_desc_t *desc);
	// A packet read from a savegame record.
	explicit ware_t(loadsave_t *file);

	uint8 get_index() const { return (uint8)index; }
	// Null for an index the goods registry does not know.
	const goods_desc_t *get_desc() const { return index_to_desc[index]; }
	// The goods' category index; 255 for an unknown goods.
	uint8 get_catg_index() const;
	// The goods' category; 0 for an unknown goods.
	uint8 get_catg() const;
	const char *get_name() const;

	uint32 get_menge() const { return menge; }
	// Keeps the low 23 bits, as the record does.
	void set_menge(uint32 m) { menge = m & max_menge; }

	// Moves as much of other's amount into this packet as fits below
	// max_menge; other keeps the rest. True when other is empty afterwards.
	// Adding blindly would wrap the 23 bits and lose goods.
	bool merge_menge(ware_t &other);

	bool is_freight() const { return index > 2; }
	bool is_passenger() const { return index == 0; }
	bool is_mail() const { return index == 1; }

	bool get_to_factory() const { return to_factory != 0; }
	void set_to_factory(bool f) { to_factory = f ? 1 : 0; }

	halthandle_t get_ziel() const { return ziel; }
	void set_ziel(halthandle_t h) { ziel = h; }
	halthandle_t get_zwischenziel() const { return zwischenziel; }
	void set_zwischenziel(halthandle_t h) { zwischenziel = h; }
	koord get_zielpos() const { return zielpos; }
	void set_zielpos(koord k) { zielpos = k; }

	bool operator==(const ware_t &o) const
	{
		return index == o.index && menge == o.menge && to_factory == o.to_factory && ziel == o.ziel &&
			zwischenziel == o.zwischenziel && zielpos == o.zielpos;
	}
	bool operator!=(const ware_t &o) const { return !(*this == o); }

	// The packet record; it has no tag of its own and lives inside the stop
	// and vehicle records.
	void rdwr(loadsave_t *file);
	// Completes a loaded packet once all stops exist.
	void finish_rd(karte_t *welt);

	// A factory packet points at the origin of the factory at its target.
	void update_factory_target();
	// A quarter turn of the map.
	void rotate90(sint16 y_size);

	// The revenue factor of one unit carried at speed_kmh on a waytype.
	static sint64 calc_revenue(const goods_desc_t *desc, waytype_t wt, sint32 speed_kmh);
};

#endif
