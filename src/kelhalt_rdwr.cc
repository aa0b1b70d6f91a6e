// The savegame record of a stop ("haltestelle_t") and the completion of the
// stops after the whole game is read.

#include "kelhalt.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "kelfab.h"
#include "kelplan.h"
#include "kelworld.h"
#include "boden/grund.h"
#include "dataobj/loadsave.h"
#include "descriptor/building_desc.h"
#include "descriptor/goods_desc.h"
#include "obj/gebaeude.h"
#include "player/kelplay.h"
#include "utils/log.h"
#include "utils/palette.h"


namespace {

// More packets in one goods block than a stop could ever hold: a damaged
// file rather than goods.
constexpr uint32 MAX_BLOCK_PACKETS = 1u << 22;

// Texts of the obsolete blocks are at most this long.
constexpr size_t OLD_TEXT_SIZE = 256;

// The stop that took each ground while a game is being loaded: a ground
// belongs to one stop, and the ground's own link to its stop is no witness
// of that (a ground on water keeps no link to a stop that is no dock).
ptrhashtable_tpl<const grund_t *, halthandle_t> &loaded_grounds()
{
	static ptrhashtable_tpl<const grund_t *, halthandle_t> grounds;
	return grounds;
}

grund_t *ground_at(const koord3d &pos)
{
	const karte_t *welt = karte_t::world;
	const planquadrat_t *square = welt ? welt->access(pos.get_2d()) : nullptr;
	return square ? square->get_boden_in_hoehe(pos.z) : nullptr;
}

// One pair of the discarded destination block of old files.
void warenziel_rdwr(loadsave_t *file)
{
	koord k;
	k.rdwr(file);
	char text[OLD_TEXT_SIZE];
	file->rdwr_str(text, sizeof(text));
}

bool has_building(const grund_t *gr)
{
	const gebaeude_t *gb = static_cast<const gebaeude_t *>(gr->suche_obj(obj_t::gebaeude));
	return gb && gb->get_tile() && gb->get_tile()->get_desc();
}

}


haltestelle_t::haltestelle_t(loadsave_t *) :
	last_loading_step(karte_t::world ? karte_t::world->get_steps() : 0),
	init_pos(koord::invalid)
{
	status_color = specialcolormap_all_day[171];
	init_financial_history();
}


halthandle_t haltestelle_t::create(loadsave_t *file)
{
	haltestelle_t *halt = new haltestelle_t(file);
	try {
		halt->rdwr(file);
	}
	catch(...) {
		// A damaged record: a stop that has its handle joins the list, so
		// that the world, torn down after the failed load, unlinks its
		// tiles. One without a handle is referenced by nothing.
		if(halt->self.is_bound()) {
			alle_haltestellen.append(halt->self);
		}
		throw;
	}
	alle_haltestellen.append(halt->self);
	return halt->self;
}


void haltestelle_t::start_load_game()
{
	delete all_koords;
	all_koords = new inthashtable_tpl<int, halthandle_t>();
	loaded_grounds().clear();
}


void haltestelle_t::end_load_game()
{
	delete all_koords;
	all_koords = nullptr;
	loaded_grounds().clear();
}


void haltestelle_t::rdwr(loadsave_t *file)
{
	const uint32 version = file->get_version();
	const bool loading = file->is_loading();
	karte_t *welt = karte_t::world;
	file->start_tag("haltestelle_t");

	// 1: the handle.
	if(version >= 110006) {
		uint16 id = self.is_bound() ? self.get_id() : 0;
		file->rdwr_short(id);
		if(loading) {
			self = halthandle_t(this, id);
		}
	}
	else if(loading) {
		self = halthandle_t(this);
	}

	// 2-4: the old base position, the owner and obsolete flags.
	if(version < 99008) {
		init_pos.rdwr(file);
	}
	sint32 owner_nr = karte_t::sp2num(owner);
	file->rdwr_long(owner_nr);
	if(loading) {
		owner = welt ? welt->get_player((uint8)(owner_nr & 15)) : nullptr;
	}
	if(version < 88006) {
		bool ignored = false;
		file->rdwr_bool(ignored);
		file->rdwr_bool(ignored);
		file->rdwr_bool(ignored);
	}

	// 5, 6: the tiles, ended by the invalid position.
	if(loading) {
		for(;;) {
			koord3d k;
			k.rdwr(file);
			if(file->had_short_read()) {
				dbg->fatal("haltestelle_t::rdwr()", "savegame corrupt: the tiles of stop %d do not end", (int)self.get_id());
			}
			if(k == koord3d::invalid) {
				break;
			}
			grund_t *gr = ground_at(k);
			if(gr == nullptr) {
				dbg->error("haltestelle_t::rdwr()", "invalid position %s", k.get_str());
				planquadrat_t *square = welt ? welt->access(k.get_2d()) : nullptr;
				gr = square ? square->get_kartenboden() : nullptr;
				if(gr == nullptr) {
					// Off the map there is no surface to fall back on.
					dbg->error("haltestelle_t::rdwr()", "tile %s off the map dropped", k.get_str());
					continue;
				}
				dbg->error("haltestelle_t::rdwr()", "setting to %s", gr->get_pos().get_str());
			}
			const halthandle_t holder = loaded_grounds().get(gr);
			if((holder.is_bound() && holder != self) || (gr->get_halt().is_bound() && gr->get_halt() != self)) {
				// A ground belongs to one stop: the stop read first keeps it
				// (and the name on it, which is its key among the names).
				dbg->warning("haltestelle_t::rdwr()", "bound to ground twice at (%i,%i)!", (int)gr->get_pos().x, (int)gr->get_pos().y);
				continue;
			}
			loaded_grounds().set(gr, self);
			if(has_building(gr)) {
				add_grund(gr, false);
			}
			else {
				dbg->warning("haltestelle_t::rdwr()", "will no longer add ground without building at %s!", gr->get_pos().get_str());
			}
		}
		init_pos = tiles.empty() ? koord::invalid : tiles.front().grund->get_pos().get_2d();
	}
	else {
		for(const tile_t &t : tiles) {
			koord3d k = t.grund->get_pos();
			k.rdwr(file);
		}
		koord3d end = koord3d::invalid;
		end.rdwr(file);
	}

	// 7, 8: the waiting goods, one block per category, ended by "".
	if(loading) {
		char text[OLD_TEXT_SIZE];
		file->rdwr_str(text, sizeof(text));
		while(text[0] != 0 && !file->had_short_read()) {
			uint32 count = 0;
			if(version < 112003) {
				uint16 c = 0;
				file->rdwr_short(c);
				count = c;
			}
			else {
				file->rdwr_long(count);
			}
			if(count > MAX_BLOCK_PACKETS) {
				dbg->fatal("haltestelle_t::rdwr()", "savegame corrupt: %u waiting packets in one block", (unsigned)count);
			}
			for(uint32 i = 0; i < count && !file->had_short_read(); i++) {
				ware_t ware(file);
				const goods_desc_t *desc = ware.get_desc();
				const bool on_map = welt && welt->is_within_limits(ware.get_zielpos());
				if(desc && ware.get_menge() > 0 && on_map) {
					add_ware_to_halt(ware);
					fabrik_t::update_transit(&ware, true);
				}
				else if(ware.get_menge() > 0) {
					if(desc) {
						dbg->error("haltestelle_t::rdwr()", "%i of %s to %s ignored!", (int)ware.get_menge(), ware.get_name(),
							ware.get_zielpos().get_str());
					}
					else {
						dbg->error("haltestelle_t::rdwr()", "%i of unknown to %s ignored!", (int)ware.get_menge(),
							ware.get_zielpos().get_str());
					}
				}
			}
			file->rdwr_str(text, sizeof(text));
		}
	}
	else {
		for(vector_tpl<ware_t> *list : waiting_goods) {
			if(list == nullptr) {
				continue;
			}
			const char *mark = "y";
			file->rdwr_str(mark);
			uint32 count = list->get_count();
			if(version < 112003) {
				// An old layout counts in 16 bits: what does not fit stays out
				// of the file rather than breaking it.
				uint16 c = (uint16)(count > 0xFFFF ? 0xFFFF : count);
				count = c;
				file->rdwr_short(c);
			}
			else {
				file->rdwr_long(count);
			}
			for(uint32 i = 0; i < count; i++) {
				(*list)[i].rdwr(file);
			}
		}
		const char *end = "";
		file->rdwr_str(end);
	}

	// 9: destinations of old files, no longer used.
	if(loading && version < 99013) {
		uint16 pairs = 0;
		file->rdwr_short(pairs);
		for(uint16 i = 0; i < pairs && !file->had_short_read(); i++) {
			warenziel_rdwr(file);
		}
	}

	// 10: the statistics, column by column from the oldest month.
	const int columns = version < 111001 ? 7 : MAX_HALT_COST;
	for(int c = 0; c < columns; c++) {
		for(int m = 11; m >= 0; m--) {
			file->rdwr_longlong(financial_history[m][c]);
		}
	}
	if(loading && columns < MAX_HALT_COST) {
		for(int m = 0; m < 12; m++) {
			financial_history[m][MAX_HALT_COST - 1] = 0;
		}
	}

	// 11: the convoys waiting to load, in the order they first asked: the
	// first of them to ask in a step loads them all in this order. Older
	// files leave the queue to the convoys' next steps.
	if(file->get_branch_version() >= 20) {
		uint16 n = 0;
		if(!loading) {
			for(const convoihandle_t &cnv : loading_queue) {
				n += cnv.is_bound() && n < 0xFFFF;
			}
		}
		file->rdwr_short(n);
		if(loading) {
			loading_queue.clear();
			for(uint16 i = 0; i < n && !file->had_short_read(); i++) {
				uint16 id = 0;
				file->rdwr_short(id);
				convoihandle_t cnv;
				cnv.set_id(id);
				if(id != 0 && !loading_queue.is_contained(cnv)) {
					loading_queue.append(cnv);
				}
			}
		}
		else {
			uint16 written = 0;
			for(const convoihandle_t &cnv : loading_queue) {
				if(cnv.is_bound() && written < n) {
					uint16 id = cnv.get_id();
					file->rdwr_short(id);
					written++;
				}
			}
		}
	}
	file->end_tag("haltestelle_t");
}


void haltestelle_t::finish_rd()
{
	karte_t *welt = karte_t::world;
	verbinde_fabriken();
	stale_convois.clear();

	// Packets of one destination become one, as far as the amount allows.
	for(vector_tpl<ware_t> *list : waiting_goods) {
		if(list == nullptr) {
			continue;
		}
		for(ware_t &ware : *list) {
			ware.finish_rd(welt);
		}
		const uint32 n = list->get_count();
		for(uint32 i = 0; i < n; i++) {
			ware_t &first = (*list)[i];
			if(first.get_menge() == 0) {
				continue;
			}
			for(uint32 j = i + 1; j < n && first.get_menge() < ware_t::max_menge; j++) {
				ware_t &other = (*list)[j];
				if(other.get_menge() == 0 || other.get_index() != first.get_index() || other.get_ziel() != first.get_ziel() ||
					other.get_to_factory() != first.get_to_factory()) {
					continue;
				}
				if(first.is_freight() && other.get_zielpos() != first.get_zielpos()) {
					continue;
				}
				first.merge_menge(other);
			}
		}
	}

	recalc_station_type();
	recalc_status();

	// The name lives on the first tile's ground; a name another stop has
	// taken meanwhile is replaced.
	grund_t *gr = tiles.empty() ? nullptr : ground_at(tiles.front().grund->get_pos());
	if(gr == nullptr) {
		recalc_status();
		return;
	}
	if(gr->get_text() == nullptr) {
		planquadrat_t *square = welt ? welt->access(get_basis_pos()) : nullptr;
		grund_t *surface = square ? square->get_kartenboden() : nullptr;
		const halthandle_t holder = surface && surface->get_text() ? all_names.get(surface->get_text()) : halthandle_t();
		if(surface && surface->get_text() && !(holder.is_bound() && holder != self)) {
			const std::string text = surface->get_text();
			surface->set_text(nullptr);
			set_name(text.c_str());
		}
		else {
			set_name("Unknown");
		}
		recalc_status();
		return;
	}
	const std::string text = gr->get_text();
	const halthandle_t other = all_names.get(text.c_str());
	if(other.is_bound() && other != self && fabrik_t::get_fab(get_basis_pos()) == nullptr) {
		const uint32 t = get_station_type();
		const char *kind = (t & airstop) ? "Airport" : (t & dock) ? "Dock" :
			(t & (railstation | monorailstop | maglevstop | narrowgaugestop)) ? "BF" : "H";
		char *fresh = create_name(get_basis_pos(), kind);
		dbg->warning("haltestelle_t::set_name()", "name already used: '%s' -> '%s'", text.c_str(), fresh);
		set_name(fresh);
		free(fresh);
	}
	else if(other != self) {
		set_name(text.c_str());
	}
	recalc_status();
}
