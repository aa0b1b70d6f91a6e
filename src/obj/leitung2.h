#ifndef OBJ_LEITUNG2_H
#define OBJ_LEITUNG2_H

// Power lines and transformers, which join into power nets. Joining nets
// is serialised, since loaded lines are finished on several threads.

#include <mutex>

#include "../kelobj.h"
#include "../kelsync.h"
#include "../dataobj/ribi.h"
#include "../keltypes.h"
#include "../tpl/slist_tpl.h"

class cbuffer_t;
class fabrik_t;
class grund_t;
class loadsave_t;
class powernet_t;
class way_desc_t;

// A piece of power line. The lines that touch each other (same owner or the
// public service, matching heights and slopes) form one power net; every
// line points to its net. Transformers are power lines too, so they join
// nets the same way.
class leitung_t : public obj_t
{
public:
	// The factories shift their power figures by this.
	static uint8 FRACTION_PRECISION;

	// Joining nets changes their sums: serialised, since loaded lines are
	// finished on several threads.
	static std::mutex verbinde_mutex;
	// Guards the directions and images of lines, which a line changes on
	// its neighbours too.
	static std::mutex calc_image_mutex;

	explicit leitung_t(loadsave_t *file);
	// A line with the default power line's descriptor. The directions are
	// set by calc_neighbourhood; they may be given for a line that stands
	// in for one that is connected.
	leitung_t(koord3d pos, player_t *owner, ribi_t::ribi dirs = ribi_t::none);
	// Off a map that is being taken down, splits the net where the line
	// joined it and gives its neighbours their new directions.
	~leitung_t() override;

	// The factory on one of the four tiles next to pos (north, south, east,
	// west), or null.
	static fabrik_t *suche_fab_4(koord pos);

	void cleanup(player_t *player) override;
	const char *get_name() const override { return "Leitung"; }
	typ get_typ() const override { return leitung; }
	waytype_t get_waytype() const override { return powerline_wt; }
	void rotate90() override;
	image_id get_image() const override { return on_crossing ? NO_IMAGE : image; }
	image_id get_front_image() const override { return on_crossing ? image : NO_IMAGE; }
	void rdwr(loadsave_t *file) override;
	void finish_rd() override;
	void info(cbuffer_t &buf) const override;
	const char *is_deletable(const player_t *player) override;
	// Takes calc_image_mutex itself.
	void calc_image() override;

	// Transformers move their supply or demand to the new net.
	virtual void set_net(powernet_t *new_net) { net = new_net; }
	powernet_t *get_net() const { return net; }

	// The factory the transformer served is gone.
	virtual void factory_removed() {}

	const way_desc_t *get_desc() const { return desc; }
	ribi_t::ribi get_ribi() const { return ribi; }
	void set_ribi(ribi_t::ribi r) { ribi = r; }

	// The connected neighbour lines, north, south, east, west (null where
	// there is none); returns how many there are.
	int gimme_neighbours(leitung_t **conn);
	// Joins the line into a net: a neighbour's net, or a new one; with a
	// net already, the neighbours' nets are merged into it.
	void verbinde();
	// Gives the line and every line connected to it this net. Walks a
	// work list, so a long line cannot exhaust the stack.
	void replace(powernet_t *new_net);
	// Directions and images of the line and its neighbours on the same net.
	void calc_neighbourhood();

protected:
	// For the transformers' loading constructors, which read their own record.
	leitung_t();

	// The image rule under calc_image_mutex (held by the caller).
	virtual void calc_image_locked();
	// The transformers' part of their completion: the transformer
	// maintenance and the link to their factory.
	void finish_transformer(fabrik_t *&fab);
	// Whether the line's tile is snowy: at or above the snowline, or arctic.
	bool is_snowy() const;

	image_id image;
	powernet_t *net;
	const way_desc_t *desc;
	ribi_t::ribi ribi;
	bool on_crossing;

private:
	void init();
};


// A source transformer: a power plant's factory feeds its output into the
// net through it.
class pumpe_t : public leitung_t
{
public:
	// All source transformers, newest first.
	static slist_tpl<pumpe_t *> pumpe_list;
	static std::mutex pumpe_list_mutex;

	// Empties the list; the transformers stay.
	static void new_world();
	static void step_all(uint32 delta_t);

	explicit pumpe_t(loadsave_t *file);
	// Books the transformer's price on the player.
	pumpe_t(koord3d pos, player_t *player);
	~pumpe_t() override;

	const char *get_name() const override { return "Aufspanntransformator"; }
	typ get_typ() const override { return pumpe; }
	void rdwr(loadsave_t *file) override;
	void finish_rd() override;
	void info(cbuffer_t &buf) const override;
	void set_net(powernet_t *new_net) override;
	void factory_removed() override { fab = nullptr; }

	// The factory sets what it feeds in and reads how much of the net's
	// supply is used (16.16).
	void set_power_supply(uint32 supply);
	uint32 get_power_supply() const { return power_supply; }
	uint32 get_power_consumption() const;

	fabrik_t *get_factory() const { return fab; }
	void step(uint32 delta_t);

protected:
	// Its image is chosen by the step.
	void calc_image_locked() override {}

private:
	fabrik_t *fab;
	uint32 power_supply;
};


// A consumer transformer: a factory draws power from the net through it;
// its owner is paid for the energy delivered. Its lamp blinks by how much
// of the demand the net meets.
class senke_t : public leitung_t, public sync_steppable
{
public:
	// All consumer transformers, newest first.
	static slist_tpl<senke_t *> senke_list;
	static std::mutex senke_list_mutex;

	// The payment timer in the savegame (from version 120004).
	static void static_rdwr(loadsave_t *file);
	// Empties the list (the transformers stay) and starts the payment
	// period anew.
	static void new_world();
	static uint32 get_payment_timer() { return payment_timer; }
	// The length of a payment period in ticks.
	static constexpr uint32 PAYMENT_PERIOD = 10240;
	// Accumulates the energy of every consumer and pays out at the end of
	// each payment period. Inline: most worlds have no consumer, and every
	// world step asks.
	static void step_all(uint32 delta_t)
	{
		if(senke_list.empty()) {
			// Only the period runs on; most steps stay inside it.
			const uint32 t = payment_timer + delta_t;
			payment_timer = t < PAYMENT_PERIOD ? t : t % PAYMENT_PERIOD;
			return;
		}
		step_listed(delta_t);
	}

	explicit senke_t(loadsave_t *file);
	// Books the transformer's price on the player and joins the world's
	// frame list.
	senke_t(koord3d pos, player_t *player);
	// Pays what is due, then leaves the frame list, the factory and the net.
	~senke_t() override;

	const char *get_name() const override { return "Abspanntransformator"; }
	typ get_typ() const override { return senke; }
	void rdwr(loadsave_t *file) override;
	void finish_rd() override;
	void info(cbuffer_t &buf) const override;
	void set_net(powernet_t *new_net) override;
	void factory_removed() override { fab = nullptr; }

	// The factory sets what it draws and reads how much of the net's
	// demand is met (16.16).
	void set_power_demand(uint32 demand);
	uint32 get_power_demand() const { return power_demand; }
	uint32 get_power_satisfaction() const;

	fabrik_t *get_factory() const { return fab; }
	uint64 get_energy() const { return energy; }

	// The energy of one step, without payment.
	void step(uint32 delta_t);
	// Pays the owner for whole units of energy; the remainder stays.
	void pay_revenue();
	// The lamp; a transformer without factory asks to be deleted.
	sync_result sync_step(uint32 delta_t) override;

	// How many of every 1024 ms the lamp is lit at a supply ratio (16.16).
	static uint32 lamp_threshold(uint32 normal_supply);

protected:
	// Its image is chosen by the frame step.
	void calc_image_locked() override {}

private:
	// Ticks since the last payment, below PAYMENT_PERIOD.
	static uint32 payment_timer;
	// step_all with consumers in the list.
	static void step_listed(uint32 delta_t);

	fabrik_t *fab;
	uint32 anim_time;
	uint32 update_time;
	uint32 power_demand;
	uint64 energy;
};

#endif
