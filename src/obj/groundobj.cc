// The registry of static ground-object kinds, sorted by name, and the random
// choice of one for a climate and slope.

#include "groundobj.h"

#include <cstring>

#include "../kelworld.h"
#include "../boden/grund.h"
#include "../dataobj/environment.h"
#include "../dataobj/loadsave.h"
#include "../dataobj/translator.h"
#include "../descriptor/groundobj_desc.h"
#include "../player/kelplay.h"
#include "../utils/cbuffer.h"
#include "../utils/freelist.h"
#include "../utils/kelrandom.h"
#include "../utils/kelstring.h"
#include "../utils/log.h"

// Registers kinds of ground object, picks them by chance, and runs the map objects that use them.
// Kinds enter the name table through register_desc; successfully_loaded then turns the table into
// the sorted list, whose positions the map objects store as their ids. That list must exist before
// objects are created or loaded, because both steps take indices from it. The free functions hold
// the picture, season, cost and info logic as plain calls on obj_t, and the class methods forward
// to them. Loading resolves names through loaded_kind, with a per-thread memory of the last name
// found.
desc_registry_t<groundobj_desc_t> groundobj_t::desc_table("groundobj");
vector_tpl<const groundobj_desc_t *> groundobj_t::groundobj_typen;
// Starts at 1, so the generation 0 of a fresh last_name can't match before a name has been stored.
uint32 groundobj_t::kinds_generation = 1;

namespace {

// The last name a record gave that the registry holds, and its kind: the
// objects of a load come in runs of a kind, and the table's hashing and
// comparing for each costs more than the object's whole reading.
struct last_name_t
{
	uint32 generation = 0;
	uint16 len = 0;
	// Not owned, and usable only while generation equals kinds_generation: a changed registry may
	// no longer hold this kind.
	const groundobj_desc_t *desc = nullptr;
	char name[128] = {};
};
constinit thread_local last_name_t last_name;

} // namespace


bool compare_groundobj_desc(const groundobj_desc_t *a, const groundobj_desc_t *b)
{
	return strcmp(a->get_name(), b->get_name()) < 0;
}


// Indices are handed out only after all insertions, since each ordered insert can shift entries
// already placed. They are set through the table because the list holds const pointers.
void build_groundobj_list(const desc_registry_t<groundobj_desc_t> &table, vector_tpl<const groundobj_desc_t *> &list,
	const char *who, const char *none_found)
{
	// Built from scratch, so that loading again does not list kinds twice.
	list.clear();
	list.resize(table.get_count());
	for(const auto &entry : table) {
		list.insert_ordered(entry.value, compare_groundobj_desc);
	}
	for(uint32 i = 0; i < list.get_count(); i++) {
		table.get(list[i]->get_name())->set_index((uint16)i);
	}
	if(table.empty()) {
		list.append(nullptr);
		dbg->message(who, "%s", none_found);
	}
}


// Two passes over the list: the first adds up the chances, the second walks to the drawn value.
// Both must admit the same kinds, so admits has to give stable answers during the call. Null
// entries are skipped, and a total of zero returns before kelrand, so no random number is used up.
const groundobj_desc_t *pick_groundobj(const vector_tpl<const groundobj_desc_t *> &list,
	bool (*admits)(const groundobj_desc_t *desc, const void *context), const void *context)
{
	uint32 weight = 0;
	for(const groundobj_desc_t *desc : list) {
		if(desc && admits(desc, context)) {
			weight += desc->get_chance();
		}
	}
	if(weight == 0) {
		return nullptr;
	}

	const uint32 w = kelrand(weight);
	uint32 sum = 0;
	for(const groundobj_desc_t *desc : list) {
		if(desc && admits(desc, context)) {
			sum += desc->get_chance();
			if(sum >= w) {
				return desc;
			}
		}
	}
	return nullptr;
}


bool groundobj_t::register_desc(groundobj_desc_t *desc)
{
	kinds_generation++;
	desc_table.enter(desc);
	return true;
}


bool groundobj_t::successfully_loaded()
{
	build_groundobj_list(desc_table, groundobj_typen, "groundobj_t", "No groundobj found - feature disabled");
	return true;
}


const groundobj_desc_t *groundobj_t::random_groundobj_for_climate(climate_bits cl, slope_t::type slope)
{
	// The table can be filled while the list is still unbuilt, so both are checked.
	if(desc_table.empty() || groundobj_typen.empty()) {
		return nullptr;
	}
	struct wanted_t
	{
		climate_bits cl;
		slope_t::type slope;
	};
	const wanted_t wanted{ cl, slope };
	// The lambda captures nothing, so that it converts to the plain function pointer
	// pick_groundobj takes; climate and slope reach it through context.
	return pick_groundobj(groundobj_typen, [](const groundobj_desc_t *desc, const void *context) {
		const wanted_t &w = *static_cast<const wanted_t *>(context);
		if((desc->get_climates() & (uint32)w.cl) == 0) {
			return false;
		}
		// On a slope only kinds with a picture for it.
		return w.slope == 0 || (desc->get_image_rows() > w.slope && desc->get_image_id(w.slope, 0) != NO_IMAGE);
	}, &wanted);
}


void groundobj_t::reset()
{
	kinds_generation++;
	desc_table.reset();
	groundobj_typen.clear();
}


// --- the object on the map ------------------------------------------------------

void *groundobj_t::operator new(size_t size)
{
	return freelist_t::gimme_node(size);
}


void groundobj_t::operator delete(void *p, size_t size)
{
	freelist_t::putback_node(size, p);
}


groundobj_t::groundobj_t(koord3d pos_, const groundobj_desc_t *desc) :
	obj_t(pos_), groundobj_id(desc ? desc->get_index() : 0), image(NO_IMAGE)
{
	calc_image();
}


groundobj_t::groundobj_t(loadsave_t *file) : obj_t(), groundobj_id(0), image(NO_IMAGE)
{
	// Called from a constructor, this runs groundobj_t's own rdwr. It sets the kind but no
	// picture, so image stays NO_IMAGE until calc_image runs.
	rdwr(file);
}


// The range check matters after reset: objects still holding an id then get null instead of
// reading past the emptied list.
const groundobj_desc_t *groundobj_t::get_desc() const
{
	return groundobj_id < groundobj_typen.get_count() ? groundobj_typen[groundobj_id] : nullptr;
}


groundobj_look_t groundobj_look_now()
{
	groundobj_look_t look;
	const karte_t *welt = karte_t::world;
	if(!welt) {
		return look;
	}
	const uint32 bits = (uint32)welt->get_settings().get_bits_per_month();
	look.line = welt->get_snowline();
	look.season = welt->get_season();
	look.month = (uint8)((uint32)welt->get_last_month() % 12);
	// Drops all but the top three bits of the position within the month. With 20 bits per month
	// the shift is 17, so tick 393216 gives eighth 3. With 3 bits or fewer nothing is shifted.
	look.eighth = (uint8)((welt->get_ticks() >> (bits > 3 ? bits - 3 : 0)) % 8);
	return look;
}


// The last column is the snow picture for kinds with two or more. With s = 5, columns 0 to 3 share
// the year: month 2, eighth 7 gives (24 * 4 - 1) / 96 = 0, month 3, eighth 0 gives 99 / 96 = 1,
// and the year's last eighth gives 383 / 96 = 3. The -1 keeps that last step from reaching the
// snow column.
uint32 groundobj_column(const groundobj_desc_t *desc, bool snowy, const groundobj_look_t &look)
{
	const uint32 s = desc->get_seasons();
	if(s == 2) {
		return snowy ? 1 : 0;
	}
	if(s == 3) {
		return snowy ? 2 : (look.season == 1 ? 1 : 0);
	}
	if(s >= 4) {
		if(snowy) {
			return s - 1;
		}
		// The snow-free pictures follow each other evenly through the year,
		// in steps of an eighth of a month.
		return (((uint32)look.month * 8 + look.eighth + 1) * (s - 1) - 1) / 96;
	}
	return 0;
}


uint32 groundobj_season_column(const groundobj_desc_t *desc, koord3d pos)
{
	const karte_t *welt = karte_t::world;
	if(!desc || !welt) {
		return 0;
	}
	const planquadrat_t *square = welt->access(pos.get_2d());
	// Without a square at pos, only the height decides about snow.
	const bool snowy = pos.z >= welt->get_snowline() || (square && square->get_climate() == arctic_climate);
	return groundobj_column(desc, snowy, groundobj_look_now());
}


void groundobj_renew_image(obj_t &obj)
{
	const image_id old_image = obj.get_image();
	obj.calc_image();
	if(obj.get_image() != old_image) {
		obj.mark_image_dirty(obj.get_image(), 0);
	}
}


void groundobj_cleanup(const obj_t &obj, const groundobj_desc_t *desc, player_t *player)
{
	if(desc) {
		player_t::book_construction_costs(player, -(sint64)desc->get_cost(), obj.get_pos().get_2d(), ignore_wt);
	}
	obj.mark_image_dirty(obj.get_image(), 0);
}


void groundobj_info(const obj_t &obj, cbuffer_t &buf, const groundobj_desc_t *desc, const char *fallback_name)
{
	// The qualified call goes straight to the base version; a virtual call would come back here
	// through groundobj_t::info without end.
	obj.obj_t::info(buf);
	buf.append(translator::translate(desc ? desc->get_name() : fallback_name));
	buf.append("\n");
	buf.append(translator::translate("cost for removal"));
	char money[NUMBER_TEXT_SIZE];
	money_to_string(money, desc ? desc->get_cost() / 100.0 : 0.0);
	buf.append(money);
}


void groundobj_show_info(obj_t &obj)
{
	if(env_t::tree_info) {
		obj.obj_t::show_info();
	}
}


uint16 groundobj_loaded_index(const groundobj_desc_t *desc, const vector_tpl<const groundobj_desc_t *> &list)
{
	return desc ? desc->get_index() : (uint16)kelrand(list.get_count());
}


void groundobj_t::calc_image()
{
	image = image_now();
}


image_id groundobj_t::image_now() const
{
	const groundobj_desc_t *desc = get_desc();
	if(!desc || !karte_t::world) {
		return NO_IMAGE;
	}
	const uint32 column = groundobj_season_column(desc, pos);
	const planquadrat_t *square = karte_t::world->access(pos.get_2d());
	uint32 row = 0;
	if(desc->get_image_rows() >= 2 && square) {
		// A lone ground is taken without comparing heights; with several, the one at the object's
		// own height counts. Kinds with a single picture row skip this and use row 0 on every
		// slope.
		const grund_t *gr = square->get_boden_count() == 1 ? square->get_kartenboden() : square->get_boden_in_hoehe(pos.z);
		row = gr ? gr->get_grund_hang() : 0;
	}
	return row < desc->get_image_rows() ? desc->get_image_id((uint16)row, (uint16)column) : NO_IMAGE;
}


// Does the work of image_now without looking up the square, so the caller must supply matching
// slope and snow values.
image_id groundobj_t::image_on(uint8 slope, bool snowy, const groundobj_look_t &look) const
{
	const groundobj_desc_t *desc = get_desc();
	if(!desc || !karte_t::world) {
		return NO_IMAGE;
	}
	const uint32 column = groundobj_column(desc, snowy, look);
	const uint32 row = desc->get_image_rows() >= 2 ? slope : 0;
	return row < desc->get_image_rows() ? desc->get_image_id((uint16)row, (uint16)column) : NO_IMAGE;
}


bool groundobj_t::check_season(bool)
{
	groundobj_renew_image(*this);
	return true;
}


void groundobj_t::cleanup(player_t *player)
{
	groundobj_cleanup(*this, get_desc(), player);
}


void groundobj_t::info(cbuffer_t &buf) const
{
	groundobj_info(*this, buf, get_desc(), "Groundobj");
}


void groundobj_t::show_info()
{
	groundobj_show_info(*this);
}


void groundobj_t::rdwr(loadsave_t *file)
{
	obj_t::rdwr(file);
	char buffer[128];
	const char *name = rdwr_desc_name(file, get_desc(), buffer);
	if(file->is_saving()) {
		return;
	}
	// The current kind is needed only for saving; on loading the name just read replaces
	// groundobj_id.
	groundobj_id = loaded_kind(name, (uint16)strlen(name));
}


// The len limit of 127 leaves room for the closing zero in the 128-byte buffers. A repeated name
// costs one memcmp instead of a table lookup.
uint16 groundobj_t::loaded_kind(const char *text, uint16 len)
{
	last_name_t &last = last_name;
	const groundobj_desc_t *desc = nullptr;
	if(last.generation == kinds_generation && last.len == len && memcmp(last.name, text, len) == 0) {
		// The same bytes name the same kind while the registry is the same;
		// its index is asked anew (the list may have been built since).
		desc = last.desc;
	}
	else {
		char name[128];
		memcpy(name, text, len);
		name[len] = 0;
		desc = desc_table.get(name);
		// Only direct hits are remembered. A name that ends in a random kind must draw afresh for
		// each object.
		if(desc) {
			last.generation = kinds_generation;
			last.len = len;
			last.desc = desc;
			memcpy(last.name, text, len);
		}
		else {
			desc = desc_table.get(translator::compatibility_name(name));
		}
	}
	// An unknown kind becomes a random one; without kinds the empty entry,
	// which the object list drops.
	return groundobj_loaded_index(desc, groundobj_typen);
}


// Layout: type, two offsets, owner, a two-byte length with the low byte first, then the name. A
// 9-character name makes a record of 15 bytes. Both refusals come before loaded_kind, so they
// neither advance the stream nor draw a random number.
groundobj_t *groundobj_t::read_listed_in_place(loadsave_t *file, const koord3d &at)
{
	// The type number, the offsets and the owner (obj_t::rdwr), then the
	// kind's name with its length, as rdwr_str takes it whole.
	const uint8 *p = nullptr;
	const size_t avail = file->rd_window(p);
	if(avail < 6 || (sint8)p[0] != obj_t::groundobj) {
		return nullptr;
	}
	const uint16 len = (uint16)(p[4] | (p[5] << 8));
	if(len >= 128 || 6 + (size_t)len > avail) {
		return nullptr;
	}
	// The name is resolved before rd_skip, as the text still lies in the stream's own buffer.
	const uint16 id = loaded_kind(reinterpret_cast<const char *>(p + 6), len);
	groundobj_t *g = new groundobj_t(at, (sint8)p[1], (sint8)p[2], p[3], id);
	file->rd_skip(6 + (size_t)len);
	return g;
}
