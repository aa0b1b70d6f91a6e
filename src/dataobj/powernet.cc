// Power nets: the sums of their transformers and the ratios of use.

#include "powernet.h"

slist_tpl<powernet_t *> powernet_t::powernet_list;
std::mutex powernet_t::netlist_mutex;


uint64 clamp_power(uint64 power)
{
	return power < powernet_t::max_capacity ? power : powernet_t::max_capacity;
}


uint32 compute_norm_sd(uint64 a, uint64 b)
{
	if(a < b) {
		// a < b <= max_capacity, so the product fits 64 bits.
		return (uint32)((a << powernet_t::FRACTION_PRECISION) / b);
	}
	return 1u << powernet_t::FRACTION_PRECISION;
}


void powernet_t::new_world()
{
	while(!powernet_list.empty()) {
		// The destructor takes the net out of the list.
		delete powernet_list.front();
	}
}


void powernet_t::step_all(uint32 delta_t)
{
	if(delta_t == 0) {
		return;
	}
	for(powernet_t *net : powernet_list) {
		net->step(delta_t);
	}
}


powernet_t::powernet_t()
{
	std::lock_guard<std::mutex> lock(netlist_mutex);
	powernet_list.insert(this);
}


powernet_t::~powernet_t()
{
	std::lock_guard<std::mutex> lock(netlist_mutex);
	powernet_list.remove(this);
}


void powernet_t::step(uint32 delta_t)
{
	if(delta_t == 0) {
		return;
	}
	const uint64 s = get_supply();
	const uint64 d = get_demand();
	normal_demand = compute_norm_sd(d, s);
	normal_supply = compute_norm_sd(s, d);
}
