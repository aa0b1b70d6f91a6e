#ifndef KELLINE_H
#define KELLINE_H

#include "keltypes.h"
#include "kelhalt.h"
#include "tpl/minivec_tpl.h"
#include "tpl/quickstone_tpl.h"
#include "tpl/vector_tpl.h"

#include <string>

class player_t;
class schedule_t;
class kelline_t;

typedef quickstone_tpl<kelline_t> linehandle_t;

// A company's named service: one schedule shared by any number of convoys,
// with its own statistics. Reached through its handle.
class kelline_t
{
public:
	enum linetype {
		line = 0, truckline = 1, trainline = 2, shipline = 3, airline = 4,
		monorailline = 5, tramline = 6, maglevline = 7, narrowgaugeline = 8,
		MAX_LINE_TYPE = 9
	};

	// The columns of a line's monthly statistics.
	enum {
		LINE_CAPACITY = 0, LINE_TRANSPORTED_GOODS, LINE_CONVOIS, LINE_REVENUE, LINE_OPERATIONS,
		LINE_PROFIT, LINE_DISTANCE, LINE_MAXSPEED, LINE_WAYTOLL, MAX_LINE_COST
	};

	// A new line of a company with an empty schedule of its type.
	kelline_t(player_t *player, linetype type);
	~kelline_t();

	kelline_t(const kelline_t &) = delete;
	kelline_t &operator=(const kelline_t &) = delete;

	linehandle_t get_handle() const { return self; }
	player_t *get_owner() const { return player; }
	linetype get_linetype() const { return type; }
	schedule_t *get_schedule() const { return schedule; }
	const char *get_name() const { return name.c_str(); }

	const vector_tpl<convoihandle_t> &get_convoys() const { return convoys; }
	uint32 count_convoys() const { return convoys.get_count(); }
	// The goods categories carried by the line's convoys.
	const minivec_tpl<uint8> &get_goods_catg_index() const { return goods_catg_index; }

private:
	schedule_t *schedule;
	player_t *player;
	linetype type;
	bool withdraw;
	std::string name;
	linehandle_t self;
	vector_tpl<convoihandle_t> convoys;
	minivec_tpl<uint8> goods_catg_index;
	sint64 financial_history[12][MAX_LINE_COST];
};

#endif
