// Reading CCAR nodes into city-car kinds.

#include "citycar_reader.h"

#include "../../utils/log.h"
#include "../../vehicle/private_car.h"
#include "../citycar_desc.h"
#include "node_payload.h"

citycar_reader_t citycar_reader_t::the_instance;


namespace {

// Version 1 packs a date as the year in bits 4-15 and the month in bits 0-3.
uint16 unpack_date(uint16 packed)
{
	return (uint16)((packed >> 4) * 12 + (packed & 0xF));
}

}


obj_desc_t *citycar_reader_t::read_node(node_payload_t &p, obj_node_info_t &)
{
	if(!p.require(2, "citycar_reader_t::read_node()", 0)) {
		return nullptr;
	}
	const uint16 first_word = p.get_uint16_at(0);
	const uint16 version = p.read_version();

	citycar_desc_t *desc = new citycar_desc_t();
	if(version == 1 || version == 2) {
		if(!p.require(10, "citycar_reader_t::read_node()", version)) {
			delete desc;
			return nullptr;
		}
		desc->chance = p.get_uint16();
		// Stored in 1/16 km/h; only whole km/h count.
		desc->speed = (uint16)(((uint32)(p.get_uint16() / 16) * 1024) / 80);
		const uint16 intro = p.get_uint16();
		const uint16 retire = p.get_uint16();
		desc->intro_date = version == 1 ? unpack_date(intro) : intro;
		desc->retire_date = version == 1 ? unpack_date(retire) : retire;
		if(desc->speed <= citycar_desc_t::MIN_SPEED) {
			dbg->warning("citycar_reader_t::read_node()", "citycar must have minimum speed => changed to 1.25 km/h!");
			desc->speed = citycar_desc_t::MIN_SPEED;
		}
	}
	else {
		// Old nodes hold only the chance, as their whole first word; of an
		// unknown version nothing else can be trusted either.
		desc->chance = first_word;
		desc->speed = 1024;
		desc->intro_date = 22800;
		desc->retire_date = 35988;
	}

	dbg->message("citycar_reader_t::read_node()", "version=%i, speed=%i, chance=%i, intro=%i/%i, retire=%i/%i",
		version, (desc->speed * 5 + 31) / 64, desc->chance,
		desc->intro_date % 12 + 1, desc->intro_date / 12, desc->retire_date % 12 + 1, desc->retire_date / 12);
	return desc;
}


void citycar_reader_t::register_obj(obj_desc_t *&slot)
{
	enter_named_desc<citycar_desc_t>(slot, "citycar", [](citycar_desc_t *car) {
		return private_car_t::register_desc(car);
	});
}


bool citycar_reader_t::successfully_loaded() const
{
	return private_car_t::successfully_loaded();
}
