#ifndef TESTS_SUPPORT_VEHICLE_KINDS_H
#define TESTS_SUPPORT_VEHICLE_KINDS_H

#include <vector>

#include "pakwriter/crossing_sign_vehicle_nodes.h"
#include "support/tempdir.h"
#include "vehicle/vehicle.h"

class vehicle_desc_t;

// Vehicle kinds read from a generated pak file, with the goods, skins,
// grounds and road the loader's completion requires, so that their goods
// references are resolved. The vehicle and goods registries are emptied
// again when the object ends.
class vehicle_kinds_t
{
public:
	explicit vehicle_kinds_t(const std::vector<pak_vehicle_t> &kinds);
	~vehicle_kinds_t();
	vehicle_kinds_t(const vehicle_kinds_t &) = delete;
	vehicle_kinds_t &operator=(const vehicle_kinds_t &) = delete;

	// The kind of that name; fails the test when there is none.
	const vehicle_desc_t *get(const char *name) const;

private:
	temp_dir_t dir;
};

// A kind with the given name and waytype that carries nothing.
pak_vehicle_t plain_vehicle_kind(const char *name, uint8 wt = road_wt);

// A vehicle of any kind that may enter every tile: for convoy tests that
// need vehicles, not driving.
class kind_vehicle_t : public vehicle_t
{
public:
	explicit kind_vehicle_t(const vehicle_desc_t *desc, player_t *owner = nullptr);

	typ get_typ() const override;
	waytype_t get_waytype() const override;
	bool can_enter_tile(const grund_t *, sint32 &, uint8) override { return true; }
	uint32 get_cost(const grund_t *, const weg_t *, sint32, ribi_t::ribi) const override { return 1; }
	bool is_target(const grund_t *, const grund_t *) const override { return false; }
};

// While it lives, convoy records read their road, rail, ship and aircraft
// vehicles as kind_vehicle_t.
class kind_vehicle_loaders_t
{
public:
	kind_vehicle_loaders_t();
	~kind_vehicle_loaders_t();
	kind_vehicle_loaders_t(const kind_vehicle_loaders_t &) = delete;
	kind_vehicle_loaders_t &operator=(const kind_vehicle_loaders_t &) = delete;
};

#endif
