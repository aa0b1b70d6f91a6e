// The registry of goods: look-up by name, by category and category index,
// and the game's multiplier of goods values.

#include "goods_manager.h"

#include <cstring>

#include "../dataobj/translator.h"
#include "../kelware.h"
#include "../utils/log.h"

// Builds and queries one static list of goods in which a goods' position becomes its index.
// register_desc() files each descriptor in the name table and puts ordinary goods into the list in
// name order. successfully_loaded() must follow the last registration, because it turns positions
// into indices and fills the category indices and the packets' table. The category look-ups and
// set_multiplier() walk that same list, while look-up by name goes through the table. reset()
// clears all of this before a new load.
const char *const goods_manager_t::PASSENGERS_NAME = "Passagiere";
const char *const goods_manager_t::MAIL_NAME = "Post";
const char *const goods_manager_t::NONE_NAME = "None";

vector_tpl<goods_desc_t *> goods_manager_t::goods;
desc_registry_t<goods_desc_t> goods_manager_t::desc_table("good");

const goods_desc_t *goods_manager_t::passengers = nullptr;
const goods_desc_t *goods_manager_t::mail = nullptr;
const goods_desc_t *goods_manager_t::none = nullptr;

goods_desc_t *goods_manager_t::load_passengers = nullptr;
goods_desc_t *goods_manager_t::load_mail = nullptr;
goods_desc_t *goods_manager_t::load_none = nullptr;

uint8 goods_manager_t::max_catg_index = 0;


bool goods_manager_t::register_desc(goods_desc_t *desc)
{
	const char *name = desc->get_name();
	desc->value = desc->base_value;

	struct special_t { const char *name; const goods_desc_t **slot; goods_desc_t **load; uint8 index; };
	const special_t specials[] = {
		{ PASSENGERS_NAME, &passengers, &load_passengers, 0 },
		{ MAIL_NAME, &mail, &load_mail, 1 },
		{ NONE_NAME, &none, &load_none, 2 },
	};
	const special_t *special = nullptr;
	for(const special_t &s : specials) {
		if(strcmp(name, s.name) == 0) {
			special = &s;
			if(*s.slot) {
				dbg->message("register_desc()", "Notice: obj %s already defined", s.name);
			}
			*s.slot = desc;
			break;
		}
	}

	// The descriptor just displaced from the table must leave the list too, or two goods of one
	// name would each take an index.
	if(goods_desc_t *old = desc_table.enter(desc)) {
		goods.remove(old);
	}

	if(special) {
		desc->goods_index = special->index;
		*special->load = desc;
	}
	else {
		goods.insert_ordered(desc, [](const goods_desc_t *a, const goods_desc_t *b) {
			return strcmp(a->get_name(), b->get_name()) < 0;
		});
	}
	return true;
}


bool goods_manager_t::successfully_loaded()
{
	const char *missing = !load_passengers ? PASSENGERS_NAME : !load_mail ? MAIL_NAME : !load_none ? NONE_NAME : nullptr;
	if(missing) {
		dbg->fatal("successfully_loaded()", "%s-object %s not found.\n*** PLEASE INSTALL PROPER BASE FILE AND CHECK PATH ***", "good", missing);
	}

	// A completion that runs again (another pakset part read after the
	// first) must not put the special goods in twice.
	goods.remove(load_none);
	goods.remove(load_mail);
	goods.remove(load_passengers);
	// Each insertion pushes the earlier ones back, so this reverse order ends with passengers at
	// 0, mail at 1 and "None" at 2, matching the indices set in register_desc().
	goods.insert_at(0, load_none);
	goods.insert_at(0, load_mail);
	goods.insert_at(0, load_passengers);

	if(goods.get_count() > MAX_GOODS) {
		dbg->fatal("goods_manager_t::successfully_loaded()", "Too many different goods %i>255", (int)goods.get_count() - 1);
	}

	for(uint32 i = 3; i < goods.get_count(); i++) {
		goods[i]->goods_index = (uint8)i;
	}

	// Special freight gets an index of its own; the goods of a category
	// share the index of the category's first goods.
	uint8 next = 0;
	// Categories 0, 0, 0, 2, 0, 2, 5 in list order give the indices 0, 1, 2, 4, 3, 4, 5: this pass
	// hands out 0 to 3, the next one 4 and 5.
	for(goods_desc_t *g : goods) {
		if(g->catg == 0) {
			g->catg_index = next++;
		}
	}
	// No real index can equal this marker, as at most 254 goods get past the check above.
	const uint8 unset = 0xFF;
	uint8 index_of_catg[32];
	memset(index_of_catg, unset, sizeof(index_of_catg));
	for(goods_desc_t *g : goods) {
		const uint8 c = g->catg & 31;
		if(g->catg == 0) {
			continue;
		}
		if(index_of_catg[c] == unset) {
			index_of_catg[c] = next++;
		}
		g->catg_index = index_of_catg[c];
	}
	// One past the highest index in use, so 6 in the example above.
	max_catg_index = next;

	for(uint32 i = 0; i < 256; i++) {
		if(i < goods.get_count()) {
			goods_desc_t *g = goods[i];
			if(g->goods_index != i) {
				dbg->fatal("goods_manager_t::successfully_loaded()", "assertion \"goods[%u]->get_index() == %u\" failed", i, i);
			}
			if(g->color == goods_desc_t::NO_COLOR) {
				// Index 3 gives 28 and index 27 gives 220; at index 28 the remainder wraps to 1,
				// giving 21.
				g->color = i == 0 ? 212 : i == 1 ? 171 : (uint8)(20 + (8 * (i - 2)) % 207);
			}
			ware_t::index_to_desc[i] = g;
		}
		else {
			ware_t::index_to_desc[i] = nullptr;
		}
	}
	// The loop has just entered "None" here, so this has to come after it; goods[2] still holds
	// the placeholder.
	ware_t::index_to_desc[2] = nullptr;

	dbg->message("goods_manager_t::successfully_loaded()", "total goods %i, different kind of categories %i", (int)goods.get_count(), max_catg_index);
	return true;
}


const goods_desc_t *goods_manager_t::get_info(const char *name)
{
	const goods_desc_t *desc = desc_table.get(name);
	if(desc == nullptr && name) {
		desc = desc_table.get(translator::compatibility_name(name));
	}
	if(desc == nullptr) {
		dbg->warning("goods_manager_t::get_info()", "No desc for %s", name ? name : "(null)");
		// Still null if "None" has not been registered yet.
		desc = none;
	}
	return desc;
}


const goods_desc_t *goods_manager_t::get_info_catg(uint8 catg)
{
	if(catg > 0) {
		for(const goods_desc_t *g : goods) {
			if(g->catg == catg) {
				return g;
			}
		}
	}
	dbg->warning("goods_manager_t::get_info()", "No info for good catg %d available, set to passengers", catg);
	// Position 0 holds passengers only once successfully_loaded() has run.
	return goods.empty() ? nullptr : goods[0];
}


const goods_desc_t *goods_manager_t::get_info_catg_index(uint8 catg_index)
{
	for(const goods_desc_t *g : goods) {
		if(g->catg_index == catg_index) {
			return g;
		}
	}
	return goods.get_count() > 2 ? goods[2] : nullptr;
}


// Works from base_value, so repeated calls do not compound: 1500 turns a base of 333 into 499, and
// 2000 turns 40000 into the cap of 65535.
void goods_manager_t::set_multiplier(sint32 m)
{
	for(goods_desc_t *g : goods) {
		// A large multiplier must not wrap a high value around to a low one.
		const sint64 v = ((sint64)m * g->base_value) / 1000;
		g->value = (uint16)(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v);
	}
}


void goods_manager_t::reset()
{
	goods.clear();
	desc_table.reset();
	passengers = mail = none = nullptr;
	// With these cleared, the next successfully_loaded() notices a special goods the new pakset
	// lacks instead of reusing the old one.
	load_passengers = load_mail = load_none = nullptr;
	max_catg_index = 0;
	for(const goods_desc_t *&g : ware_t::index_to_desc) {
		g = nullptr;
	}
}
