// The world's speed records and their news. A record is announced only
// once it has been confirmed in a later month.

#include "records.h"

#include "../kelconvoi.h"
#include "../kelmesg.h"
#include "../player/kelplay.h"
#include "../utils/cbuffer.h"
#include "../utils/kelassert.h"
#include "../utils/log.h"
#include "translator.h"

namespace {

// By waytype - 1; the waytypes without a record of their own read the
// motorcar text, which they never use.
const char *const record_text[16] = {
	"New world record for motorcars: %.1f km/h by %s.",
	"New world record for railways: %.1f km/h by %s.",
	"New world record for ship: %.1f km/h by %s.",
	"New world record for motorcars: %.1f km/h by %s.",
	"New world record for monorails: %.1f km/h by %s.",
	"New world record for maglevs: %.1f km/h by %s.",
	"New world record for railways: %.1f km/h by %s.",
	"New world record for narrowgauges: %.1f km/h by %s.",
	"New world record for motorcars: %.1f km/h by %s.",
	"New world record for motorcars: %.1f km/h by %s.",
	"New world record for motorcars: %.1f km/h by %s.",
	"New world record for motorcars: %.1f km/h by %s.",
	"New world record for motorcars: %.1f km/h by %s.",
	"New world record for motorcars: %.1f km/h by %s.",
	"New world record for motorcars: %.1f km/h by %s.",
	"New world record for planes: %.1f km/h by %s."
};

}


records_t::speed_record_t *records_t::record_of(waytype_t wt)
{
	switch(wt) {
		case road_wt:        return &max_road_speed;
		case track_wt:
		case tram_wt:        return &max_rail_speed;
		case water_wt:       return &max_ship_speed;
		case monorail_wt:    return &max_monorail_speed;
		case maglev_wt:      return &max_maglev_speed;
		case narrowgauge_wt: return &max_narrowgauge_speed;
		case air_wt:         return &max_air_speed;
		default:             return nullptr;
	}
}


sint32 records_t::get_record_speed(waytype_t wt) const
{
	const speed_record_t *sr = const_cast<records_t *>(this)->record_of(wt);
	return sr ? sr->speed : 0;
}


void records_t::clear_speed_records()
{
	max_rail_speed.speed = 0;
	max_monorail_speed.speed = 0;
	max_maglev_speed.speed = 0;
	max_narrowgauge_speed.speed = 0;
	max_road_speed.speed = 0;
	max_ship_speed.speed = 0;
	max_air_speed.speed = 0;
}


void records_t::notify_record(convoihandle_t cnv, sint32 max_speed, koord pos, uint32 month)
{
	if(!cnv.is_bound() || cnv->get_vehicle_count() == 0) {
		dbg->fatal("records_t::notify_record()", "called for a convoy without vehicles");
	}
	const waytype_t wt = cnv->get_waytype();
	speed_record_t *sr = record_of(wt);
	KEL_ASSERT(sr != nullptr, "a convoy drives on a waytype with a record");
	if(sr == nullptr) {
		return;
	}

	// Another convoy just as fast as the record does not take it over.
	if(sr->cnv != cnv && sr->speed == max_speed - 1) {
		return;
	}

	if(sr->pos != pos || max_speed - 1 > sr->speed) {
		// A new candidate.
		sr->cnv = cnv;
		sr->speed = max_speed - 1;
		sr->pos = pos;
		sr->year_month = month;
		sr->owner = nullptr;
		return;
	}

	sr->cnv = cnv;
	sr->speed = max_speed - 1;
	sr->pos = pos;
	if(sr->owner != nullptr || sr->year_month == month) {
		return;
	}

	// Confirmed in a later month: announce it once.
	sr->owner = cnv->get_owner();
	const sint32 tenths = (sint32)(((sint64)sr->speed * 50 + 31) >> 6);
	cbuffer_t text;
	text.printf(translator::translate(record_text[(int)wt - 1]), tenths / 10.0, cnv->get_name());
	if(news) {
		const uint32 color = message_t::PLAYER_FLAG | (sr->owner ? sr->owner->get_player_nr() : 0);
		news->add_message(text.get_str(), sr->pos, message_t::news_new_vehicle, color, NO_IMAGE);
	}
}
