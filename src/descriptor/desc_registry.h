#ifndef DESCRIPTOR_DESC_REGISTRY_H
#define DESCRIPTOR_DESC_REGISTRY_H

// What the registries of named descriptors share: one table by name with
// the overlay rule, and choosing among the descriptors of a waytype the one
// that serves a speed best.

#include "../keltypes.h"
#include "../tpl/hashtable_tpl.h"
#include "../utils/log.h"
#include "../dataobj/loadsave.h"

// The descriptors of one kind by name. The table is walked in its own order
// (bucket by bucket, by name within a bucket), which depends only on the
// names, so every instance of a network game walks it alike.
//
// Ownership: the registry frees nothing. A descriptor belongs to the node
// tree of its pak file; one replaced by a later descriptor of the same name
// stays in memory, because other nodes of its file (a factory's building, a
// reference waiting to be resolved) may still point at it.
template<class T>
class desc_registry_t
{
public:
	typedef stringhashtable_tpl<T *> table_t;

	// `kind` names the registry in the list of overlaid descriptors.
	explicit desc_registry_t(const char *kind) : kind(kind) {}
	desc_registry_t(const desc_registry_t &) = delete;
	desc_registry_t &operator=(const desc_registry_t &) = delete;

	// Enters the descriptor under its own name, whose text lives as long as
	// the descriptor. One of the same name entered before is reported as
	// overlaid, leaves the table and is returned (not freed), so that the
	// caller can drop it from lists of its own; null when there was none.
	T *enter(T *desc)
	{
		const char *name = desc->get_name();
		T *old = table.get(name);
		if(table.remove(name)) {
			dbg->doubled(kind, name);
		}
		table.put(name, desc);
		return old;
	}

	// The descriptor of that name; null for an unknown or null name.
	T *get(const char *name) const { return name ? table.get(name) : nullptr; }

	uint32 get_count() const { return table.get_count(); }
	bool empty() const { return table.empty(); }
	const char *get_kind() const { return kind; }

	// Entries with `key` (the name) and `value` (the descriptor).
	typename table_t::const_iterator begin() const { return table.begin(); }
	typename table_t::const_iterator end() const { return table.end(); }

	// Forgets every descriptor (another pakset, program end, tests).
	void reset() { table.clear(); }

private:
	table_t table;
	const char *kind;
};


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


// The kind name in the record of a map object: writes the name of `desc`
// (empty without one) or reads the stored name into `buffer`, cut to fit.
// Returns the name the record holds.
template<class T>
const char *rdwr_desc_name(loadsave_t *file, const T *desc, char (&buffer)[128])
{
	if(file->is_saving()) {
		const char *name = desc ? desc->get_name() : "";
		file->rdwr_str(name);
		return name;
	}
	buffer[0] = 0;
	file->rdwr_str(buffer, sizeof(buffer));
	return buffer;
}

#endif
