// Reading WAY nodes into way types, in every payload version.

#include "way_reader.h"

#include "../../bauer/wegbauer.h"
#include "../../utils/log.h"
#include "../way_desc.h"
#include "node_payload.h"

way_reader_t way_reader_t::the_instance;


namespace {

// Payload bytes of each version 1..6.
const uint32 way_payload_size[7] = { 0, 24, 24, 25, 26, 26, 28 };

} // namespace


obj_desc_t *way_reader_t::read_node(node_payload_t &p, obj_node_info_t &)
{

	// The version is the low 15 bits of the first word; an empty payload is
	// version 0.
	uint16 version = 0;
	if(p.get_size() > 0) {
		if(!p.require(2, "way_reader_t::read_node()", 0)) {
			return nullptr;
		}
		version = p.get_uint16() & 0x7FFF;
	}
	if(version > 6) {
		dbg->fatal("way_reader_t::read_node()", "Invalid version %d", version);
	}
	if(version > 0 && !p.require(way_payload_size[version], "way_reader_t::read_node()", version)) {
		return nullptr;
	}

	way_desc_t *desc = new way_desc_t();
	desc->axle_load = 9999;
	desc->wtyp = any_wt;

	if(version == 0) {
		// The road of the oldest paksets, which carried no data.
		desc->price = 10000;
		desc->maintenance = 800;
		desc->topspeed = 999;
		desc->max_weight = 999;
		desc->intro_date = obj_desc_timelined_t::DEFAULT_INTRO_DATE;
		desc->retire_date = obj_desc_timelined_t::DEFAULT_RETIRE_DATE;
		desc->wtyp = road_wt;
		desc->styp = type_flat;
	}
	else {
		desc->price = (sint32)p.get_uint32();
		desc->maintenance = (sint32)p.get_uint32();
		desc->topspeed = (sint32)p.get_uint32();
		desc->max_weight = p.get_uint32();
		if(version == 1) {
			const uint32 date = p.get_uint32();
			desc->intro_date = (uint16)(((date >> 4) & 0xFFFFF) * 12 + (date & 0xF));
			desc->retire_date = obj_desc_timelined_t::DEFAULT_RETIRE_DATE;
		}
		else {
			desc->intro_date = p.get_uint16();
			desc->retire_date = p.get_uint16();
		}
		if(version == 6) {
			desc->axle_load = p.get_uint16();
		}
		desc->wtyp = p.get_uint8();
		desc->styp = p.get_uint8();
		if(version >= 3) {
			desc->draw_as_obj = p.get_uint8();
		}
		if(version >= 4) {
			desc->number_of_seasons = p.get_uint8();
		}

		// Old paksets knew trams and monorails as kinds of track.
		if(desc->wtyp == tram_wt) {
			desc->wtyp = track_wt;
			desc->styp = type_tram;
		}
		else if(desc->wtyp == track_wt && desc->styp == 5) {
			desc->wtyp = monorail_wt;
			desc->styp = type_flat;
		}
		// Before system types were stored, fast air ways were runways.
		if(version <= 2 && desc->wtyp == air_wt && desc->topspeed >= 250) {
			desc->styp = type_runway;
		}
	}
	desc->has_front_images = version > 4;

	dbg->message("way_reader_t::read_node()",
		"version=%d, price=%d, maintenance=%d, topspeed=%d, max_weight=%d, wtype=%d, styp=%d, intro=%i/%i, retire=%i/%i, axle_load=%d, ding=%i, seasons=%i",
		version, desc->price, desc->maintenance, desc->topspeed, (int)desc->max_weight, desc->wtyp, desc->styp,
		desc->intro_date % 12 + 1, desc->intro_date / 12, desc->retire_date % 12 + 1, desc->retire_date / 12,
		desc->axle_load, desc->draw_as_obj, desc->number_of_seasons);
	return desc;
}


void way_reader_t::register_obj(obj_desc_t *&slot)
{
	enter_named_desc<way_desc_t>(slot, "way", [this](way_desc_t *desc) {
		way_builder_t::register_desc(desc);
		obj_for_xref(get_type(), desc->get_name(), desc);
		return true;
	});
}


bool way_reader_t::successfully_loaded() const
{
	return way_builder_t::successfully_loaded();
}
