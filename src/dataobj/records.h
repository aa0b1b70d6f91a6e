#ifndef DATAOBJ_RECORDS_H
#define DATAOBJ_RECORDS_H

// The speed record per kind of way. Records live only in memory, never in
// the savegame.

#include "../keltypes.h"
#include "../kelconvoi.h"
#include "koord.h"

class message_t;
class player_t;

// The world's speed record of every kind of way. A convoy reports its
// highest speed as it drives; the report becomes a record once the same
// convoy reports it at the same place in a later month, and is announced
// once. Records live only in memory.
class records_t
{
public:
	explicit records_t(message_t *news) : news(news) {}

	// The stored speed of the record of a waytype; 0 for other waytypes.
	sint32 get_record_speed(waytype_t wt) const;
	void clear_speed_records();
	// A convoy reached the speed at the position in the world month `month`.
	void notify_record(convoihandle_t cnv, sint32 max_speed, koord pos, uint32 month);

private:
	struct speed_record_t
	{
		convoihandle_t cnv;
		sint32 speed = 0;   // the reported speed minus 1
		koord pos = koord::invalid;
		player_t *owner = nullptr;   // set once announced
		uint32 year_month = 0;
	};

	speed_record_t *record_of(waytype_t wt);

	message_t *news;
	speed_record_t max_rail_speed;
	speed_record_t max_monorail_speed;
	speed_record_t max_maglev_speed;
	speed_record_t max_narrowgauge_speed;
	speed_record_t max_road_speed;
	speed_record_t max_ship_speed;
	speed_record_t max_air_speed;
};

#endif
