// Reading BRDG nodes into bridge types, in every payload version.

#include "bridge_reader.h"

#include "../../bauer/brueckenbauer.h"
#include "../../utils/log.h"
#include "../bridge_desc.h"
#include "node_payload.h"

// Turns the payload of a bridge node into a bridge_desc_t and later passes it to the bridge
// builder. read_node picks a layout from the version, checks the size, sets defaults and then
// reads the fields that layout has. Apart from layout 0, the reads move forward through the
// payload, so their order is the file format and must not change.
bridge_reader_t bridge_reader_t::the_instance;


namespace {

// Payload bytes of each layout version 0..9; versions above 9 are read as
// version 0.
const uint32 bridge_payload_size[10] = { 8, 10, 13, 14, 15, 19, 20, 22, 22, 24 };

} // namespace


obj_desc_t *bridge_reader_t::read_node(node_payload_t &p, obj_node_info_t &)
{
	const uint16 version = p.read_version();
	// Unknown versions fall back to the oldest layout, from the first byte.
	const uint16 layout = version <= 9 ? version : 0;
	// Checked before the descriptor is allocated, so a refusal leaves nothing to free.
	if(!p.require(bridge_payload_size[layout], "bridge_reader_t::read_node()", version)) {
		return nullptr;
	}

	bridge_desc_t *desc = new bridge_desc_t();
	desc->price = 0;
	desc->maintenance = 800;
	// Layout 0 has no speed field and keeps 999; the other layouts overwrite the 0.
	desc->topspeed = layout == 0 ? 999 : 0;
	desc->intro_date = obj_desc_timelined_t::DEFAULT_INTRO_DATE;
	desc->retire_date = obj_desc_timelined_t::DEFAULT_RETIRE_DATE;
	desc->axle_load = 9999;
	desc->wtyp = any_wt;

	switch(layout) {
		case 0:
			desc->wtyp = p.get_uint8_at(0);
			desc->price = (sint32)p.get_uint32_at(4);
			break;
		case 1:
			desc->wtyp = p.get_uint8();
			p.get_uint8(); // unused
			desc->topspeed = p.get_uint16();
			desc->price = (sint32)p.get_uint32();
			break;
		default:
			desc->topspeed = p.get_uint16();
			desc->price = (sint32)p.get_uint32();
			desc->maintenance = (sint32)p.get_uint32();
			desc->wtyp = p.get_uint8();
			if(layout >= 3) {
				desc->pillars_every = p.get_uint8();
			}
			if(layout >= 4) {
				desc->max_length = p.get_uint8();
			}
			if(layout >= 5) {
				desc->intro_date = p.get_uint16();
				desc->retire_date = p.get_uint16();
			}
			// Layout 6 has the seasons right after the dates. From 7 on the asymmetry flag and the
			// height come first, and 9 puts the axle load between those two: 19 + 1 + 2 + 1 + 1 =
			// 24 bytes, the last entry of the size table.
			if(layout == 6) {
				desc->number_of_seasons = p.get_uint8();
			}
			else if(layout >= 7) {
				desc->pillars_asymmetric = p.get_uint8() != 0;
				if(layout == 9) {
					desc->axle_load = p.get_uint16();
				}
				desc->max_height = p.get_uint8();
				desc->number_of_seasons = p.get_uint8();
			}
			break;
	}

	// Layouts 3 to 6 store pillars but no height; a stored height of 0 gets the same limit.
	if(desc->pillars_every != 0 && desc->max_height == 0) {
		// Pillars carry a bridge only so high.
		desc->max_height = 7;
	}
	desc->offset = version >= 8 ? 2 : 0;

	dbg->message("bridge_reader_t::read_node()",
		"version=%d, waytype=%d, price=%d, maintenance=%d, topspeed=%d, axle_load=%i, max_length=%i, max_height=%i, pillars=%i, asymmetric=%i, seasons=%i, intro=%i/%i, retire=%i/%i",
		version, desc->wtyp, desc->price, desc->maintenance, desc->topspeed, desc->axle_load, desc->max_length,
		desc->max_height, desc->pillars_every, (int)desc->pillars_asymmetric, desc->number_of_seasons,
		desc->intro_date % 12 + 1, desc->intro_date / 12, desc->retire_date % 12 + 1, desc->retire_date / 12);
	return desc;
}


void bridge_reader_t::register_obj(obj_desc_t *&slot)
{
	enter_named_desc<bridge_desc_t>(slot, "bridge", [](bridge_desc_t *desc) {
		bridge_builder_t::register_desc(desc);
		return true;
	});
}
