#ifndef BAUER_GOODS_MANAGER_H
#define BAUER_GOODS_MANAGER_H

// The goods registry, which gives every goods its index. Passengers, mail
// and "None" always take indices 0 to 2 once loading is complete.

#include "../descriptor/goods_desc.h"
#include "../keltypes.h"
#include "../descriptor/desc_registry.h"
#include "../tpl/vector_tpl.h"

// The goods registry. Its list gives every goods its index: 0 passengers,
// 1 mail, 2 the placeholder "None", then the pakset's other goods sorted by
// name. While paks are read the list holds only the ordinary goods; the
// three special ones wait in their slots until successfully_loaded() puts
// them in front.
class goods_manager_t
{
public:
	goods_manager_t() = delete;

	// The names the special goods are found by.
	static const char *const PASSENGERS_NAME;
	static const char *const MAIL_NAME;
	static const char *const NONE_NAME;

	// Goods indices are bytes, and index 255 stays free.
	static const uint32 MAX_GOODS = 254;

	static vector_tpl<goods_desc_t *> goods;
	static desc_registry_t<goods_desc_t> desc_table;

	static const goods_desc_t *passengers;
	static const goods_desc_t *mail;
	static const goods_desc_t *none;

	static goods_desc_t *load_passengers;
	static goods_desc_t *load_mail;
	static goods_desc_t *load_none;

	static uint8 max_catg_index;

	// Enters a goods read from a pak; a later goods of the same name replaces
	// the earlier one (reported as overlaid) in the table and the list.
	// Always taken: true.
	static bool register_desc(goods_desc_t *desc);

	// Completes the list after all paks: the special goods in front, the
	// indices, category indices and default colours, and the packets' goods
	// table. Missing special goods and too many goods are fatal errors.
	static bool successfully_loaded();

	// By name, then by the name's compatibility replacement; "None" with a
	// warning when neither is known.
	static const goods_desc_t *get_info(const char *name);

	static const goods_desc_t *get_info(uint16 idx) { return goods[idx]; }
	static uint32 get_count() { return goods.get_count(); }
	static uint8 get_max_catg_index() { return max_catg_index; }

	// The first goods of this category (1 to 31); passengers with a warning
	// for category 0 and for a category no goods has.
	static const goods_desc_t *get_info_catg(uint8 catg);

	// The first goods of this category index; "None" when no goods has it.
	static const goods_desc_t *get_info_catg_index(uint8 catg_index);

	// Every goods' value becomes m / 1000 of its base value, kept within
	// 0 to 65535.
	static void set_multiplier(sint32 m);

	// Forgets every goods, so that a pakset can be read anew. The
	// descriptors themselves are not freed: others may still point to them.
	static void reset();
};

#endif
