#include "support/map_objects.h"

#include <algorithm>

deletion_log_t *deletion_log_t::current = nullptr;


deletion_log_t::deletion_log_t()
{
	current = this;
	obj_t::close_windows = &deletion_log_t::note;
}


deletion_log_t::~deletion_log_t()
{
	obj_t::close_windows = nullptr;
	current = nullptr;
}


void deletion_log_t::note(obj_t *o)
{
	if(current) {
		current->addresses.push_back(o);
	}
}


bool deletion_log_t::deleted(const obj_t *o) const
{
	return std::find(addresses.begin(), addresses.end(), (const void *)o) != addresses.end();
}
