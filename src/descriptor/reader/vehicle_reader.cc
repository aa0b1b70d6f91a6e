// Reading VHCL nodes into vehicle kinds, in every payload layout.

#include "vehicle_reader.h"

#include "../../bauer/vehikelbauer.h"
#include "../../utils/log.h"
#include "../vehicle_desc.h"
#include "node_payload.h"
#include "pak_sound_field.h"

// Decodes twelve vehicle layouts into one descriptor form. read_node() first reads the raw fields
// by layout group (0, 1 to 5, 6 to 8, 9 to 11), then converts old engine types, waytypes, dates
// and weights in a fixed order, and last resolves the sound, whose file name may follow the fixed
// fields. Once the children are read, register_obj() fits the list counts to them, enters the
// vehicle with the vehicle builder and makes it a target for references by name.
vehicle_reader_t vehicle_reader_t::the_instance;

namespace {

const char *const WHO = "vehicle_reader_t::read_node()";

// Payload bytes of the fixed fields of versions 0 to 11.
const uint32 LAYOUT_SIZE[12] = { 22, 23, 24, 26, 26, 26, 29, 30, 31, 37, 39, 41 };

// Dates of old layouts: the year in bits 4 to 15, the month in bits 0 to 3.
const uint16 PACKED_DEFAULT_INTRO = 1900 * 16;
const uint16 PACKED_DEFAULT_RETIRE = 2999 * 16;

// Gives months counted from year 0, as newer layouts store them. Year 1950 with month 3 is packed
// as 1950 * 16 + 3 = 31203 and becomes 1950 * 12 + 3 = 23403, which is logged as 4/1950.
uint16 unpack_date(uint16 packed)
{
	return (uint16)((packed >> 4) * 12 + (packed & 15));
}

// Waytype numbers of layouts 0 to 3; old 4 (electrified track) is handled
// before.
uint8 convert_old_waytype(uint8 old)
{
	switch(old) {
		case 0: return road_wt;
		case 1: return track_wt;
		case 2: return water_wt;
		case 3: return air_wt;
		case 5: return monorail_wt;
		case 7: return tram_wt;
		default: return (uint8)any_wt;
	}
}

} // namespace


obj_desc_t *vehicle_reader_t::read_node(node_payload_t &p, obj_node_info_t &)
{
	const uint16 version = p.read_version();
	// Comes before the size check, because the version is the index into LAYOUT_SIZE.
	if(version > 11) {
		dbg->fatal(WHO, "Do not know how to handle version=%i", version);
	}
	if(!p.require(LAYOUT_SIZE[version], WHO, version)) {
		return nullptr;
	}

	vehicle_desc_t *desc = new vehicle_desc_t();
	desc->axle_load = 9999;
	desc->wtyp = 255;
	desc->intro_date = 0;
	desc->retire_date = 0;

	uint8 sound_byte = 0;
	// Layouts before 9 have no fixed cost, axle load or loading time.
	desc->fixed_cost = 0;
	desc->loading_time = 1000;
	desc->len = 8;
	desc->freight_image_type = 0;
	desc->gear = 64;

	// Version 0 has no version word: its 22 bytes begin with the waytype, and every field but the
	// price is 16 bits wide, even those kept in a uint8.
	if(version == 0) {
		desc->wtyp = (uint8)p.get_uint16();
		desc->capacity = p.get_uint16();
		desc->price = (sint32)p.get_uint32();
		desc->topspeed = p.get_uint16();
		desc->weight = p.get_uint16();
		desc->power = p.get_uint16();
		desc->running_cost = p.get_uint16();
		sound_byte = (uint8)p.get_uint16();
		desc->leader_count = (uint8)p.get_uint16();
		desc->trailer_count = (uint8)p.get_uint16();
		// Given in packed form, because the date conversion below runs for this version too.
		desc->intro_date = PACKED_DEFAULT_INTRO;
		desc->retire_date = PACKED_DEFAULT_RETIRE;
	}
	else if(version <= 5) {
		desc->price = (sint32)p.get_uint32();
		desc->capacity = p.get_uint16();
		desc->topspeed = p.get_uint16();
		desc->weight = p.get_uint16();
		desc->power = p.get_uint16();
		desc->running_cost = p.get_uint16();
		desc->intro_date = p.get_uint16();
		// Versions 1 and 2 have no retire date. Their default is packed as well, since dates up to
		// version 4 are unpacked below.
		if(version >= 3) {
			desc->retire_date = p.get_uint16();
		}
		else {
			desc->retire_date = PACKED_DEFAULT_RETIRE;
		}
		desc->gear = p.get_uint8();
		desc->wtyp = p.get_uint8();
		sound_byte = p.get_uint8();
		desc->leader_count = p.get_uint8();
		desc->trailer_count = p.get_uint8();
		if(version >= 2) {
			desc->engine_type = p.get_uint8();
		}
	}
	else if(version <= 8) {
		desc->price = (sint32)p.get_uint32();
		desc->capacity = p.get_uint16();
		desc->topspeed = p.get_uint16();
		desc->weight = p.get_uint16();
		desc->power = p.get_uint32();
		desc->running_cost = p.get_uint16();
		desc->intro_date = p.get_uint16();
		desc->retire_date = p.get_uint16();
		desc->gear = p.get_uint16();
		desc->wtyp = p.get_uint8();
		sound_byte = p.get_uint8();
		desc->engine_type = p.get_uint8();
		// The length lies before the two counts, so it must be read here; version 6 keeps the
		// default of 8.
		if(version >= 7) {
			desc->len = p.get_uint8();
		}
		desc->leader_count = p.get_uint8();
		desc->trailer_count = p.get_uint8();
		if(version == 8) {
			desc->freight_image_type = p.get_sint8();
		}
	}
	else {
		desc->price = (sint32)p.get_uint32();
		desc->capacity = p.get_uint16();
		desc->loading_time = p.get_uint16();
		desc->topspeed = p.get_uint16();
		// The weight takes four bytes from version 10 on, and the fixed cost below from version 11
		// on; this gives the sizes 37, 39 and 41.
		desc->weight = version == 9 ? p.get_uint16() : p.get_uint32();
		desc->axle_load = p.get_uint16();
		desc->power = p.get_uint32();
		desc->running_cost = p.get_uint16();
		desc->fixed_cost = version == 11 ? p.get_uint32() : p.get_uint16();
		desc->intro_date = p.get_uint16();
		desc->retire_date = p.get_uint16();
		desc->gear = p.get_uint16();
		desc->wtyp = p.get_uint8();
		sound_byte = p.get_uint8();
		desc->engine_type = p.get_uint8();
		desc->len = p.get_uint8();
		desc->leader_count = p.get_uint8();
		desc->trailer_count = p.get_uint8();
		desc->freight_image_type = p.get_sint8();
	}
	// Replaces the 9999 set at the start, as these layouts store no axle load.
	if(version < 9) {
		desc->axle_load = 0;
	}
	// Versions 0 and 1 store no engine type, so it follows from the sound number in the file: 3
	// means steam. The electrified track below may still override it.
	if(version <= 1) {
		desc->engine_type = sound_byte == 3 ? vehicle_desc_t::steam : vehicle_desc_t::diesel;
	}

	if(version <= 3) {
		// Old waytype 4 was the electrified track.
		if(desc->wtyp == 4) {
			// The engine type must be set before the waytype is converted, which loses the
			// difference: old 4 becomes old 1 and then track_wt, like plain track.
			desc->engine_type = vehicle_desc_t::electric;
			desc->wtyp = 1;
		}
		desc->wtyp = convert_old_waytype(desc->wtyp);
	}
	if(version <= 4) {
		desc->intro_date = unpack_date(desc->intro_date);
		desc->retire_date = unpack_date(desc->retire_date);
	}
	// Weights up to version 9 are in units a thousand times larger: a stored 80 becomes 80000, the
	// scale that version 10 stores directly.
	if(version <= 9) {
		desc->weight *= 1000;
	}

	// Must follow the last fixed field, since a sound byte of 254 makes it read the name at the
	// current position. The size check above does not cover that name, so a failure here refuses
	// the node.
	if(!read_pak_sound(p, sound_byte, desc->sound, "vehicle_reader_t::register_obj()")) {
		dbg->error(WHO, "sound name runs beyond the node; node ignored");
		delete desc;
		return nullptr;
	}

	dbg->message(WHO,
		"version=%d way=%d capacity=%d price=%d topspeed=%d weight=%g axle_load=%d power=%d running_cost=%d fixed_cost=%d "
		"sound=%d prev=%d next=%d loading_time=%ddate=%d/%d retire=%d/%d gear=%d engine_type=%d freigh_imgs=%d len=%d",
		version, desc->wtyp, desc->capacity, (int)desc->price, (int)desc->topspeed, desc->weight / 1000.0, desc->axle_load,
		(int)desc->power, desc->running_cost, (int)desc->fixed_cost, desc->sound, desc->leader_count, desc->trailer_count,
		desc->loading_time, desc->intro_date % 12 + 1, desc->intro_date / 12, desc->retire_date % 12 + 1,
		desc->retire_date / 12, desc->gear, desc->engine_type, desc->freight_image_type, desc->len);
	return desc;
}


void vehicle_reader_t::register_obj(obj_desc_t *&slot)
{
	enter_named_desc<vehicle_desc_t>(slot, "vehicle", [this](vehicle_desc_t *desc) {
		// Done first, so that the builder and the checksum see the corrected counts.
		clamp_child_lists(desc);
		vehicle_builder_t::register_desc(desc);
		obj_for_xref(get_type(), desc->get_name(), desc);
		return true;
	});
}


void vehicle_reader_t::clamp_child_lists(vehicle_desc_t *desc)
{
	const char *name = desc->get_name();
	// The counts come from the payload; the lists are the node's children.
	const uint8 leaders = (uint8)desc->clamp_child_count(desc->leader_count, 6);
	// The lists lie one after another from child 6 on, and each starts where the clamped one
	// before it ends. With 2 leaders and 3 trailers, the trailers start at child 8 and the goods
	// image sets at 11.
	const uint8 trailers = (uint8)desc->clamp_child_count(desc->trailer_count, 6u + leaders);
	const uint8 sets = desc->freight_image_type > 0 ? (uint8)desc->clamp_child_count((uint32)desc->freight_image_type, 6u + leaders + trailers) : 0;
	if(leaders != desc->leader_count || trailers != desc->trailer_count || (desc->freight_image_type > 0 && sets != desc->freight_image_type)) {
		dbg->warning("vehicle_reader_t::register_obj()", "vehicle %s names %d leaders, %d trailers and %d goods image sets, but has children for %d, %d and %d",
			name, desc->leader_count, desc->trailer_count, desc->freight_image_type, leaders, trailers, sets);
		desc->leader_count = leaders;
		desc->trailer_count = trailers;
		// Zero and negative values are not counts of image sets and stay as read.
		if(desc->freight_image_type > 0) {
			desc->freight_image_type = (sint8)sets;
		}
	}
}


bool vehicle_reader_t::successfully_loaded() const
{
	return vehicle_builder_t::successfully_loaded();
}
