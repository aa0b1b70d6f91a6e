#ifndef BAUER_FABRIKBAUER_H
#define BAUER_FABRIKBAUER_H

// The factory registry, the site search for factories and the building of
// supply chains. Walks over the registry follow its table order, so every
// machine makes the same choices.

#include "../descriptor/factory_desc.h"
#include "../keltypes.h"
#include "../dataobj/koord.h"
#include "../dataobj/koord3d.h"
#include "../descriptor/desc_registry.h"
#include "../finder/placefinder.h"
#include "../tpl/array_tpl.h"
#include "../tpl/weighted_vector_tpl.h"

class building_desc_t;
class fabrik_t;
class goods_desc_t;
class karte_t;
class player_t;


// The site search for a factory of a placement other than land: the area
// must be free, clear of the factories' spacing margins and, by placement,
// touch a river, the shore or a city road, or hold enough trees.
class factory_site_searcher_t : public building_placefinder_t
{
public:
	factory_site_searcher_t(karte_t *world, factory_desc_t::site_t site) : building_placefinder_t(world), site(site) {}

	bool is_area_ok(koord pos, sint16 w, sint16 h, climate_bits cl) const override;

private:
	factory_desc_t::site_t site;
};

// The registry of the pakset's factories, and the choice of factories for
// new supply chains. All members are static.
//
// `timeline` is the current month when the timeline is in use, else 0 (no
// date limit).
class factory_builder_t
{
public:
	factory_builder_t() = delete;

	// Every factory by name. Walks over it visit the buckets in order, so
	// they are the same on every instance.
	static desc_registry_t<factory_desc_t> desc_table;

	// Enters a factory read from the paks, replacing one of the same name;
	// old per-tile productivities are multiplied out first. A factory whose
	// productivity or a slot factor is 0, which production divides by, is
	// refused with a warning: false, and the caller keeps the descriptor.
	static bool register_desc(factory_desc_t *desc);

	// The factory of that name, or null.
	static const factory_desc_t *get_desc(const char *name);

	// Completes every factory after loading: its field classes' weights, the
	// check that it does not consume what it makes, and its checksum. True.
	static bool successfully_loaded();

	// A random end consumer (a factory without products) whose building
	// allows one of the climates and which is, or is not, a power plant.
	static const factory_desc_t *get_random_consumer(bool electric_only, climate_bits cl, uint16 timeline);

	// Fills the list with the factories that make this goods, weighted by
	// chance and ordered by name.
	static void find_producer(weighted_vector_tpl<const factory_desc_t *> &producer, const goods_desc_t *goods, uint16 timeline);

	// The number of product slots of this goods over all factories that may
	// be built.
	static int count_producers(const goods_desc_t *goods, uint16 timeline);

	// Whether the factory and the whole tree of its possible suppliers can
	// be built turned.
	static bool can_factory_tree_rotate(const factory_desc_t *desc);

	// Forgets every factory (tests; the descriptors are not freed).
	static void reset();

	// --- placement ---

	// The spacing map of the current world is made anew.
	static void new_world();
	// Sizes the spacing map for the world, marks every factory in it and
	// sets the search radius for new suppliers.
	static void init_fab_map(karte_t *world);
	// Marks the footprint of a factory and its spacing margin.
	static void add_factory_to_fab_map(karte_t *world, const fabrik_t *fab);
	// Whether a factory or its margin covers the tile; tiles off the map
	// count as covered.
	static bool is_spacing_marked(koord k);

	// Whether a footprint of that placement fits at pos.
	static bool check_construction_site(koord pos, koord size, factory_desc_t::site_t site, bool is_factory, climate_bits cl);
	// A random site within radius of pos that passes
	// check_construction_site, as the ground position of its north-west
	// corner; koord3d::invalid when none was found.
	static koord3d find_random_construction_site(koord pos, sint32 radius, koord size, factory_desc_t::site_t site,
		const building_desc_t *desc, bool ignore_climates, uint32 max_iterations);

	// Builds one factory at pos; with a parent it supplies the parent.
	static fabrik_t *build_factory(koord3d *parent, const factory_desc_t *info, sint32 initial_prod_base, sint32 rotation,
		koord3d pos, player_t *owner);
	// Builds a factory and the chains of suppliers of its first
	// number_of_chains inputs; the number of factories built.
	static sint32 build_link(koord3d *parent, const factory_desc_t *info, sint32 initial_prod_base, sint32 rotation,
		koord3d *pos, player_t *owner, sint32 number_of_chains, bool ignore_climates);
	// Finds or builds the suppliers of one input of a factory; the number
	// of factories built.
	static sint32 build_chain_link(const fabrik_t *our_fab, const factory_desc_t *info, sint32 supplier_nr, player_t *owner);
	// Completes the chain of an unsupplied consumer, else builds a new
	// chain from a new consumer; the number of factories built.
	static sint32 increase_industry_density(bool tell_me);
	// Places up to count tourist attractions at random.
	static void distribute_attractions(sint32 count);

	// The radius in which suppliers of a new factory are searched.
	static sint32 get_supplier_distance() { return distance; }

private:
	static array_tpl<uint8> fab_map;
	static sint32 fab_map_w;
	static sint32 distance;
};

#endif
