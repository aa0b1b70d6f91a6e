// The registry of tree kinds and the lists per climate that trees are
// planted from.

#include "baum.h"

#include <cstring>

#include "../descriptor/tree_desc.h"
#include "../utils/kelrandom.h"
#include "../utils/log.h"

desc_registry_t<const tree_desc_t> baum_t::desc_table("baum_t");
vector_tpl<const tree_desc_t *> baum_t::tree_list;
weighted_vector_tpl<uint8> baum_t::tree_list_per_climate[MAX_CLIMATES];
image_id baum_t::tree_id_to_image[256][IMAGE_SEASONS * AGE_STAGES];
const uint8 baum_t::tree_age_index[12] = { 0, 1, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4 };


namespace {

// The column of a kind's grid that shows image season j (0 summer, 1
// autumn, 2 winter, 3 spring, 4 snow) for a kind with s seasons.
uint8 season_column(uint32 s, uint8 j)
{
	if(s < 2) {
		return 0;
	}
	if(s < 4) {
		return j == 4 ? 1 : 0;
	}
	if(s == 4) {
		return j == 4 ? 2 : j;
	}
	return j;
}

}


bool baum_t::register_desc(tree_desc_t *desc)
{
	desc_table.enter(desc);
	return true;
}


bool baum_t::successfully_loaded()
{
	if(desc_table.empty()) {
		dbg->message("baum_t", "No trees found - feature disabled");
	}

	// Built from scratch, so that loading again does not list kinds twice.
	tree_list.clear();
	tree_list.resize(desc_table.get_count() < MAX_TREE_KINDS ? desc_table.get_count() + 1 : MAX_TREE_KINDS + 1);
	for(const auto &entry : desc_table) {
		if(tree_list.get_count() == MAX_TREE_KINDS) {
			dbg->error("baum_t::successfully_loaded()", "Maximum tree count exceeded! (max 255 instead of %i)",
				(int)desc_table.get_count());
			break;
		}
		tree_list.insert_ordered(entry.value, [](const tree_desc_t *a, const tree_desc_t *b) {
			return strcmp(a->get_name(), b->get_name()) < 0;
		});
	}
	const uint32 kinds = tree_list.get_count();
	tree_list.append(nullptr);

	for(weighted_vector_tpl<uint8> &list : tree_list_per_climate) {
		list = weighted_vector_tpl<uint8>();
	}
	for(uint32 i = 0; i < kinds; i++) {
		const tree_desc_t *desc = tree_list[i];
		for(uint8 c = 0; c < MAX_CLIMATES; c++) {
			if(desc->is_allowed_climate((climate)c)) {
				tree_list_per_climate[c].append((uint8)i, desc->get_chance());
			}
		}
	}

	for(auto &row : tree_id_to_image) {
		for(image_id &id : row) {
			id = NO_IMAGE;
		}
	}
	for(uint32 i = 0; i < kinds; i++) {
		const tree_desc_t *desc = tree_list[i];
		uint32 seasons = desc->get_seasons();
		if(seasons == 0) {
			const imagelist2d_desc_t *grid = desc->get_images();
			seasons = grid ? grid->get_count() / AGE_STAGES : 0;
		}
		for(uint8 j = 0; j < IMAGE_SEASONS; j++) {
			const uint8 column = season_column(seasons, j);
			for(uint8 a = 0; a < AGE_STAGES; a++) {
				tree_id_to_image[i][j * AGE_STAGES + a] = desc->get_image_id(column, a);
			}
		}
	}
	return true;
}


uint16 baum_t::random_tree_for_climate_intern(climate cl)
{
	if(cl >= MAX_CLIMATES || tree_list_per_climate[cl].empty()) {
		return 0xFFFF;
	}
	return pick_any_weighted(tree_list_per_climate[cl]);
}


uint32 baum_t::get_count(climate cl)
{
	return cl < MAX_CLIMATES ? tree_list_per_climate[cl].get_count() : 0;
}


const tree_desc_t *baum_t::find_tree(const char *name)
{
	if(tree_list.empty()) {
		return nullptr;
	}
	return desc_table.get(name);
}


void baum_t::reset()
{
	desc_table.reset();
	tree_list.clear();
	for(weighted_vector_tpl<uint8> &list : tree_list_per_climate) {
		list.clear();
	}
}
