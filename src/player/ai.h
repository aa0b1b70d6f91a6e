#ifndef PLAYER_AI_H
#define PLAYER_AI_H

// The base of every computer company: the kinds of vehicles it may use and
// how fast it builds. A kind of AI may refuse a kind of vehicle; its setter
// then leaves the flag as it was.

#include "kelplay.h"

class ai_t : public player_t
{
public:
	explicit ai_t(uint8 nr) : player_t(nr) {}

	bool get_road_transport() const { return road_transport; }
	bool get_rail_transport() const { return rail_transport; }
	bool get_ship_transport() const { return ship_transport; }
	bool get_air_transport() const { return air_transport; }
	uint32 get_construction_speed() const { return construction_speed; }

	virtual void set_road_transport(bool yesno) { road_transport = yesno; }
	virtual void set_rail_transport(bool yesno) { rail_transport = yesno; }
	virtual void set_ship_transport(bool yesno) { ship_transport = yesno; }
	virtual void set_air_transport(bool yesno) { air_transport = yesno; }
	virtual void set_construction_speed(uint32 speed) { construction_speed = speed; }

protected:
	bool road_transport = false;
	bool rail_transport = false;
	bool ship_transport = false;
	bool air_transport = false;
	uint32 construction_speed = 8000;
};


// The freight AI: it never runs aircraft.
class ai_goods_t : public ai_t
{
public:
	explicit ai_goods_t(uint8 nr) : ai_t(nr) {}
	uint8 get_ai_id() const override { return 2; }
	void set_air_transport(bool) override { air_transport = false; }
};


// The passenger AI: it never builds railways.
class ai_passenger_t : public ai_t
{
public:
	explicit ai_passenger_t(uint8 nr) : ai_t(nr) {}
	uint8 get_ai_id() const override { return 3; }
	void set_rail_transport(bool) override { rail_transport = false; }
};

#endif
