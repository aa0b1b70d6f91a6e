#ifndef OBJ_BAUM_H
#define OBJ_BAUM_H

#include "../keltypes.h"
#include "../descriptor/desc_registry.h"
#include "../tpl/vector_tpl.h"
#include "../tpl/weighted_vector_tpl.h"

class tree_desc_t;

// A tree on a tile, and the registry of tree kinds with the lists that the
// planting routines draw from. Main thread only.
class baum_t
{
public:
	// At most this many kinds get an index; the index is 8 bits and one
	// value stands for an unknown kind.
	static const uint32 MAX_TREE_KINDS = 255;
	// Image seasons: summer, autumn, winter, spring, snow.
	static const uint8 IMAGE_SEASONS = 5;
	static const uint8 AGE_STAGES = 5;

	// Every loaded kind by name.
	static desc_registry_t<const tree_desc_t> desc_table;
	// The kinds with an index, sorted by name, followed by one null entry
	// for an unknown kind. More than one entry: trees exist.
	static vector_tpl<const tree_desc_t *> tree_list;
	// Per climate the indices of the kinds growing there, weighted by their
	// chance.
	static weighted_vector_tpl<uint8> tree_list_per_climate[MAX_CLIMATES];
	// Per kind index the image of each image season and age stage, at
	// column season * 5 + stage; NO_IMAGE where a kind has none.
	static image_id tree_id_to_image[256][IMAGE_SEASONS * AGE_STAGES];
	// Age in months / 64 (at most 11) to age stage.
	static const uint8 tree_age_index[12];

	// Stores a kind under its name; a kind of the same name registered
	// before is replaced and reported as overlaid. Always true.
	static bool register_desc(tree_desc_t *desc);

	// Builds the kind list, the climate lists and the image table from the
	// registry. Always true: without kinds nothing is planted.
	static bool successfully_loaded();

	// A kind index drawn by chance from the climate's list; 0xFFFF when the
	// climate has no kinds.
	static uint16 random_tree_for_climate_intern(climate cl);

	// The number of kinds growing in a climate.
	static uint32 get_count(climate cl);

	// The kind of that name; null when there is none or no list yet.
	static const tree_desc_t *find_tree(const char *name);

	// Forgets every kind and empties the lists.
	static void reset();
};

#endif
