// The furnished world of the whole-game savegame fuzzer and its seeds.

#include "gameseeds/furnished_world.h"

#include <vector>

#include "bauer/brueckenbauer.h"
#include "bauer/fabrikbauer.h"
#include "bauer/hausbauer.h"
#include "bauer/tunnelbauer.h"
#include "bauer/vehikelbauer.h"
#include "bauer/wegbauer.h"
#include "boden/boden.h"
#include "boden/grund.h"
#include "boden/wasser.h"
#include "boden/wege/schiene.h"
#include "boden/wege/strasse.h"
#include "boden/wege/weg.h"
#include "dataobj/environment.h"
#include "dataobj/schedule.h"
#include "demopak/demopak.h"
#include "descriptor/ground_desc.h"
#include "descriptor/reader/obj_reader.h"
#include "descriptor/roadsign_desc.h"
#include "descriptor/vehicle_desc.h"
#include "descriptor/way_desc.h"
#include "kelcity.h"
#include "kelconvoi.h"
#include "keldepot.h"
#include "kelfab.h"
#include "kelhalt.h"
#include "kelline.h"
#include "kellinemgmt.h"
#include "kelmesg.h"
#include "kelworld.h"
#include "obj/label.h"
#include "obj/leitung2.h"
#include "obj/roadsign.h"
#include "obj/signal.h"
#include "pakwriter/building_nodes.h"
#include "pakwriter/crossing_sign_vehicle_nodes.h"
#include "pakwriter/goods_ground_nodes.h"
#include "pakwriter/pak_writer.h"
#include "pakwriter/way_nodes.h"
#include "player/kelplay.h"
#include "vehicle/rail_vehicle.h"
#include "vehicle/vehicle.h"

namespace {

const sint16 SIZE_X = 32;
const sint16 SIZE_Y = 16;
const sint16 ROAD_ROW = 2;
const sint16 RAIL_ROW = 5;
// Column 27 is the slope up, 28 to 30 are the top and 31, the last column, is the slope down. The
// tunnel starts at this column too, so the ridge and the tunnel move together.
const sint16 HILL_WEST = 27;

// A passenger vehicle of the waytype for the paks the demo pakset lacks.
pak_vehicle_t passenger_vehicle(const char *name, waytype_t wt, uint16 capacity, uint16 kmh, uint32 power, uint32 kg)
{
	pak_vehicle_t v;
	v.name = name;
	v.waytype = (uint8)wt;
	v.freight = "Passagiere";
	v.capacity = capacity;
	v.topspeed = kmh;
	v.power = power;
	v.weight = kg;
	return v;
}

} // namespace


// The demo pakset goes to disk first, then one more pak beside it with the extra objects, and only
// then is the folder read, so a single load registers them all. The folder is passed without a
// closing slash, which is added where it is needed.
bool load_seed_paks(const std::string &folder, std::string &error)
{
	if(!write_demo_pakset(folder, error)) {
		return false;
	}
	// The demo pakset has no power line and no ship.
	pak_way_t power;
	// The names are the keys to these objects: "Power" is looked up at the end of this function,
	// the others in make_furnished_world, so a new name here has to be carried over there.
	power.name = "Power";
	power.fields.waytype = (uint8)powerline_wt;
	power.fields.topspeed = 1;
	const pak_vehicle_t boat = passenger_vehicle("Ferry", water_wt, 20, 30, 200, 30000);
	// Nor an aircraft, a taxiway and a hangar to keep it in.
	pak_way_t taxiway;
	taxiway.name = "Taxiway";
	taxiway.fields.waytype = (uint8)air_wt;
	taxiway.fields.topspeed = 40;
	const pak_vehicle_t plane = passenger_vehicle("Plane", air_wt, 30, 400, 2000, 20000);
	pak_building_t hangar;
	hangar.name = "Hangar";
	hangar.type = 33;
	hangar.extra_data = (uint32)air_wt;
	hangar.layouts = 4;
	pak_node_t root = pak_root_node();
	root.add_child(pak_way_node(power));
	root.add_child(pak_vehicle_node(boat));
	root.add_child(pak_way_node(taxiway));
	root.add_child(pak_vehicle_node(plane));
	root.add_child(pak_uniform_building_node(hangar, pak_square_image(8, 0x2108)));
	std::string why;
	if(!pak_writer_t::write_file(folder + "/power.pak", root, pak_writer_t::NEWEST_VERSION, &why)) {
		error = "cannot write the power line, the ferry and the aircraft: " + why;
		return false;
	}
	if(!obj_reader_t::load((folder + "/").c_str(), "Loading paks ...") || !obj_reader_t::finish_loading()) {
		error = "cannot read the paks in " + folder;
		return false;
	}
	// The name savegames give the pakset in their header.
	env_t::objfilename = "pak.demo/";
	hausbauer_t::new_world();
	way_builder_t::leitung_desc = way_builder_t::get_desc("Power");
	rail_vehicle_t::register_record_loaders();
	return true;
}


karte_t *make_furnished_world(std::string &error)
{
	env_t::default_settings.set_size(SIZE_X, SIZE_Y);
	env_t::default_settings.set_city_count(0);
	env_t::default_settings.set_factory_count(0);
	karte_t *welt = new karte_t();
	welt->get_settings().set_size(SIZE_X, SIZE_Y);
	welt->get_settings().set_city_count(0);
	welt->get_settings().set_factory_count(0);
	welt->init_tiles();
	ground_desc_t::init_ground_textures(welt);
	const sint8 groundwater = (sint8)welt->get_settings().get_groundwater();
	// Flat land with a ridge one level high along the east border: a slope
	// up at HILL_WEST, the top, a slope down in the last column.
	for(sint16 y = 0; y <= SIZE_Y; y++) {
		// Heights belong to tile corners, so there is one more of them than tiles each way, hence
		// <=. Corner columns 28 to 31 are at 1, the others, 32 included, at 0: tile 27 rises from
		// 0 to 1 and tile 31 falls back.
		for(sint16 x = 0; x <= SIZE_X; x++) {
			welt->set_grid_hgt(koord(x, y), x > HILL_WEST && x < SIZE_X ? 1 : 0);
		}
	}
	for(sint16 y = 0; y < SIZE_Y; y++) {
		for(sint16 x = 0; x < SIZE_X; x++) {
			const koord k(x, y);
			welt->set_water_hgt(k, groundwater);
			welt->set_climate(k, temperate_climate);
			// The ground must agree with the corner heights set above: a slope lies at the height
			// of its lower side, so both slope columns are at 0 and just the flat top is at 1.
			boden_t *gr = x == HILL_WEST ? new boden_t(koord3d(k, 0), slope_t::east)
				: x == SIZE_X - 1 ? new boden_t(koord3d(k, 0), slope_t::west)
				: x > HILL_WEST ? new boden_t(koord3d(k, 1))
				: new boden_t(koord3d(k, 0));
			welt->access(k)->kartenboden_setzen(gr);
		}
	}
	// A lake.
	for(const koord k : { koord(14, 0), koord(15, 0), koord(15, 1) }) {
		// The four corners of each lake tile go to -1, one below the water level of 0. Lake tiles
		// next to each other share corners, so some are set twice to the same value.
		for(const koord c : { koord(0, 0), koord(1, 0), koord(0, 1), koord(1, 1) }) {
			welt->set_grid_hgt(k + c, -1);
		}
		welt->set_water_hgt(k, 0);
		welt->set_climate(k, water_climate);
		// This takes the place of the land laid by the loop above. Its height 0 is that of the
		// water surface, not of the bed.
		welt->access(k)->kartenboden_setzen(new wasser_t(koord3d(k, 0)));
	}
	// The world built so far is returned even on failure, so a caller has to look at error, as
	// server_session_t::prepare does, and not at the pointer. Nothing here clears error, so it has
	// to come in empty.
	auto fail = [&](const char *why) {
		error = why;
		return welt;
	};

	player_t *company = welt->get_player(0);
	// Null means success here. Player 5 owns the crossing road and a label below and gets a
	// booking, so the building cannot go on without it.
	if(welt->init_new_player(5, 1) != nullptr) {
		return fail("no second company");
	}
	auto ground = [&](sint16 x, sint16 y) { return welt->access(koord(x, y))->get_kartenboden(); };

	// A road along one row and a road across it that the railway crosses.
	const way_desc_t *road = way_builder_t::get_desc("country_road");
	const way_desc_t *track = way_builder_t::get_desc("track");
	if(!road || !track) {
		return fail("no road or track");
	}
	// dirs are the directions the tile connects to. Neighbours have to name each other, so an end
	// tile has one direction and a tile between has two: x = 1 gets east, x = 14 west, the rest
	// eastwest.
	auto lay_road = [&](sint16 x, sint16 y, ribi_t::ribi dirs, player_t *owner) {
		strasse_t *s = new strasse_t();
		s->set_desc(road);
		ground(x, y)->neuen_weg_bauen(s, dirs, owner);
	};
	for(sint16 x = 1; x <= 14; x++) {
		lay_road(x, ROAD_ROW, x == 1 ? ribi_t::east : x == 14 ? ribi_t::west : ribi_t::eastwest, company);
	}
	for(sint16 y = 3; y <= 6; y++) {
		lay_road(8, y, y == 6 ? ribi_t::north : ribi_t::northsouth, welt->get_player(5));
	}
	static_cast<strasse_t *>(ground(8, 4)->get_weg(road_wt))->set_overtaking_mode(oneway_mode);
	// At x = 8 the tile already holds the second company's road, so the track becomes the second
	// way on (8, 5) and the ways of two owners cross there.
	for(sint16 x = 2; x <= 13; x++) {
		schiene_t *s = new schiene_t();
		s->set_desc(track);
		ground(x, RAIL_ROW)->neuen_weg_bauen(s, x == 2 ? ribi_t::east : x == 13 ? ribi_t::west : ribi_t::eastwest, company);
	}
	// When the paks hold no fitting signal the world is built without one; this is no failure.
	if(const roadsign_desc_t *sig = roadsign_t::roadsign_search(roadsign_desc_t::SIGN_SIGNAL, track_wt, 0)) {
		grund_t *gr = ground(5, RAIL_ROW);
		signal_t *s = new signal_t(company, gr->get_pos(), ribi_t::east, sig, false);
		if(gr->obj_add(s)) {
			s->finish_rd();
		}
		else {
			s->set_flag(obj_t::not_on_map);
			delete s;
		}
	}

	// A power line beside the railway, and labels.
	for(sint16 x = 3; x <= 6; x++) {
		grund_t *gr = ground(x, 7);
		leitung_t *l = new leitung_t(gr->get_pos(), company);
		gr->obj_add(l);
		l->finish_rd();
	}
	ground(1, 6)->obj_add(new label_t(ground(1, 6)->get_pos(), company, "Harbour"));
	ground(11, 7)->obj_add(new label_t(ground(11, 7)->get_pos(), welt->get_player(5), nullptr));

	// Two named stops on the road.
	auto bus_stop = [&](sint16 x, const char *name) {
		halthandle_t h = haltestelle_t::create(koord(x, ROAD_ROW), company);
		hausbauer_t::build_station_extension_depot(company, ground(x, ROAD_ROW)->get_pos(), 0, hausbauer_t::get_desc("BusStop"), &h);
		h->set_name(name);
		return h;
	};
	const halthandle_t west = bus_stop(4, "West End");
	// The two escaped bytes are one letter, A with diaeresis, in UTF-8. The escape ends at the r,
	// which is no hex digit; a letter from a to f there would be read as part of it.
	const halthandle_t east = bus_stop(12, "East \xc3\x84rea");
	if(!west->existiert_in_welt() || !east->existiert_in_welt()) {
		return fail("no stops");
	}

	// A bus on a line between them, started at the end of the road.
	schedule_t *plan = new truck_schedule_t();
	plan->append(ground(4, ROAD_ROW));
	plan->append(ground(12, ROAD_ROW));
	plan->finish_editing();
	linehandle_t line = company->get_line_list().create_line(kelline_t::truckline, company, plan);
	delete plan;
	const vehicle_desc_t *bus = vehicle_builder_t::get_info("Bus");
	if(!line.is_bound() || !bus) {
		return fail("no line or bus");
	}
	convoi_t *cnv = new convoi_t(company);
	vehicle_t *v = vehicle_builder_t::build(ground(1, ROAD_ROW)->get_pos(), company, cnv, bus);
	// The vehicle has the position of the road's west end but has not been entered on that tile,
	// which the flag records. The convoy gets its vehicle and line first and is started last.
	v->set_flag(obj_t::not_on_map);
	cnv->add_vehikel(v);
	cnv->set_line(line);
	cnv->set_name("Shuttle", false);
	cnv->start();

	// A train of an engine and a coach along the railway, and a ferry
	// across the lake, each shuttling between the ends of its way.
	auto shuttle = [&](const std::vector<const char *> &kinds, koord from, koord to, schedule_t *route, const char *name) {
		// Takes over route: it is deleted on both failing paths and left to the convoy on success.
		// A failure also destroys the convoy made here.
		convoi_t *c = new convoi_t(company);
		for(const char *kind : kinds) {
			const vehicle_desc_t *d = vehicle_builder_t::get_info(kind);
			vehicle_t *veh = d ? vehicle_builder_t::build(ground(from.x, from.y)->get_pos(), company, c, d) : nullptr;
			if(veh == nullptr) {
				delete route;
				c->destroy();
				return false;
			}
			veh->set_flag(obj_t::not_on_map);
			c->add_vehikel(veh);
		}
		const bool planned = route->append(ground(from.x, from.y)) && route->append(ground(to.x, to.y));
		route->finish_editing();
		if(!planned || !c->set_schedule(route)) {
			// A refused schedule stays with the caller.
			delete route;
			c->destroy();
			return false;
		}
		c->set_name(name, false);
		c->start();
		return true;
	};
	if(!shuttle({ "Steam locomotive", "Coach" }, koord(2, RAIL_ROW), koord(13, RAIL_ROW), new train_schedule_t(), "Local train")) {
		return fail("no train");
	}
	// The two stops meet only at a corner, and (14, 1) is land, so the ferry goes by way of (15,
	// 0).
	if(!shuttle({ "Ferry" }, koord(14, 0), koord(15, 1), new ship_schedule_t(), "Lake ferry")) {
		return fail("no ferry");
	}

	// Depots at the ends of short ways, with vehicles kept in them: a bus
	// alone and one as a convoy, a train, an aircraft in its hangar.
	auto depot_at = [&](sint16 x, sint16 y, const char *building, const way_desc_t *way) -> depot_t * {
		// Three tiles run east from x and the depot stands on the first: for x = 2, y = 9 the way
		// covers (2, 9) to (4, 9) and the depot is built on (2, 9). weg_t::alloc makes the way by
		// its waytype, which lets one function serve road, rail and taxiway.
		for(sint16 i = 0; i < 3; i++) {
			weg_t *w = weg_t::alloc(way->get_waytype());
			w->set_desc(way);
			ground((sint16)(x + i), y)->neuen_weg_bauen(w, i == 0 ? ribi_t::east : i == 2 ? ribi_t::west : ribi_t::eastwest, company);
		}
		const building_desc_t *desc = hausbauer_t::get_desc(building);
		if(!desc || !hausbauer_t::build_station_extension_depot(company, ground(x, y)->get_pos(), 1, desc, nullptr)) {
			return nullptr;
		}
		return ground(x, y)->get_depot();
	};
	auto keep = [&](depot_t *depot, const std::vector<const char *> &convoy, const char *alone) {
		// The convoy's vehicles are bought one by one and appended in the given order; an empty
		// list makes no convoy. The lone vehicle is bought afterwards and is not put into a convoy
		// here.
		if(!convoy.empty()) {
			convoihandle_t c = depot->add_convoi(false);
			for(const char *kind : convoy) {
				const vehicle_desc_t *d = vehicle_builder_t::get_info(kind);
				vehicle_t *veh = d ? depot->buy_vehicle(d) : nullptr;
				if(!veh) {
					return false;
				}
				depot->append_vehicle(c, veh, false, false);
			}
		}
		const vehicle_desc_t *d = alone ? vehicle_builder_t::get_info(alone) : nullptr;
		return alone == nullptr || (d && depot->buy_vehicle(d));
	};
	const way_desc_t *taxiway = way_builder_t::get_desc("Taxiway");
	depot_t *garage = depot_at(2, 9, "RoadDepot", road);
	depot_t *shed = depot_at(2, 11, "RailDepot", track);
	// road and track were tested above; the taxiway is tested here because depot_at reads its
	// waytype at once.
	depot_t *hangar = taxiway ? depot_at(2, 13, "Hangar", taxiway) : nullptr;
	if(!garage || !shed || !hangar) {
		return fail("no depots");
	}
	if(!keep(garage, { "Bus" }, "Bus") || !keep(shed, { "Steam locomotive", "Coach" }, nullptr) || !keep(hangar, {}, "Plane")) {
		return fail("no vehicles in the depots");
	}

	// A road bridge over a track.
	for(sint16 y = 4; y <= 8; y++) {
		schiene_t *s = new schiene_t();
		s->set_desc(track);
		ground(20, y)->neuen_weg_bauen(s, y == 4 ? ribi_t::south : y == 8 ? ribi_t::north : ribi_t::northsouth, company);
	}
	// Two road stubs, x 17 to 18 and 22 to 23, leave 19 to 21 free, with the track at x = 20
	// between them. The bridge is started from the inner end of the western one.
	lay_road(17, 6, ribi_t::east, company);
	lay_road(18, 6, ribi_t::west, company);
	lay_road(22, 6, ribi_t::east, company);
	lay_road(23, 6, ribi_t::west, company);
	// The builder returns null on success and the reason otherwise; the tunnel builder below does
	// too.
	if(const char *why = bridge_builder_t::build(company, ground(18, 6)->get_pos(), bridge_builder_t::get_desc("Road bridge"))) {
		error = std::string("no bridge: ") + why;
		return welt;
	}

	// A road tunnel through the ridge.
	if(const char *why = tunnel_builder_t::build(company, koord(HILL_WEST, 12), tunnel_builder_t::get_desc("Road tunnel"), true)) {
		error = std::string("no tunnel: ") + why;
		return welt;
	}

	// Two factories, the forest supplying the sawmill, and a town.
	factory_builder_t::new_world();
	fabrik_t *forest = factory_builder_t::build_factory(nullptr, factory_builder_t::get_desc("Timber forest"), -1, 0,
		ground(24, 1)->get_pos(), welt->get_public_player());
	fabrik_t *mill = factory_builder_t::build_factory(nullptr, factory_builder_t::get_desc("Sawmill"), -1, 0,
		ground(21, 1)->get_pos(), welt->get_public_player());
	if(!forest || !mill) {
		return fail("no factories");
	}
	// The link is entered on both sides: the forest gets the mill as a destination, the mill gets
	// the forest as a supplier.
	forest->add_lieferziel(mill->get_pos().get_2d());
	mill->add_supplier(forest->get_pos().get_2d());
	stadt_t *town = new stadt_t(welt->get_public_player(), koord(25, 11), 120);
	// A town without a town hall counts as not founded and is deleted before it is added to the
	// world.
	if(!town->get_has_townhall()) {
		delete town;
		return fail("no town");
	}
	welt->add_city(town);
	town->finish_rd();
	town->verbinde_fabriken();

	// Money booked, and news.
	player_t::book_construction_costs(company, -12345, koord(1, 1));
	player_t::book_construction_costs(welt->get_player(5), -777, koord(8, 3));
	welt->get_message()->add_message("A saved message", koord(3, 3), message_t::news_general, 0x800005);
	welt->get_message()->add_message("Second <news>", koord(8, 5), message_t::news_problems, 0x800005);
	return welt;
}
