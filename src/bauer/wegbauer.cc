#include "wegbauer.h"

#include "../descriptor/way_desc.h"
#include "../tpl/hashtable_tpl.h"
#include "../utils/log.h"

namespace {

// Keyed by the descriptors' own names, which live as long as they do.
stringhashtable_tpl<const way_desc_t *> &desc_table()
{
	static stringhashtable_tpl<const way_desc_t *> table;
	return table;
}

}

bool way_builder_t::register_desc(const way_desc_t *desc)
{
	const char *name = desc->get_name();
	if(desc_table().remove(name)) {
		dbg->doubled("way", name);
	}
	desc_table().put(name, desc);
	return true;
}

const way_desc_t *way_builder_t::get_desc(const char *name, uint16 time)
{
	const way_desc_t *desc = desc_table().get(name);
	if(desc && time != 0 && !desc->is_available(time)) {
		return nullptr;
	}
	return desc;
}
