#ifndef DATAOBJ_POWERNET_H
#define DATAOBJ_POWERNET_H

// Power nets: what a connected set of power lines supplies and draws, and
// the ratios factories scale by. Sums are clamped so the ratios cannot
// overflow.

#include <mutex>

#include "../keltypes.h"
#include "../tpl/slist_tpl.h"

// Power is counted in 1/4096 MW. Every sum is clamped to this before it is
// used, so that the ratios below cannot overflow.
uint64 clamp_power(uint64 power);

// The share a of b as a 16.16 fraction, at most 1.0 (65536); 1.0 when a is
// not below b, so an empty net counts as balanced.
uint32 compute_norm_sd(uint64 a, uint64 b);

// One connected set of power lines: the sum of what its source transformers
// feed in and of what its consumer transformers draw, and once per step the
// two ratios the factories scale their production by. The lines only point
// to their net; every net lives in powernet_list until the next world.
class powernet_t
{
public:
	static constexpr uint8 FRACTION_PRECISION = 16;
	static constexpr uint64 max_capacity = 16384000000ull;

	// All nets, newest first.
	static slist_tpl<powernet_t *> powernet_list;
	// Guards the list: nets are made while loaded lines join on the
	// loading threads.
	static std::mutex netlist_mutex;

	// Deletes every net (before a game is loaded or a new one starts).
	static void new_world();
	// Steps every net; nothing for a step of no time.
	static void step_all(uint32 delta_t);

	powernet_t();
	~powernet_t();

	powernet_t(const powernet_t &) = delete;
	powernet_t &operator=(const powernet_t &) = delete;

	uint64 get_supply() const { return clamp_power(power_supply); }
	uint64 get_demand() const { return clamp_power(power_demand); }
	void add_supply(sint64 delta) { power_supply = (uint64)((sint64)power_supply + delta); }
	void add_demand(sint64 delta) { power_demand = (uint64)((sint64)power_demand + delta); }

	// Share of the supply that is used, and of the demand that is met
	// (16.16, at most 1.0), as of the last step.
	uint32 get_normal_demand() const { return normal_demand; }
	uint32 get_normal_supply() const { return normal_supply; }

	void step(uint32 delta_t);

private:
	uint64 power_supply = 0;
	uint64 power_demand = 0;
	uint32 normal_demand = 1u << FRACTION_PRECISION;
	uint32 normal_supply = 1u << FRACTION_PRECISION;
};

#endif
