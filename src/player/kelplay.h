#ifndef PLAYER_KELPLAY_H
#define PLAYER_KELPLAY_H

// player_t, a company in one of the world's slots. Everything that earns
// or costs money books through it.

#include "../keltypes.h"
#include "../kelconvoi.h"
#include "../kellinemgmt.h"
#include "../dataobj/koord.h"
#include "../dataobj/koord3d.h"
#include "../tpl/slist_tpl.h"
#include "../tpl/vector_tpl.h"
#include "../utils/kelstring.h"
#include "finance.h"

class fabrik_t;
class loadsave_t;
class obj_t;
class tool_t;

// A company in one of the world's slots: its accounts, lines, name, colours,
// password lock, headquarters, the undo list of the last built way and the
// money texts floating over the map. Everything that earns or costs money
// books through it; the AI companies derive from it.
class player_t
{
public:
	// The hash of a company password; all zero means no password.
	typedef uint8 pwd_hash_t[20];

	enum notification_factory_t {
		notify_delete = 0
	};

	// One floating money text.
	struct income_message_t
	{
		char str[NUMBER_TEXT_SIZE];
		koord pos;
		sint64 amount;
		sint8 alter;   // age: 127 when created, falls by 5 per aging
	};

	// A new company for slot `nr`, with the default colours of the world's
	// settings.
	explicit player_t(uint8 nr);
	virtual ~player_t();

	player_t(const player_t &) = delete;
	player_t &operator=(const player_t &) = delete;

	// Stores the active flag; returns the flag the company now has.
	virtual bool set_active(bool b)
	{
		active = b;
		return active;
	}
	virtual uint8 get_ai_id() const { return 1; }
	// Whether a script of the company is executing now: the company must
	// not be removed then.
	virtual bool is_running_script() const { return false; }
	virtual void step() {}
	// The monthly accounts; false asks the world to remove the company.
	virtual bool new_month();
	virtual void new_year() {}
	virtual void rdwr(loadsave_t *file);
	virtual void finish_rd();
	virtual void rotate90(sint16 y_size);
	virtual void report_vehicle_problem(convoihandle_t cnv, koord3d pos);
	virtual void notify_factory(notification_factory_t, const fabrik_t *) {}

	bool is_active() const { return active; }
	uint8 get_player_nr() const { return player_nr; }
	bool is_public_service() const { return player_nr == 1; }
	// True when owner is null, is test, or test is the public service.
	static bool check_owner(const player_t *owner, const player_t *test);

	// The translation of the stored name ("player %i" with the number - 1
	// at first).
	const char *get_name() const;
	// The name as stored, before its translation.
	const char *get_stored_name() const { return player_name_buf; }
	// Keeps at most 255 bytes, never ending inside a character.
	void set_name(const char *name);

	// The two colour values: colour index * 8, each naming a ramp of 8 shades.
	uint8 get_player_color1() const { return player_color_1; }
	uint8 get_player_color2() const { return player_color_2; }
	void set_player_color(uint8 col1, uint8 col2);

	finance_t *get_finance() { return finance; }
	const finance_t *get_finance() const { return finance; }
	kellinemgmt_t &get_line_list() { return simlinemgmt; }

	// --- bookings (1/100 currency units, costs negative) ---
	static void book_construction_costs(player_t *player, sint64 amount, koord k, waytype_t wt = ignore_wt);
	void book_new_vehicle(sint64 amount, koord k, waytype_t wt = ignore_wt);
	// index: 0 passengers, 1 mail, anything else goods.
	void book_revenue(sint64 amount, koord k, waytype_t wt = ignore_wt, int index = 2);
	void book_running_costs(sint64 amount, waytype_t wt = ignore_wt);
	void book_toll_paid(sint64 amount, waytype_t wt = ignore_wt);
	void book_toll_received(sint64 amount, waytype_t wt = ignore_wt);
	void book_transported(sint64 amount, waytype_t wt = ignore_wt, int index = 2);
	void book_delivered(sint64 amount, waytype_t wt = ignore_wt, int index = 2);
	void book_convoi_number(int count);
	// The monthly maintenance of a transport type and of all types; safe
	// from the loading threads.
	void add_maintenance(sint64 change, waytype_t wt = ignore_wt);
	void update_assets(sint64 delta, waytype_t wt = ignore_wt);
	// Recomputes the value of the company's vehicles.
	void calc_assets();

	double get_account_balance_as_double() const;
	sint32 get_account_overdrawn() const;
	bool has_money_or_assets() const;
	bool can_afford(sint64 cost) const;

	sint32 get_scenario_completion() const;
	void set_scenario_completion(sint32 percent);

	sint32 get_headquarter_level() const { return headquarter_level; }
	koord get_headquarter_pos() const { return headquarter_pos; }
	void set_headquarter(sint32 level, koord pos) { headquarter_level = level; headquarter_pos = pos; }

	uint16 get_age() const { return player_age; }

	// --- password ---
	bool is_locked() const { return locked; }
	bool is_unlock_pending() const { return unlock_pending; }
	const pwd_hash_t &get_password_hash() const { return pwd_hash; }
	void set_password_hash(const pwd_hash_t &hash);
	// Whether this user may play the company, and whether an answer of the
	// server about it is awaited.
	void unlock(bool unlocked, bool pending = false) { locked = !unlocked; unlock_pending = pending; }

	// --- undo of the last built way ---
	void init_undo(waytype_t wt, uint16 max);
	void add_undo(koord3d pos);
	// Removes the recorded way when every tile is still as it was built;
	// the refund, or 0 when nothing was undone.
	sint64 undo();
	const vector_tpl<koord3d> &get_undo_list() const { return last_built; }
	// Whether an object of this type may stand on a tile whose way is undone.
	// Smoke clouds of every kind are local effects and never hinder it, so
	// all instances of a network game agree.
	static bool undo_accepts_object(sint16 obj_type, bool flying_aircraft, waytype_t undo_wt);

	// --- money texts ---
	void add_money_message(sint64 amount, koord k);
	void display_messages();
	void age_messages(uint32 delta);
	const slist_tpl<income_message_t *> &get_money_messages() const { return messages; }

	// Hands everything over to the public service and removes the
	// company's vehicles and stops.
	void ai_bankrupt();

	// A tool's result for the company active on this client.
	void tell_tool_result(tool_t *tool, koord3d pos, const char *error);

protected:
	char player_name_buf[256];
	finance_t *finance;
	uint16 player_age;
	slist_tpl<income_message_t *> messages;
	uint8 player_color_1;
	uint8 player_color_2;
	uint8 player_nr;
	bool active;
	bool locked;
	bool unlock_pending;
	pwd_hash_t pwd_hash;
	kellinemgmt_t simlinemgmt;
	vector_tpl<koord3d> last_built;
	waytype_t undo_type;
	sint32 headquarter_level;
	koord headquarter_pos;

	void add_message(sint64 amount, koord k);
	// Liquidation: the object passes to the public service with its
	// monthly maintenance.
	void hand_over(obj_t *obj, sint64 maintenance, waytype_t wt);
	// Liquidation: the company's property on the map is removed or passes
	// to the public service, square by square.
	void liquidate_map();
	// The company's colour as a news colour.
	uint32 news_color() const;
};

#endif
