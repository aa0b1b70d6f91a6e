#ifndef FREIGHT_LIST_SORTER_H
#define FREIGHT_LIST_SORTER_H

// The sorted text of a goods list for the stop and convoy windows. Only
// the display order changes; the packets themselves are never touched.

#include "keltypes.h"
#include "tpl/slist_tpl.h"
#include "tpl/vector_tpl.h"

class cbuffer_t;
class ware_t;

// The text of a list of goods packets, grouped by goods with a heading per
// group, in the order the user chose. It changes nothing in the world.
class freight_list_sorter_t
{
public:
	enum sort_mode_t { by_name = 0, by_via = 1, by_via_sum = 2, by_amount = 3 };

	// Appends the text for warray. full_list, when given, holds one packet
	// per goods with the capacity as its amount.
	static void sort_freight(const vector_tpl<ware_t> &warray, cbuffer_t &buf, sort_mode_t sort_mode,
		const slist_tpl<ware_t> *full_list, const char *what_doing);

private:
	static sort_mode_t sortby;

	// Whether w1 goes before w2 in the current mode.
	static bool compare_ware(const ware_t &w1, const ware_t &w2);
	static void add_ware_heading(cbuffer_t &buf, uint32 sum, uint32 max, const ware_t *ware, const char *what_doing);
};

#endif
