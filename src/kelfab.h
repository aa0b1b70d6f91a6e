#ifndef KELFAB_H
#define KELFAB_H

#include "keltypes.h"
#include "dataobj/koord.h"
#include "dataobj/koord3d.h"
#include "tpl/quickstone_tpl.h"
#include "tpl/slist_tpl.h"
#include "tpl/vector_tpl.h"
#include "utils/plainstring.h"

class factory_desc_t;
class goods_desc_t;
class haltestelle_t;
class ware_t;
class leitung_t;
class player_t;
class stadt_t;

typedef quickstone_tpl<haltestelle_t> halthandle_t;

// One input or output slot of a factory: its goods and twelve months of
// figures, month 0 the current one.
class ware_production_t
{
public:
	enum { STORAGE = 0, RECEIVED = 1, CONSUMED = 2, IN_TRANSIT = 3, MAX_FAB_GOODS_STAT = 4 };

	const goods_desc_t *type = nullptr;
	sint64 statistics[12][MAX_FAB_GOODS_STAT] = {};

	const goods_desc_t *get_typ() const { return type; }
	sint64 get_stat(int month, int col) const { return statistics[month][col]; }
};


// A factory: its building on the map, what it takes from its suppliers and
// delivers to its consumers, and the cities whose workers it employs.
class fabrik_t
{
public:
	// One field of the factory: where it lies and the index of its class in
	// the factory's field group. Fields are told apart by position.
	struct field_data_t
	{
		koord location;
		uint16 class_index;

		bool operator==(const field_data_t &other) const { return location == other.location; }
	};

	// A factory of a kind whose building stands with its north-west corner
	// at pos; it is not yet entered in the world (karte_t::add_fab).
	fabrik_t(koord3d pos, player_t *owner, const factory_desc_t *desc);
	~fabrik_t();

	fabrik_t(const fabrik_t &) = delete;
	fabrik_t &operator=(const fabrik_t &) = delete;

	// The factory of the world whose building covers a tile, or null.
	static fabrik_t *get_fab(koord pos);

	const koord3d &get_pos() const { return pos; }
	const factory_desc_t *get_desc() const { return desc; }
	player_t *get_owner() const { return owner; }

	// The tiles the building covers, from its north-west corner.
	koord get_size() const;

	// The positions of the factories this one delivers to, and of those
	// that deliver to it.
	const vector_tpl<koord> &get_lieferziele() const { return lieferziele; }
	const vector_tpl<koord> &get_suppliers() const { return suppliers; }
	void add_lieferziel(koord ziel);
	void rem_lieferziel(koord pos);
	void add_supplier(koord pos);
	void rem_supplier(koord pos);

	// The goods this factory produces, as a new list that the caller frees.
	slist_tpl<const goods_desc_t *> *get_produced_goods() const;

	// The cities whose workers come here.
	const vector_tpl<stadt_t *> &get_target_cities() const { return target_cities; }
	void add_target_city(stadt_t *city);
	void remove_target_city(stadt_t *city);
	void clear_target_cities();

	// The input slots, in the order of the descriptor's suppliers.
	const vector_tpl<ware_production_t> &get_input() const { return input; }

	// Goods, passengers or mail arrive. Returns the amount taken: all of it
	// for passengers and mail, -1 for goods that are none of the inputs.
	sint32 liefere_an(const goods_desc_t *goods, sint32 amount);
	// The factory at the packet's target counts the packet as on its way
	// to it (add) or no longer so; passengers, mail and "None" are not
	// counted.
	static void update_transit(const ware_t *ware, bool add);
	void update_transit_intern(const ware_t *ware, bool add);

	// A stop serving the factory enters (leaves) the stop list of the
	// factory's square.
	void link_halt(halthandle_t halt);
	void unlink_halt(halthandle_t halt);

	// Every factory with a building tile in the rectangle (both corners
	// included, clipped to the map), each once, in the order found scanning
	// rows from min. The list is overwritten by the next call.
	static const vector_tpl<fabrik_t *> &sind_da_welche(koord min, koord max);

	// The simulation step and the month change.
	void step(uint32 /*delta_t*/) {}
	void new_month() {}

	// The own name when one was given, else the translated kind.
	const char *get_name() const;
	void set_name(const char *new_name);
	void open_info_window();

	// Whether the factory worked in its last step; its buildings animate
	// only then.
	bool is_currently_producing() const { return producing; }

	sint32 get_base_production() const { return base_production; }
	void set_base_production(sint32 p) { base_production = p; }

	// The fields, in the order they were laid out.
	vector_tpl<field_data_t> &get_fields() { return fields; }
	uint32 get_field_count() const { return fields.get_count(); }
	// Forgets the field at pos (which must be one) and its production.
	void remove_field_at(koord pos);

	// The transformers that serve the factory; each links and unlinks
	// itself.
	void add_transformer_connected(leitung_t *t) { transformers.append_unique(t); }
	void remove_transformer_connected(leitung_t *t) { transformers.remove(t); }
	bool is_transformer_connected() const { return !transformers.empty(); }

private:
	koord3d pos;
	const factory_desc_t *desc;
	player_t *owner;
	vector_tpl<ware_production_t> input;
	vector_tpl<koord> lieferziele;
	vector_tpl<koord> suppliers;
	vector_tpl<stadt_t *> target_cities;
	vector_tpl<field_data_t> fields;
	vector_tpl<leitung_t *> transformers;
	plainstring name;
	sint32 base_production = 0;
	bool producing = false;
};

#endif
