// Reading SIGN nodes into kinds of signs and signals.

#include "roadsign_reader.h"

#include "../../obj/roadsign.h"
#include "../../utils/log.h"
#include "../roadsign_desc.h"
#include "node_payload.h"

// Decodes sign and signal nodes of five layouts into one descriptor form and hands them to
// roadsign_t. read_node() checks the size for the version first, then reads the fields in file
// order and fills in what older layouts lack. register_obj() runs later, when the children are in
// place.
roadsign_reader_t roadsign_reader_t::the_instance;

namespace {

const char *const WHO = "roadsign_reader_t::read_node()";

// Payload bytes of versions 1 to 5.
const uint32 LAYOUT_SIZE[6] = { 0, 5, 9, 14, 15, 16 };

}


obj_desc_t *roadsign_reader_t::read_node(node_payload_t &p, obj_node_info_t &)
{
	const uint16 version = p.read_version();
	if(version == 0 || version > 5) {
		dbg->fatal(WHO, "version 0 not supported. File corrupt?");
	}
	if(!p.require(LAYOUT_SIZE[version], WHO, version)) {
		return nullptr;
	}

	roadsign_desc_t *desc = new roadsign_desc_t();
	desc->maintenance = 0;
	desc->price = 0;
	desc->axle_load = 9999;
	desc->wtyp = 255;
	desc->topspeed = 0;
	desc->intro_date = 0;
	desc->retire_date = 0;
	desc->offset_left = 14;

	// The file gives km/h.
	desc->min_speed = (uint16)((p.get_uint16() * 64) / 5);

	// Version 1 stores no price: its 5 bytes are the version word, the speed and one byte of
	// flags.
	if(version == 1) {
		desc->price = 50000;
		desc->flags = p.get_uint8();
	}
	else {
		desc->price = (sint32)p.get_uint32();
		// The second flags byte is what version 5 has over version 4 (16 bytes against 15).
		desc->flags = version == 5 ? p.get_uint16() : p.get_uint8();
	}
	// The offset lies before the waytype in the file, so it must be read first; older versions
	// keep 14.
	if(version >= 4) {
		desc->offset_left = p.get_sint8();
	}
	if(version >= 3) {
		desc->wtyp = p.get_uint8();
		desc->intro_date = p.get_uint16();
		desc->retire_date = p.get_uint16();
	}
	else {
		desc->wtyp = road_wt;
		desc->intro_date = obj_desc_timelined_t::DEFAULT_INTRO_DATE;
		desc->retire_date = obj_desc_timelined_t::DEFAULT_RETIRE_DATE;
	}

	// Old choose and private-way signs on roads stand on the road's middle.
	if(version <= 3 && (desc->is_choose_sign() || desc->is_private_way()) && desc->wtyp == road_wt) {
		desc->offset_left = 0;
	}

	// Dates count months from year 0: 1900 * 12 = 22800 is logged as 1/1900.
	dbg->message(WHO, "version=%i, min_speed=%i, price=%i, flags=%x, wtyp=%i, offset_left=%i, intro=%i/%i, retire=%i/%i",
		version, desc->min_speed, (int)(desc->price / 100), desc->flags, desc->wtyp, desc->offset_left,
		(desc->intro_date % 12) + 1, desc->intro_date / 12, (desc->retire_date % 12) + 1, desc->retire_date / 12);
	return desc;
}


void roadsign_reader_t::register_obj(obj_desc_t *&slot)
{
	enter_named_desc<roadsign_desc_t>(slot, "roadsign", [](roadsign_desc_t *desc) {
		return roadsign_t::register_desc(desc);
	});
}


bool roadsign_reader_t::successfully_loaded() const
{
	return roadsign_t::successfully_loaded();
}
