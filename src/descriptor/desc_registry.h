#ifndef DESCRIPTOR_DESC_REGISTRY_H
#define DESCRIPTOR_DESC_REGISTRY_H

// What the registries of named descriptors share: entering a descriptor
// under its name, and choosing among the descriptors of a waytype the one
// that serves a speed best.

#include "../keltypes.h"
#include "../utils/log.h"

// Enters the descriptor under its name; one of the same name entered before
// is reported as overlaid and replaced. The replaced one is not freed: other
// nodes of its file may still point at it. `kind` names the registry in
// the report. The table's answer to the insertion.
template<class TABLE, class T>
bool enter_named_desc(TABLE &table, T *desc, const char *kind)
{
	const char *name = desc->get_name();
	if(table.remove(name)) {
		dbg->doubled(kind, name);
	}
	return table.put(name, desc);
}


// Among the descriptors of the waytype available in the month (0: any),
// the one for a speed: the fastest while none reaches `min_speed`, then the
// cheapest to maintain among those that do. Ties keep the earlier one in
// the table's order. Null when none qualifies.
template<class T, class TABLE>
const T *choose_desc_for_speed(const TABLE &table, waytype_t wtyp, sint32 min_speed, uint16 time)
{
	const T *find = nullptr;
	for(const auto &entry : table) {
		const T *desc = entry.value;
		if(desc->get_waytype() != wtyp || !desc->is_available(time)) {
			continue;
		}
		if(find == nullptr
			|| (find->get_topspeed() < min_speed && find->get_topspeed() < desc->get_topspeed())
			|| (desc->get_topspeed() >= min_speed && desc->get_maintenance() < find->get_maintenance())) {
			find = desc;
		}
	}
	return find;
}

#endif
