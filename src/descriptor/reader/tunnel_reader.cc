// Reading TUNL nodes into tunnel types, with the conversion of old tunnels.

#include "tunnel_reader.h"

#include <cstring>

#include "../../bauer/tunnelbauer.h"
#include "../../utils/log.h"
#include "../tunnel_desc.h"
#include "node_payload.h"

// Decodes tunnel nodes and hands them to tunnel_builder_t. A node with an empty payload passes
// read_node() almost unfilled; register_obj() then has convert_old_tunnel() derive its values from
// the name. Nodes with a payload carry a version from 1 to 5, and each later version extends the
// one before.
tunnel_reader_t tunnel_reader_t::the_instance;


namespace {

// Payload bytes of each version 1..5.
const uint32 tunnel_payload_size[6] = { 0, 19, 20, 21, 22, 24 };

} // namespace


obj_desc_t *tunnel_reader_t::read_node(node_payload_t &p, obj_node_info_t &)
{

	tunnel_desc_t *desc = nullptr;
	if(p.get_size() == 0) {
		// Left as allocated; registration converts it.
		desc = new tunnel_desc_t();
		desc->intro_date = 0;
		desc->retire_date = 0;
		desc->axle_load = 9999;
		desc->wtyp = any_wt;
		return desc;
	}

	const uint16 version = p.read_version();
	if(version < 1 || version > 5) {
		dbg->fatal("tunnel_reader_t::read_node()", "illegal version %d", version);
	}
	if(!p.require(tunnel_payload_size[version], "tunnel_reader_t::read_node()", version)) {
		return nullptr;
	}

	desc = new tunnel_desc_t();
	desc->axle_load = 9999;
	desc->topspeed = (sint32)p.get_uint32();
	desc->price = (sint32)p.get_uint32();
	desc->maintenance = (sint32)p.get_uint32();
	desc->wtyp = p.get_uint8();
	desc->intro_date = p.get_uint16();
	desc->retire_date = p.get_uint16();
	// Version 5 puts the axle load before the one-byte fields of versions 2 to 4, so it must be
	// read here. The sizes follow: 19 bytes for version 1, then 20, 21 and 22, and 24 with these
	// two.
	if(version == 5) {
		desc->axle_load = p.get_uint16();
	}
	if(version >= 2) {
		desc->number_of_seasons = p.get_uint8();
	}
	if(version >= 3) {
		desc->with_way = p.get_uint8();
	}
	if(version >= 4) {
		desc->broad_portals = p.get_uint8();
	}

	dbg->message("tunnel_reader_t::read_node()",
		"version=%d, waytype=%d, price=%d, maintenance=%d, topspeed=%d, intro=%d/%d, retire=%d/%d, axle_load=%d, has_way=%i, seasons=%i, b_portals=%i",
		version, desc->wtyp, desc->price, desc->maintenance, desc->topspeed,
		desc->intro_date % 12 + 1, desc->intro_date / 12, desc->retire_date % 12 + 1, desc->retire_date / 12,
		desc->axle_load, desc->with_way, desc->number_of_seasons, desc->broad_portals);
	return desc;
}


// A topspeed of 0 marks a descriptor as old, whatever its node's version; any other speed leaves
// it untouched. Exactly "RoadTunnel" becomes a road tunnel of speed 120, and every other name a
// track tunnel of 280.
void tunnel_reader_t::convert_old_tunnel(tunnel_desc_t *desc)
{
	if(desc->topspeed != 0) {
		return;
	}
	const char *name = desc->get_name();
	if(name && strcmp(name, "RoadTunnel") == 0) {
		desc->wtyp = road_wt;
		desc->topspeed = 120;
	}
	else {
		desc->wtyp = track_wt;
		desc->topspeed = 280;
	}
	desc->maintenance = 500;
	desc->price = 200000;
	desc->intro_date = obj_desc_timelined_t::DEFAULT_INTRO_DATE;
	desc->retire_date = obj_desc_timelined_t::DEFAULT_RETIRE_DATE;
	desc->with_way = 0;
}


void tunnel_reader_t::register_obj(obj_desc_t *&slot)
{
	enter_named_desc<tunnel_desc_t>(slot, "tunnel", [](tunnel_desc_t *desc) {
		// Comes before registration, so that the builder, and the checksum taken after this
		// function returns, see the converted values.
		convert_old_tunnel(desc);
		dbg->message("tunnel_reader_t::register_obj", "Loaded '%s'", desc->get_name());
		return tunnel_builder_t::register_desc(desc);
	});
}
