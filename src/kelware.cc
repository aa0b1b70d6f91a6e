// Goods packets: their record, their turn with the map and the revenue
// factor of one unit.

#include "kelware.h"

#include <cstring>

#include "kelfab.h"
#include "kelhalt.h"
#include "kelworld.h"
#include "bauer/goods_manager.h"
#include "dataobj/loadsave.h"
#include "descriptor/goods_desc.h"
#include "utils/log.h"

// Implements a packet that stores only a goods index and finds its descriptor through this shared
// table, so the getters need fallbacks for null entries. Loading has two stages: rdwr() rebuilds
// the fields in stream order, then finish_rd() resolves old stop references again and moves
// factory targets to the factory's own position. rotate90() ends with that same adjustment.
const goods_desc_t *ware_t::index_to_desc[256] = {};


ware_t::ware_t() : index(0), menge(0), to_factory(0), zielpos(koord::invalid) {}


ware_t::ware_t(const goods_desc_t *desc) : ware_t()
{
	// A null descriptor yields index 0, the same index passengers have.
	index = desc ? desc->get_index() : 0;
}


ware_t::ware_t(loadsave_t *file) : index(0), menge(0), to_factory(0), zielpos(0, 0)
{
	rdwr(file);
}


uint8 ware_t::get_catg_index() const
{
	const goods_desc_t *desc = get_desc();
	return desc ? desc->get_catg_index() : 255;
}


uint8 ware_t::get_catg() const
{
	const goods_desc_t *desc = get_desc();
	return desc ? desc->get_catg() : 0;
}


const char *ware_t::get_name() const
{
	const goods_desc_t *desc = get_desc();
	return desc ? desc->get_name() : "None";
}


bool ware_t::merge_menge(ware_t &other)
{
	// With 8388600 here and 20 in other, room is 7: 7 units move, 13 stay behind and the result is
	// false.
	const uint32 room = max_menge - menge;
	const uint32 moved = other.menge < room ? (uint32)other.menge : room;
	menge += moved;
	other.menge -= moved;
	return other.menge == 0;
}


void ware_t::rdwr(loadsave_t *file)
{
	// Bit-fields cannot be bound to the stream's reference parameters, so amount and flag pass
	// through local copies.
	sint32 amount = (sint32)menge;
	file->rdwr_long(amount);
	if(file->is_loading()) {
		set_menge((uint32)amount);
	}
	if(file->get_version() <= 99007) {
		sint32 dropped = 0;
		file->rdwr_long(dropped);
	}
	if(file->get_version() >= 110005) {
		uint8 flag = to_factory;
		file->rdwr_byte(flag);
		to_factory = flag != 0;
	}
	else if(file->is_loading()) {
		to_factory = 0;
	}

	// The category is never written; it only stands in for a goods whose
	// name this pakset does not know.
	uint8 catg = 0;
	if(file->get_version() >= 88005) {
		file->rdwr_byte(catg);
	}

	if(file->is_saving()) {
		const char *name = get_name();
		file->rdwr_str(name);
	}
	else {
		char name[256];
		file->rdwr_str(name, sizeof(name));
		const goods_desc_t *desc = goods_manager_t::get_info(name);
		// The placeholder counts as known only when the record really holds its name.
		const bool known = desc && (desc != goods_manager_t::none || strcmp(name, desc->get_name()) == 0);
		if(!known) {
			dbg->warning("ware_t::rdwr()", "unknown ware of catg %d!", catg);
			desc = goods_manager_t::get_info_catg(catg);
			// The substitute only supplies a valid index; the unknown goods' amount is dropped.
			menge = 0;
		}
		index = desc ? desc->get_index() : 0;
	}

	if(file->get_version() >= 110006) {
		uint16 id = ziel.get_id();
		file->rdwr_short(id);
		ziel.set_id(id);
		id = zwischenziel.get_id();
		file->rdwr_short(id);
		zwischenziel.set_id(id);
	}
	else {
		// Old files name stops by the position of their first tile.
		for(halthandle_t *h : { &ziel, &zwischenziel }) {
			koord k = h->is_bound() ? (*h)->get_basis_pos() : koord::invalid;
			k.rdwr(file);
			if(file->is_loading()) {
				*h = haltestelle_t::get_halt_koord_index(k);
			}
		}
	}
	zielpos.rdwr(file);

	// These files carry no factory flag, so it is derived from the target, which must have been
	// read first.
	if(file->is_loading() && file->get_version() <= 110004) {
		to_factory = fabrik_t::get_fab(zielpos) != nullptr;
	}
}


void ware_t::finish_rd(karte_t *welt)
{
	if(welt && welt->get_load_version() <= 111005) {
		for(halthandle_t *h : { &ziel, &zwischenziel }) {
			if(h->is_bound()) {
				*h = haltestelle_t::get_halt_koord_index((*h)->get_init_pos());
			}
		}
	}
	update_factory_target();
}


void ware_t::update_factory_target()
{
	if(!to_factory) {
		return;
	}
	if(const fabrik_t *fab = fabrik_t::get_fab(zielpos)) {
		zielpos = fab->get_pos().get_2d();
	}
}


void ware_t::rotate90(sint16 y_size)
{
	// For y_size 63, target (10, 20) becomes (43, 10); a target with both coordinates negative
	// stays unchanged.
	if(zielpos.x >= 0 || zielpos.y >= 0) {
		zielpos = koord((sint16)(y_size - zielpos.y), zielpos.x);
	}
	update_factory_target();
}


sint64 ware_t::calc_revenue(const goods_desc_t *desc, waytype_t wt, sint32 speed_kmh)
{
	const karte_t *welt = karte_t::world;
	sint32 ref = welt ? welt->get_average_speed(wt) : 1;
	// A reference speed of 0 would divide by zero.
	if(ref <= 0) {
		ref = 1;
	}
	// At speed 120, reference 80 and speed bonus 10, base is 50 and bonus 1500; a goods value of
	// 70 then gives 105000. Slow trips make base negative, and basefactor is the lower limit.
	const sint64 base = (sint64)(speed_kmh * 100LL / ref) - 100;
	const sint64 bonus = base * desc->get_speed_bonus() + 1000;
	const sint64 basefactor = welt ? welt->get_settings().get_bonus_basefactor() : 0;
	return (sint64)desc->get_value() * (bonus > basefactor ? bonus : basefactor);
}
