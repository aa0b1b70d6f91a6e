// Reading BUIL and TILE nodes into building types and their tiles, with the
// conversion of old building types.

#include "building_reader.h"

#include <cstring>

#include "../../bauer/hausbauer.h"
#include "../../utils/log.h"
#include "../building_desc.h"
#include "node_payload.h"

// Reads building and tile nodes, brings buildings from old payload versions up to the current
// meaning of their fields, and enters them in the building registry. The work on a building is
// split: read_node corrects what the payload alone can settle, and convert_old_types, run from
// register_obj, does what needs the name, which is a child node and not part of the payload. The
// two halves talk through marker values in the descriptor, 0x80 in enables for an old stop and
// UNDERGROUND_NOT_GIVEN. Tiles need no such second step.
building_reader_t building_reader_t::the_instance;
tile_reader_t tile_reader_t::the_instance;

namespace {

// Compares the tail of the name: for "OldBusStop" and "BusStop" the lengths are 10 and 7, so the
// comparison starts at offset 3. The length test comes first, as a shorter name would put the
// start before the string. A null name matches nothing.
bool ends_with(const char *name, const char *end)
{
	if(name == nullptr) {
		return false;
	}
	const size_t n = strlen(name);
	const size_t e = strlen(end);
	return n >= e && strcmp(name + n - e, end) == 0;
}

bool is_named(const char *name, const char *what)
{
	return name && strcmp(name, what) == 0;
}

// The largest footprint whose tiles fit into the children of one node,
// beside the name and the credit text.
const uint32 MAX_FOOTPRINT_TILES = 0xFFFF - 2;

} // namespace


// Works in a fixed order: size check, raw fields, footprint check, then the corrections by
// version. The later corrections build on the earlier ones, so they can't be reordered freely.
obj_desc_t *building_reader_t::read_node(node_payload_t &p, obj_node_info_t &node)
{
	const uint16 version = p.read_version();

	// Bytes each layout needs; versions above 9 are read as version 0.
	uint32 needed;
	// Each number is the end of the last field read below. In version 2 that is the retirement
	// date, two bytes at offset 19, which gives 21. A new field has to raise the number for its
	// version.
	switch(version) {
		case 1: needed = 17; break;
		case 2: needed = 21; break;
		case 3: needed = 22; break;
		case 4: needed = 24; break;
		case 5:
		case 6: needed = 26; break;
		case 7: needed = 27; break;
		case 8:
		case 9: needed = 37; break;
		default: needed = 28; break;
	}
	if(!p.require(needed, "building_reader_t::read_node()", version)) {
		return nullptr;
	}

	building_desc_t *desc = new building_desc_t();
	desc->intro_date = 0;
	desc->retire_date = 0;

	uint32 btyp;
	uint32 type;
	if(version >= 1 && version <= 9) {
		// Offsets count from the start of the payload, so the version word takes bytes 0 and 1 and
		// the fields begin at 2.
		btyp = p.get_uint8_at(2);
		type = p.get_uint8_at(3);
		desc->level = p.get_uint16_at(4);
		desc->extra_data = p.get_uint32_at(6);
		desc->size.x = (sint16)p.get_uint16_at(10);
		desc->size.y = (sint16)p.get_uint16_at(12);
		desc->layouts = p.get_uint8_at(14);
		switch(version) {
			case 1:
				desc->flags = p.get_uint8_at(15);
				desc->chance = p.get_uint8_at(16);
				break;
			case 2:
				desc->flags = p.get_uint8_at(15);
				desc->chance = p.get_uint8_at(16);
				desc->intro_date = p.get_uint16_at(17);
				desc->retire_date = p.get_uint16_at(19);
				break;
			case 3:
				desc->enables = p.get_uint8_at(15);
				desc->flags = p.get_uint8_at(16);
				desc->chance = p.get_uint8_at(17);
				desc->intro_date = p.get_uint16_at(18);
				desc->retire_date = p.get_uint16_at(20);
				break;
			default:
				desc->climates = p.get_uint16_at(15);
				desc->enables = p.get_uint8_at(17);
				desc->flags = p.get_uint8_at(18);
				desc->chance = p.get_uint8_at(19);
				desc->intro_date = p.get_uint16_at(20);
				desc->retire_date = p.get_uint16_at(22);
				if(version >= 5) {
					desc->animation_time = p.get_uint16_at(24);
				}
				if(version == 7) {
					desc->allow_underground = p.get_uint8_at(26);
				}
				else if(version >= 8) {
					desc->capacity = p.get_uint16_at(26);
					desc->maintenance = (sint32)p.get_uint32_at(28);
					desc->price = (sint32)p.get_uint32_at(32);
					desc->allow_underground = p.get_uint8_at(36);
				}
				break;
		}
	}
	else {
		// In this layout the fields begin at byte 0, with no room kept for a version word.
		btyp = p.get_uint32_at(0) & 0xFFFF;
		type = p.get_uint32_at(4);
		desc->level = p.get_uint16_at(8);
		desc->extra_data = p.get_uint32_at(12);
		desc->size.x = (sint16)p.get_uint16_at(16);
		desc->size.y = (sint16)p.get_uint16_at(18);
		desc->layouts = p.get_uint8_at(20);
		desc->flags = p.get_uint32_at(24) & 0xFF;
		desc->chance = 100;
	}

	// The sides are tested for being positive before the casts, which would turn a negative side
	// into a huge number. Two sint16 sides multiply without overflow in 32 bits. 255 x 256 = 65280
	// tiles pass, 256 x 256 = 65536 exceed the limit of 65533.
	if(desc->size.x < 1 || desc->size.y < 1 || (uint32)desc->size.x * (uint32)desc->size.y > MAX_FOOTPRINT_TILES) {
		// No tile could be asked for, or the tiles could never be children
		// of one node: the file is damaged.
		dbg->error("building_reader_t::read_node()", "building of version %d has the size %d x %d; node ignored",
			version, desc->size.x, desc->size.y);
		delete desc;
		return nullptr;
	}

	// Name and credit text take two children and the tiles the rest; a child beyond them means
	// there is a cursor. With 8 tiles, 10 children leave the flag alone and 11 set it.
	if((uint64)node.children > (uint64)desc->get_tile_count() + 2) {
		desc->flags |= building_desc_t::FLAG_HAS_CURSOR;
	}

	// Old paks count station and depot levels from 0.
	if(version <= 3 && (type >= 8 || type == building_desc_t::depot || type == building_desc_t::factory)) {
		// A stored level of 0 becomes 4 for the whole group. Otherwise a depot or factory goes up
		// by one, say from 2 to 3, while the other types from 8 up keep their level.
		if(desc->level == 0) {
			dbg->message("building_reader_t::read_node()", "old station building -> set level to 4");
			desc->level = 4;
		}
		else if(type == building_desc_t::depot || type == building_desc_t::factory) {
			desc->level++;
			dbg->message("building_reader_t::read_node()", "old station building -> increment level by one to %i", desc->level);
		}
	}
	else if((version == 4 || version == 5) && (type == building_desc_t::depot || type == building_desc_t::factory)) {
		// Here a stored 0 becomes 1, not 4 as in the versions before.
		desc->level++;
		dbg->message("building_reader_t::read_node()", "old station building -> increment level by one to %i", desc->level);
	}

	if(version <= 3) {
		desc->climates = all_but_water_climate;
	}
	if(version <= 2) {
		// Marks an old stop for registration.
		desc->enables = 0x80;
	}
	if(version <= 1) {
		desc->intro_date = obj_desc_timelined_t::DEFAULT_INTRO_DATE;
		desc->retire_date = obj_desc_timelined_t::DEFAULT_RETIRE_DATE;
	}
	if(version < 5) {
		desc->animation_time = 300;
	}
	if(version <= 6) {
		desc->allow_underground = building_desc_t::UNDERGROUND_NOT_GIVEN;
	}
	if(version <= 7) {
		// Has to follow the level corrections above: an old depot stored with level 2 counts as
		// level 3 here and gets a capacity of 96.
		desc->capacity = (uint16)(desc->level * 32);
		desc->price = building_desc_t::COST_FROM_SETTINGS;
		desc->maintenance = building_desc_t::COST_FROM_SETTINGS;
	}

	if(desc->level == 65535) {
		desc->level = 0;
		dbg->warning("building_reader_t::read_node()", "level was 65535, intended was probably 0 => changed.");
	}

	// Up to version 8 the city kinds are told by btyp, which then overrides type; version 9 gives
	// them in type itself. The level corrections above test the type as stored, so this step comes
	// after them.
	if(version <= 8) {
		switch(btyp) {
			case 0: type = building_desc_t::city_residential; break;
			case 1: type = building_desc_t::city_commercial; break;
			case 2: type = building_desc_t::city_industrial; break;
			default: break;
		}
	}
	desc->type = (building_desc_t::btype)type;

	dbg->message("building_reader_t::read_node()",
		"version=%d, btyp=%d, type=%d, price=%d, maintenance=%d, capacity=%d, level=%d, extra_data=%d, size.x=%d, size.y=%d, layouts=%d, enables=%x, flags=%d, chance=%d, climates=%X, metro=%d, anim=%d, intro=%d/%d, retire=%d/%d,",
		version, (int)btyp, (int)type, desc->price, desc->maintenance, desc->capacity, desc->level, (int)desc->extra_data,
		desc->size.x, desc->size.y, desc->layouts, desc->enables, (int)desc->flags, desc->chance, (unsigned)desc->climates,
		desc->allow_underground, desc->animation_time,
		desc->intro_date % 12 + 1, desc->intro_date / 12, desc->retire_date % 12 + 1, desc->retire_date / 12);

	return desc;
}


// Goes by the type the payload gave and, where that says too little, by the name. The branches
// exclude each other, so a type set in one is not converted again by the next. The layout and
// underground steps at the end apply to every building and use the converted type.
void building_reader_t::convert_old_types(building_desc_t *desc)
{
	const char *name = desc->get_name();

	if(desc->type == building_desc_t::others && desc->enables == 0x80) {
		// An old stop: its kind is in its name.
		static const struct { const char *end; building_desc_t::btype type; uint32 waytype; uint8 enables; } stops[] = {
			{ "BusStop", building_desc_t::station, road_wt, 1 },
			{ "CarStop", building_desc_t::station, road_wt, 4 },
			{ "TrainStop", building_desc_t::station, track_wt, 5 },
			{ "ShipStop", building_desc_t::harbour, water_wt, 5 },
			{ "ChannelStop", building_desc_t::station, water_wt, 5 },
			{ "PostOffice", building_desc_t::station_extension, ignore_wt, 2 },
			{ "StationBlg", building_desc_t::station_extension, ignore_wt, 5 },
		};
		// Clears the marker first, so that a stop whose name matches no ending is left with
		// nothing enabled.
		desc->enables = 0;
		// The first match wins. No ending in the table is the tail of another, so the order is
		// free now; a shorter one such as "Stop" would have to go last. "OldCarStop" becomes a
		// road station with enables 4.
		for(const auto &s : stops) {
			if(ends_with(name, s.end)) {
				desc->type = s.type;
				desc->extra_data = s.waytype;
				desc->enables = s.enables;
				break;
			}
		}
	}
	else if(desc->type == building_desc_t::others) {
		// An old depot.
		static const struct { const char *name; uint32 waytype; } depots[] = {
			{ "TrainDepot", track_wt },
			{ "TramDepot", tram_wt },
			{ "MonorailDepot", monorail_wt },
			{ "CarDepot", road_wt },
			{ "ShipDepot", water_wt },
		};
		// Air depots are known by the ending of the name, the others by the whole name:
		// "BigAirDepot" is converted, "BigCarDepot" is not.
		if(ends_with(name, "AirDepot")) {
			desc->type = building_desc_t::depot;
			desc->extra_data = air_wt;
		}
		else {
			for(const auto &d : depots) {
				if(is_named(name, d.name)) {
					desc->type = building_desc_t::depot;
					desc->extra_data = d.waytype;
					break;
				}
			}
		}
	}
	else if(desc->type == building_desc_t::factory && desc->enables == 0) {
		if(is_named(name, "Oelbohrinsel")) {
			desc->enables = 7;
		}
		else if(is_named(name, "fish_swarm")) {
			desc->enables = 4;
		}
	}
	else if(desc->type >= 8 && desc->type <= 32) {
		// The old station kinds 8 to 22 carry their waytype in their number.
		static const uint8 old_waytypes[] = { 2, 1, 1, 3, 3, 16, 5, 0, 2, 1, 1, 0, 3, 16, 5 };
		const uint32 old = desc->type;
		// Type 13 reads entry 5, waytype 16, and becomes a station as it is below 16; type 20
		// reads entry 12, waytype 3, and becomes an extension. The table ends at 22, so 23 to 32
		// must not index it and get 0.
		desc->extra_data = old <= 22 ? old_waytypes[old - 8] : 0;
		if(old != building_desc_t::harbour) {
			desc->type = old < 16 ? building_desc_t::station : building_desc_t::station_extension;
		}
	}

	const uint8 max_layouts = desc->type == building_desc_t::station ? 16 : 4;
	// Reduces a mixed count to its highest bit within the limit: 6 meets v = 4 and becomes 4, 3
	// becomes 2. A power of two shares no bit with another v and stays as it is. Halving 1 gives
	// 0, which ends the loop.
	for(uint8 v = max_layouts; v >= 1; v /= 2) {
		if(desc->layouts != v && (desc->layouts & v) != 0) {
			dbg->error("building_reader_t::register_obj()", "Building %s has %i layouts (illegal) => set to %i",
				name ? name : "", desc->layouts, v);
			desc->layouts = v;
			break;
		}
	}

	if(desc->allow_underground == building_desc_t::UNDERGROUND_NOT_GIVEN) {
		desc->allow_underground = desc->type == building_desc_t::station ? 2 : 0;
	}
}


void building_reader_t::register_obj(obj_desc_t *&data)
{
	building_desc_t *desc = static_cast<building_desc_t *>(data);
	// Done before the building is entered, so that the registry gets the converted type, waytype
	// and layouts.
	convert_old_types(desc);
	// A factory's building is part of its factory's checksum.
	const bool own_checksum = desc->get_type() != building_desc_t::factory;
	enter_named_desc<building_desc_t>(data, "building", [](building_desc_t *building) {
		// On refusal the registry has freed it.
		if(!hausbauer_t::register_desc(building)) {
			return false;
		}
		// Reached just for an accepted building; asking a refused one for its name would read
		// freed memory.
		dbg->message("building_reader_t::register_obj", "Loaded '%s'", building->get_name());
		return true;
	}, own_checksum);
}


bool building_reader_t::successfully_loaded() const
{
	return hausbauer_t::successfully_loaded();
}


obj_desc_t *tile_reader_t::read_node(node_payload_t &p, obj_node_info_t &)
{
	const uint16 version = p.read_version();
	// The index ends the first layout at 4 + 2 = 6 bytes, version 2 adds the season byte, and in
	// the remaining layout the index sits at 6 and ends at 8.
	if(!p.require(version == 1 ? 6 : version == 2 ? 7 : 8, "tile_reader_t::read_node()", version)) {
		return nullptr;
	}

	building_tile_desc_t *desc = new building_tile_desc_t();
	if(version == 1 || version == 2) {
		desc->phases = p.get_uint8_at(2);
		desc->index = p.get_uint16_at(4);
		desc->seasons = version == 2 ? p.get_uint8_at(6) : 1;
	}
	else {
		desc->phases = p.get_uint8_at(4);
		desc->index = p.get_uint16_at(6);
		desc->seasons = 1;
	}
	if(desc->seasons == 0) {
		// Every tile has at least the images of one season.
		desc->seasons = 1;
	}
	dbg->message("tile_reader_t::read_node()", "phases=%i, index=%i, seasons=%i", desc->phases, desc->index, desc->seasons);
	return desc;
}
