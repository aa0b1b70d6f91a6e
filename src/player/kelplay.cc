// A company: bookings, money texts, the monthly accounts, liquidation, the
// undo list and the savegame record.

#include "kelplay.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "../kelconvoi.h"
#include "../keldepot.h"
#include "../kelhalt.h"
#include "../kelplan.h"
#include "../kelmesg.h"
#include "../kelticker.h"
#include "../kelsound.h"
#include "../keltool.h"
#include "../kelworld.h"
#include "../descriptor/sound_desc.h"
#include "../keltool.h"
#include "../unicode.h"
#include "../bauer/hausbauer.h"
#include "../boden/grund.h"
#include "../boden/wege/weg.h"
#include "../dataobj/environment.h"
#include "../dataobj/loadsave.h"
#include "../dataobj/translator.h"
#include "../descriptor/bridge_desc.h"
#include "../descriptor/sound_desc.h"
#include "../descriptor/tunnel_desc.h"
#include "../descriptor/way_desc.h"
#include "../display/kelgraph.h"
#include "../display/kelgraph_colors.h"
#include "../display/kelgraph_images.h"
#include "../display/viewport.h"
#include "../ifc/window_services.h"
#include "../obj/bruecke.h"
#include "../obj/gebaeude.h"
#include "../obj/leitung2.h"
#include "../obj/tunnel.h"
#include "../utils/cbuffer.h"
#include "../utils/kelstring.h"
#include "../utils/log.h"
#include "../vehicle/vehicle.h"


namespace {

// Guards the maintenance sums: objects finishing their loading on the
// world's worker threads book their maintenance concurrently.
std::mutex load_mutex;

// Object type ids of what may stand on a tile whose way is undone.
enum : sint16 {
	OBJ_CURSOR = 2,
	OBJ_CLOUD = 3,
	OBJ_SYNC_CLOUD = 4,
	OBJ_ASYNC_CLOUD = 5,
	OBJ_POWERLINE = 16,
	OBJ_PILLAR = 20,
	OBJ_WAY = 26,
	OBJ_LABEL = 27,
	OBJ_CROSSING = 29,
	OBJ_PEDESTRIAN = 64,
	OBJ_CITYCAR = 65,
	OBJ_AIRCRAFT = 81,
	OBJ_MOVINGOBJ = 82
};

// A money text starts at this age and disappears when it falls to the end.
const sint8 MONEY_TEXT_NEW = 127;
const sint8 MONEY_TEXT_END = -81;
// The system sound of money booked.
const int MONEY_SOUND = 15;

// The savegame version limits of the company record.
bool before(const loadsave_t *file, uint32 v) { return file->get_version() < v; }

} // namespace


// The body builds the accounts with a pointer to this company and to the world, which may still be
// null; the default colours are then left out. The default name counts from nr - 1, so company
// number 1 is called "player 0".
player_t::player_t(uint8 nr) :
	finance(nullptr),
	player_age(0),
	player_color_1(0),
	player_color_2(0),
	player_nr(nr),
	active(false),
	locked(false),
	unlock_pending(false),
	undo_type(invalid_wt),
	headquarter_level(0),
	headquarter_pos(koord::invalid)
{
	finance = new finance_t(this, karte_t::world);
	memset(pwd_hash, 0, sizeof(pwd_hash));
	snprintf(player_name_buf, sizeof(player_name_buf), "player %i", nr - 1);
	if(karte_t::world) {
		karte_t::world->get_settings().set_player_color_to_default(this);
	}
}


// The windows go first, while the company they show still has its accounts. The money texts are
// plain pointers owned by the list, so each one is freed here.
player_t::~player_t()
{
	window_services().close_windows_of(this);
	while(!messages.empty()) {
		delete messages.remove_first();
	}
	delete finance;
	finance = nullptr;
}


// An object without an owner passes for everybody. The public service passes for each owner, while
// a null test passes only for unowned objects.
bool player_t::check_owner(const player_t *owner, const player_t *test)
{
	return owner == nullptr || owner == test || (test != nullptr && test->is_public_service());
}


const char *player_t::get_name() const
{
	// The buffer is used as a translation key on each call, so it keeps the untranslated text,
	// which is also what rdwr stores.
	return translator::translate(player_name_buf);
}


void player_t::set_name(const char *name)
{
	utf8_copy_cut(player_name_buf, name, sizeof(player_name_buf));
}


void player_t::set_player_color(uint8 col1, uint8 col2)
{
	player_color_1 = col1;
	player_color_2 = col2;
	// The display keeps its own scheme per company number, so a change of the two fields alone is
	// not enough. rdwr sets only the fields, and finish_rd makes this call later.
	display_set_player_color_scheme(player_nr, col1, col2);
}


void player_t::set_password_hash(const pwd_hash_t &hash)
{
	memcpy(pwd_hash, hash, sizeof(pwd_hash));
	// The lock is derived from the hash: a single non-zero byte sets it. rdwr does the same after
	// loading, because the flag itself is not in the savegame.
	locked = false;
	for(uint8 b : pwd_hash) {
		locked |= b != 0;
	}
}


uint32 player_t::news_color() const
{
	return message_t::PLAYER_FLAG + player_nr;
}


// --- bookings ---

void player_t::book_construction_costs(player_t *player, sint64 amount, koord k, waytype_t wt)
{
	// With no company there is nobody to charge, and the call does nothing. Otherwise the amount
	// is signed and added to the balance, so costs come in negative. An invalid position books the
	// amount without showing a money text.
	if(!player) {
		return;
	}
	player->finance->book(finance_t::translate_waytype_to_tt(wt), ACCT_CONSTRUCTION, amount);
	player->finance->set_account_balance(player->finance->get_account_balance() + amount);
	if(k != koord::invalid) {
		player->add_money_message(amount, k);
	}
}


void player_t::book_new_vehicle(sint64 amount, koord k, waytype_t wt)
{
	// A purchase comes in as a negative amount. A price of 5000.00 arrives as -500000: the new
	// vehicles column and the balance fall by 500000, while the assets rise by 500000.
	const transport_type tt = finance_t::translate_waytype_to_tt(wt);
	finance->book(tt, ACCT_NEW_VEHICLES, amount);
	// The price becomes a vehicle's value.
	finance->book(tt, ACCT_ASSETS, -amount);
	// book changes the row of one transport type, so the total of the assets is adjusted here too
	// and fits before calc_assets next recomputes it.
	finance->book(TT_ALL, ACCT_ASSETS, -amount);
	finance->set_account_balance(finance->get_account_balance() + amount);
	add_money_message(amount, k);
}


void player_t::book_revenue(sint64 amount, koord k, waytype_t wt, int index)
{
	// Index 0 is passengers and 1 is mail; any other index counts as goods. book_transported and
	// book_delivered sort their amounts the same way.
	const int column = index == 0 ? ACCT_REVENUE_PAX : index == 1 ? ACCT_REVENUE_MAIL : ACCT_REVENUE_GOODS;
	finance->book(finance_t::translate_waytype_to_tt(wt), column, amount);
	finance->set_account_balance(finance->get_account_balance() + amount);
	add_money_message(amount, k);
}


// Running costs are booked as negative amounts, since the operating profit is formed as revenue
// plus expenditure. There is no position here and so no money text.
void player_t::book_running_costs(sint64 amount, waytype_t wt)
{
	finance->book(finance_t::translate_waytype_to_tt(wt), ACCT_RUNNING_COST, amount);
	finance->set_account_balance(finance->get_account_balance() + amount);
}


// This changes the accounts of the paying company alone; the owner of the way needs its own call
// of book_toll_received with a positive amount.
void player_t::book_toll_paid(sint64 amount, waytype_t wt)
{
	finance->book(finance_t::translate_waytype_to_tt(wt), ACCT_TOLL_PAID, amount);
	finance->set_account_balance(finance->get_account_balance() + amount);
}


void player_t::book_toll_received(sint64 amount, waytype_t wt)
{
	finance->book(finance_t::translate_waytype_to_tt(wt), ACCT_TOLL_RECEIVED, amount);
	finance->set_account_balance(finance->get_account_balance() + amount);
}


// The amounts here and in book_delivered are quantities, not money, so the balance stays
// untouched.
void player_t::book_transported(sint64 amount, waytype_t wt, int index)
{
	const int column = index == 0 ? ACCT_TRANSPORTED_PAX : index == 1 ? ACCT_TRANSPORTED_MAIL : ACCT_TRANSPORTED_GOODS;
	finance->book(finance_t::translate_waytype_to_tt(wt), column, amount);
}


void player_t::book_delivered(sint64 amount, waytype_t wt, int index)
{
	const int column = index == 0 ? ACCT_DELIVERED_PAX : index == 1 ? ACCT_DELIVERED_MAIL : ACCT_DELIVERED_GOODS;
	finance->book(finance_t::translate_waytype_to_tt(wt), column, amount);
}


// The count is a difference added to the month and year cells of row 0, for example 1 for a new
// convoy and -1 for one that is gone.
void player_t::book_convoi_number(int count)
{
	finance->book_common(COMMON_CONVOYS, count);
}


void player_t::add_maintenance(sint64 change, waytype_t wt)
{
	// One mutex serves all companies and is not recursive, so code that already holds it must not
	// call this method. hand_over calls it twice in a row, which works because each call releases
	// the lock on return.
	std::lock_guard<std::mutex> lock(load_mutex);
	finance->book_maintenance(change, wt);
}


void player_t::update_assets(sint64 delta, waytype_t wt)
{
	finance->update_assets(delta, wt);
}


// Works the values out afresh and replaces the stored ones, so differences left by single bookings
// such as purchases do not build up.
void player_t::calc_assets()
{
	// The sale value of the company's convoys and of the vehicles stored
	// in its depots, by transport type and in all.
	sint64 assets[TT_MAX] = {};
	// Each value is counted twice, under its type and under TT_ALL. A convoy worth 300000 and a
	// stored vehicle of another type worth 100000 give 300000 and 100000 in their types and 400000
	// in all.
	auto add = [&assets](sint64 value, waytype_t wt) {
		assets[finance_t::translate_waytype_to_tt(wt)] += value;
		assets[TT_ALL] += value;
	};
	if(karte_t::world) {
		for(const convoihandle_t &cnv : karte_t::world->convoys()) {
			// The value of the whole convoy is put under the waytype of its first vehicle, so a
			// convoy without vehicles has to be skipped before that vehicle is read.
			if(cnv.is_bound() && cnv->get_owner() == this && cnv->get_vehicle_count() > 0) {
				add(cnv->calc_restwert(), cnv->get_vehikel(0)->get_waytype());
			}
		}
	}
	for(const depot_t *depot : depot_t::get_depot_list()) {
		if(depot->get_owner() == this) {
			for(const vehicle_t *v : depot->get_vehicle_list()) {
				add(v->calc_sale_value(), v->get_waytype());
			}
		}
	}
	finance->set_assets(assets);
}


double player_t::get_account_balance_as_double() const
{
	// The accounts count in 1/100 units, so a stored 12345 becomes 123.45.
	return (double)finance->get_account_balance() / 100.0;
}


sint32 player_t::get_account_overdrawn() const
{
	return finance->get_account_overdrawn();
}


bool player_t::has_money_or_assets() const
{
	// A net wealth of exactly 0 counts as having nothing.
	return finance->get_netwealth() > 0;
}


// The cost is a negative amount: -50000 is affordable from a net wealth of 50000 upwards. The test
// uses net wealth rather than cash, so a company with enough assets may still go overdrawn.
bool player_t::can_afford(sint64 cost) const
{
	if(is_public_service() || (karte_t::world && karte_t::world->get_settings().is_freeplay())) {
		return true;
	}
	return finance->get_netwealth() >= -cost;
}


sint32 player_t::get_scenario_completion() const
{
	return (sint32)finance->get_history_com_month(0, COMMON_SCENARIO);
}


void player_t::set_scenario_completion(sint32 percent)
{
	// A completion percentage is a state, not a flow, so both cells are overwritten instead of
	// added to.
	finance->com_month(COMMON_SCENARIO) = percent;
	finance->com_year(COMMON_SCENARIO) = percent;
}


// --- money texts ---

void player_t::add_money_message(sint64 amount, koord k)
{
	if(amount == 0 || is_public_service()) {
		return;
	}
	karte_t *world = karte_t::world;
	if(world && world->get_viewport()) {
		// Texts far outside the view would never be seen.
		const koord view = world->get_viewport()->get_world_position();
		// A raster width of 0 would divide by zero below, so it is replaced by 1.
		const sint32 raster = tile_raster_width > 0 ? tile_raster_width : 1;
		const sint32 distance = abs(k.x - view.x) + abs(k.y - view.y);
		// The distance is the sum of both axes in tiles. With a display 1280 wide and a raster of
		// 64, the limit is 2 * 20 + 3 = 43: a text 42 tiles away is kept, one 43 tiles away is
		// dropped.
		if(distance >= 2 * (display_get_width() / raster) + 3) {
			return;
		}
	}
	add_message(amount, k);
	// Large amounts ring, unless the game runs too fast to hear them apart.
	if(world && amount >= 10000 && !world->is_fast_forward() && sound_desc_t::compatible_sound_id[MONEY_SOUND] >= 0) {
		// Amounts are signed, so expenses do not ring, and the limit of 10000 is 100.00 currency
		// units. The id is tested for being non-negative first, as the cast would turn -1 into
		// 65535.
		world->play_sound_area_clipped(k, (uint16)sound_desc_t::compatible_sound_id[MONEY_SOUND]);
	}
}


void player_t::add_message(sint64 amount, koord k)
{
	// Bookings on one tile are merged while the last text has not aged yet: 5000 followed by 2500
	// shows one text of 75.00. Only the last entry is compared, so a booking on another tile in
	// between starts a new text.
	if(!messages.empty()) {
		income_message_t *last = messages.at(messages.get_count() - 1);
		if(last->pos == k && last->alter == MONEY_TEXT_NEW) {
			last->amount += amount;
			money_to_string(last->str, (double)last->amount / 100.0);
			return;
		}
	}
	income_message_t *m = new income_message_t();
	m->pos = k;
	m->amount = amount;
	m->alter = MONEY_TEXT_NEW;
	money_to_string(m->str, (double)amount / 100.0);
	messages.append(m);
}


void player_t::age_messages(uint32)
{
	// Ageing goes by the number of calls; the time passed in is not used. The iterator moves on
	// either through erase or through the increment, so no entry is skipped after a removal.
	for(auto it = messages.begin(); it != messages.end();) {
		income_message_t *m = *it;
		// A new text starts at 127 and loses 5 per call, reaching -78 after 41 calls and -83 after
		// 42, where it is removed. The lowest value still fits into sint8.
		m->alter = (sint8)(m->alter - 5);
		if(m->alter <= MONEY_TEXT_END) {
			it = messages.erase(it);
			delete m;
		}
		else {
			++it;
		}
	}
}


void player_t::display_messages()
{
	// Drawn by the world view, which places them over their tiles.
}


// --- monthly accounts ---

bool player_t::new_month()
{
	karte_t *world = karte_t::world;
	// The order matters: the old month is closed first, then the assets are counted for the new
	// row 0, and only then are its derived columns computed from them.
	finance->new_month();
	calc_assets();
	finance->calc_finance_history();
	simlinemgmt.new_month();

	// Both values are taken before the maintenance is deducted at the end of the method. A company
	// pushed below zero by that charge is therefore counted as overdrawn next month at the
	// earliest.
	const sint64 balance = finance->get_account_balance();
	const sint64 netwealth = finance->get_netwealth();
	const sint64 starting = world ? world->get_settings().get_starting_money((sint16)world->get_last_year()) : 0;
	const bool freeplay = world && world->get_settings().is_freeplay();
	const bool active_here = world && world->get_active_player() == this;
	message_t *news = world ? world->get_message() : nullptr;
	// the warnings of this month go to the news list, when there is one
	auto post = [&](const cbuffer_t &text, uint16 type) {
		if(news) {
			news->add_message(text.get_str(), koord::invalid, type, news_color(), NO_IMAGE);
		}
	};

	if(balance >= 0) {
		// One month end with a balance of zero or more clears the whole count, so it holds
		// consecutive months.
		finance->set_account_overdrawn(0);
	}
	else {
		// The months are counted in freeplay and for the public service as well; only the warnings
		// and the bankruptcy below are left out for them.
		finance->increase_account_overdrawn();
		if(!freeplay && !is_public_service()) {
			cbuffer_t buf;
			// In a local game the company played here is not given up by returning false: the
			// player is told, and the world is stopped instead.
			if(active_here && !env_t::networkmode) {
				if(netwealth < 0) {
					const char *text = translator::translate("Bankrott:\n\nDu bist bankrott.\n");
					window_services().show_bankruptcy(text);
					ticker::add_msg(text, koord::invalid, message_t::PLAYER_FLAG + player_color_1 + 1);
					// the game played here is over
					world->stop(false);
				}
				else if(netwealth * 10 < starting) {
					// The comparison avoids a division: with 20000000 starting money, a net wealth
					// of 1999999 warns and 2000000 does not. Without a world the starting money is
					// 0 and this case cannot occur, as negative net wealth was handled before.
					buf.append(translator::translate("Net wealth less than 10% of starting capital!"));
					post(buf, message_t::news_problems);
				}
				else {
					buf.printf(translator::translate("On loan since %i month(s)"), finance->get_account_overdrawn());
					post(buf, message_t::news_company);
				}
			}
			else if(finance->get_maintenance(TT_ALL) != 0 || finance->get_history_com_year(0, COMMON_CONVOYS) != 0) {
				// Reached only with maintenance or convoys this year, so an indebted company that
				// has neither is left alone.
				if(netwealth < 0) {
					// False reports that the company is to be given up. ai_bankrupt is not called
					// from here, and the maintenance charge and the ageing below are skipped.
					return false;
				}
				// The local game was handled by the branch above, so active_here can be true at
				// this point only in network mode.
				if(active_here) {
					if(netwealth * 10 < starting) {
						buf.append(translator::translate("Net wealth near zero"));
						post(buf, message_t::news_problems);
					}
					else {
						buf.printf(translator::translate("On loan since %i month(s)"), finance->get_account_overdrawn());
						post(buf, message_t::news_company);
					}
				}
			}
		}
	}

	// Companies nobody plays any more.
	if(env_t::networkmode && player_nr >= 2 && !active && world) {
		const settings_t &s = world->get_settings();
		// Gives true if the cell test fails for every row asked for. The test gets true for a
		// month row and false for a year row, and the first hit ends the search.
		auto idle = [this](int months, int years, auto cell) {
			for(int m = 0; m < months; m++) {
				if(cell(true, m)) {
					return false;
				}
			}
			for(int y = 0; y < years; y++) {
				if(cell(false, y)) {
					return false;
				}
			}
			return true;
		};
		const int remove_after = s.get_remove_dummy_player_months();
		// The age is checked because the history rows from before the founding are empty and would
		// make a young company look idle.
		if(remove_after != 0 && player_age >= remove_after) {
			const int months = remove_after < MAX_PLAYER_HISTORY_MONTHS ? remove_after : MAX_PLAYER_HISTORY_MONTHS;
			// Year rows cover what the 25 month rows cannot reach. A limit of 12 months gives 12
			// month rows and 11 / 12 = 0 year rows; a limit of 40 gives 25 month rows and 39 / 12
			// = 3 year rows, this year and the two before.
			const int years = (remove_after - 1) / 12 < MAX_PLAYER_HISTORY_YEARS ? (remove_after - 1) / 12 : MAX_PLAYER_HISTORY_YEARS;
			const bool no_convoys = idle(months, years, [this](bool month, int row) {
				return (month ? finance->get_history_com_month(row, COMMON_CONVOYS) : finance->get_history_com_year(row, COMMON_CONVOYS)) != 0;
			});
			if(no_convoys) {
				return false;
			}
		}
		const int unprotect_after = s.get_unprotect_abandoned_player_months();
		if(unprotect_after != 0 && player_age >= unprotect_after) {
			const int months = unprotect_after < MAX_PLAYER_HISTORY_MONTHS ? unprotect_after : MAX_PLAYER_HISTORY_MONTHS;
			const int years = (unprotect_after - 1) / 12 < MAX_PLAYER_HISTORY_YEARS ? (unprotect_after - 1) / 12 : MAX_PLAYER_HISTORY_YEARS;
			const bool no_investment = idle(months, years, [this](bool month, int row) {
				// Only purchases and construction count as a sign of life here. A company whose
				// convoys still run and earn loses its password if nobody has invested for long
				// enough.
				for(const int col : {(int)ACCT_NEW_VEHICLES, (int)ACCT_CONSTRUCTION}) {
					if((month ? finance->get_history_veh_month(TT_ALL, row, col) : finance->get_history_veh_year(TT_ALL, row, col)) != 0) {
						return true;
					}
				}
				return false;
			});
			if(no_investment) {
				// The hash must be cleared together with the flag: rdwr derives the flag from the
				// hash, so the company would be locked again after loading a savegame.
				locked = false;
				unlock_pending = false;
				memset(pwd_hash, 0, sizeof(pwd_hash));
			}
		}
	}

	// The maintenance is already in the columns of the new row 0 through finance_t::new_month, so
	// only the balance and the common columns are changed here. With a balance of 100000 and 30000
	// due, cash becomes 70000 and net wealth falls by 30000, as nothing recomputes the row
	// afterwards.
	const sint64 due = finance->get_maintenance_with_bits(TT_ALL);
	finance->set_account_balance(finance->get_account_balance() - due);
	finance->com_month(COMMON_CASH) = finance->get_account_balance();
	finance->com_year(COMMON_CASH) = finance->get_account_balance();
	finance->com_month(COMMON_NET_WEALTH) -= due;
	finance->com_year(COMMON_NET_WEALTH) -= due;
	player_age++;
	return true;
}


// --- liquidation ---

void player_t::ai_bankrupt()
{
	karte_t *world = karte_t::world;
	dbg->message("player_t::ai_bankrupt()", "Removing convois");
	if(world) {
		// The list shrinks while convoys are destroyed, so it is walked from the end. The index is
		// checked again in case more than one entry has gone.
		for(sint32 i = (sint32)world->convoys().get_count() - 1; i >= 0; i--) {
			if(i >= (sint32)world->convoys().get_count()) {
				continue;
			}
			convoihandle_t cnv = world->convoys()[(uint32)i];
			if(cnv.is_bound() && cnv->get_owner() == this) {
				cnv->destroy();
			}
		}
	}

	headquarter_pos = koord::invalid;

	// Every stop of the company goes; copied first, destroying changes the list.
	vector_tpl<halthandle_t> own_stops;
	for(const halthandle_t &halt : haltestelle_t::get_alle_haltestellen()) {
		if(halt.is_bound() && halt->get_owner() == this) {
			own_stops.append(halt);
		}
	}
	for(uint32 i = 0; i < own_stops.get_count(); i++) {
		haltestelle_t::destroy(own_stops[i]);
	}
	player_t *const pub = world ? world->get_public_player() : nullptr;
	// Without a public company, or if this is the public company itself, there is nobody to take
	// things over, and the map is left as it is.
	if(world && pub && pub != this) {
		// The company's ways through public stops stay for the stops' sake.
		for(const halthandle_t &halt : haltestelle_t::get_alle_haltestellen()) {
			if(!halt.is_bound() || halt->get_owner() != pub) {
				continue;
			}
			for(const haltestelle_t::tile_t &tile : halt->get_tiles()) {
				grund_t *gr = tile.grund;
				for(uint8 n = 0; n < 2 && n < gr->obj_count(); n++) {
					obj_t *obj = gr->obj_bei(n);
					if(obj->get_typ() != obj_t::way || obj->get_owner() != this) {
						continue;
					}
					weg_t *way = static_cast<weg_t *>(obj);
					// On bridges and tunnels only the owner changes here, since the maintenance
					// moves with the bridge or tunnel piece in liquidate_map. A way without a
					// descriptor has no known maintenance to move. Either way liquidate_map then
					// passes the way over, because it no longer belongs to this company.
					if(gr->ist_bruecke() || gr->ist_tunnel() || !way->get_desc()) {
						way->set_owner(pub);
					}
					else {
						hand_over(way, way->get_desc()->get_maintenance(), way->get_desc()->get_finance_waytype());
					}
				}
			}
		}

		// Every instance liquidates alike, so the tool is set here, never
		// sent, and a password lock does not ask for the password.
		if(!tool_t::general_tool.empty() && tool_t::general_tool[0]) {
			world->local_set_tool(tool_t::general_tool[0], this);
		}

		liquidate_map();
	}

	active = false;
	// Money left over is wiped out and the account ends just below zero. A balance of 5000 becomes
	// -1, so net wealth falls by 5001. A balance of zero or less stays as it is.
	if(finance->get_account_balance() > 0) {
		const sint64 old = finance->get_account_balance();
		finance->set_account_balance(-1);
		finance->com_month(COMMON_CASH) = -1;
		finance->com_year(COMMON_CASH) = -1;
		finance->com_month(COMMON_NET_WEALTH) -= old + 1;
		finance->com_year(COMMON_NET_WEALTH) -= old + 1;
	}

	if(world && world->get_message()) {
		cbuffer_t buf;
		buf.printf(translator::translate("%s\nwas liquidated."), get_name());
		world->get_message()->add_message(buf.get_str(), koord::invalid, message_t::news_company, news_color(), NO_IMAGE);
	}
}


// The maintenance leaves one company and enters the other, so the sum over both stays the same.
// The world and its public company must exist.
void player_t::hand_over(obj_t *obj, sint64 maintenance, waytype_t wt)
{
	player_t *pub = karte_t::world->get_public_player();
	add_maintenance(-maintenance, wt);
	pub->add_maintenance(maintenance, wt);
	obj->set_owner(pub);
}


// Needs a world and a public company other than this one, which ai_bankrupt checks before the
// call.
void player_t::liquidate_map()
{
	karte_t *world = karte_t::world;
	player_t *pub = world->get_public_player();
	const koord size = world->get_size();
	for(sint16 y = 0; y < size.y; y++) {
		for(sint16 x = 0; x < size.x; x++) {
			planquadrat_t *plan = world->access_nocheck(koord(x, y));
			// Grounds can be taken out of the square inside the loop, so they are visited from the
			// highest index down.
			for(sint32 g = (sint32)plan->get_boden_count() - 1; g >= 0; g--) {
				grund_t *gr = plan->get_boden_bei((uint8)g);
				if(!gr) {
					continue;
				}
				// Bridges and tunnels stay standing: the public service
				// takes their pieces and ways over below.
				const bool carried = gr->ist_bruecke() || gr->ist_tunnel();
				for(sint32 i = (sint32)gr->obj_count() - 1; i >= 0; i--) {
					// Removing a building can take several objects off the tile at once. If 5
					// objects shrink to 2 at index 4, the indices 3 and 2 are skipped and the loop
					// goes on at 1.
					if(i >= gr->obj_count()) {
						continue;
					}
					obj_t *obj = gr->obj_bei((uint8)i);
					if(obj->get_owner() != this) {
						continue;
					}
					const sint16 typ = obj->get_typ();
					switch(typ) {
						case obj_t::gebaeude: {
							// The whole building goes, and the square may get
							// a new surface.
							hausbauer_t::remove(this, static_cast<gebaeude_t *>(obj));
							gr = plan->get_boden_bei((uint8)g);
							if(!gr) {
								i = 0;
							}
							break;
						}
						case obj_t::bruecke: {
							const bridge_desc_t *desc = static_cast<bruecke_t *>(obj)->get_desc();
							// Without a descriptor only the owner changes; a maintenance of 0
							// leaves both sums as they were.
							hand_over(obj, desc ? desc->get_maintenance() : 0, desc ? desc->get_waytype() : ignore_wt);
							break;
						}
						case obj_t::tunnel: {
							const tunnel_desc_t *desc = static_cast<tunnel_t *>(obj)->get_desc();
							hand_over(obj, desc ? desc->get_maintenance() : 0, desc ? desc->get_finance_waytype() : ignore_wt);
							break;
						}
						case obj_t::leitung:
							if(gr->ist_bruecke()) {
								const way_desc_t *desc = static_cast<leitung_t *>(obj)->get_desc();
								hand_over(obj, desc ? desc->get_maintenance() : 0, powerline_wt);
							}
							else {
								obj->cleanup(this);
								delete obj;
							}
							break;
						case obj_t::way: {
							weg_t *way = static_cast<weg_t *>(obj);
							const waytype_t wt = way->get_waytype();
							// As in ai_bankrupt, the way on a bridge or in a tunnel changes hands
							// without moving maintenance.
							if(carried) {
								obj->set_owner(pub);
							}
							else if(wt == road_wt || wt == water_wt) {
								// Roads and waterways stay usable for everybody and go to the
								// public service with their upkeep. Ways of other types are taken
								// off the map below.
								const way_desc_t *desc = way->get_desc();
								hand_over(obj, desc ? desc->get_maintenance() : 0, desc ? desc->get_finance_waytype() : wt);
							}
							else {
								gr->weg_entfernen(wt, true);
							}
							break;
						}
						case obj_t::old_dummy:
						case obj_t::raucher:
						case obj_t::pillar:
						case obj_t::maglevdepot:
							obj->set_owner(pub);
							break;
						case obj_t::signal:
						case obj_t::bahndepot:
						case obj_t::strassendepot:
						case obj_t::schiffdepot:
						case obj_t::pumpe:
						case obj_t::senke:
						case obj_t::roadsign:
						case obj_t::airdepot:
						case obj_t::monoraildepot:
						case obj_t::tramdepot:
						case obj_t::wayobj:
						case obj_t::label:
							obj->cleanup(this);
							delete obj;
							break;
						default:
							// Everything else simply changes hands.
							obj->set_owner(pub);
							break;
					}
					// The ground may have vanished together with its building. Leaving the loop
					// here keeps the null pointer from being used for the remaining objects.
					if(!gr) {
						break;
					}
				}
				// The ground of the map itself stays even when empty. Other grounds, once bare,
				// are first taken out of the square and then freed, so the square does not keep a
				// dangling pointer.
				if(gr && !gr->ist_karten_boden() && gr->obj_count() == 0) {
					plan->boden_entfernen(gr);
					delete gr;
				}
			}
		}
	}
}


// --- undo ---

bool player_t::undo_accepts_object(sint16 obj_type, bool flying_aircraft, waytype_t undo_wt)
{
	// Types not listed here refuse the undo, so a new kind of object blocks it until it is added.
	switch(obj_type) {
		case OBJ_CURSOR:
		case OBJ_CLOUD:
		case OBJ_SYNC_CLOUD:
		case OBJ_ASYNC_CLOUD:
		case OBJ_POWERLINE:
		case OBJ_PILLAR:
		case OBJ_WAY:
		case OBJ_LABEL:
		case OBJ_CROSSING:
		case OBJ_PEDESTRIAN:
		case OBJ_CITYCAR:
		case OBJ_MOVINGOBJ:
			return true;
		case OBJ_AIRCRAFT:
			// An aircraft on the ground stands in the way only if an air way is to be undone: it
			// blocks undoing a runway but not a road. A flying one does not block either.
			return flying_aircraft || undo_wt != air_wt;
		default:
			return false;
	}
}


void player_t::init_undo(waytype_t wt, uint16 max)
{
	dbg->message("player_t::int_undo()", "undo tiles %i", max);
	last_built.clear();
	// The capacity also serves as the sign that recording is possible, see add_undo. One entry
	// more than asked for is reserved, so max 10 gives 11 and even max 0 leaves room for one.
	if(last_built.get_size() < (uint32)max + 1) {
		last_built.resize((uint32)max + 1);
	}
	// With max 0 the list is emptied but the type of the last undo is kept.
	if(max > 0) {
		undo_type = wt;
	}
}


void player_t::add_undo(koord3d pos)
{
	// This tests the reserved capacity, not the number of entries: until init_undo or a load has
	// made room, positions are dropped.
	if(last_built.get_size() > 0) {
		last_built.append(pos);
	}
}


sint64 player_t::undo()
{
	// The grounds do not carry their objects yet, so no recorded tile can be
	// checked: refuse rather than remove what may have changed.
	last_built.clear();
	return 0;
}


// --- other ---

namespace {

// The compatible sound of a refused tool.
const int TOOL_ERROR_SOUND = 10;

} // namespace


void player_t::tell_tool_result(tool_t *tool, koord3d, const char *error)
{
	// Results for companies not played on this machine give neither sound nor window.
	if(!karte_t::world || karte_t::world->get_active_player() != this) {
		return;
	}
	// Null means success, an empty text a refusal without any notice, and other texts are shown
	// together with the error sound.
	if(error == nullptr) {
		if(tool && tool->success_sound >= 0) {
			sound_play((uint16)tool->success_sound, 255);
		}
		return;
	}
	if(*error == 0) {
		return;
	}
	if(sound_desc_t::compatible_sound_id[TOOL_ERROR_SOUND] >= 0) {
		sound_play((uint16)sound_desc_t::compatible_sound_id[TOOL_ERROR_SOUND], 255);
	}
	window_services().show_tool_error(error);
}


void player_t::report_vehicle_problem(convoihandle_t cnv, koord3d)
{
	dbg->message("player_t::report_vehicle_problem", "Vehicle %i: state unknown", cnv.is_bound() ? (int)cnv.get_id() : 0);
}


void player_t::rotate90(sint16 y_size)
{
	simlinemgmt.rotate90(y_size);
	// The invalid position is a marker and must not be turned, or it would become an ordinary
	// looking coordinate. With y_size 63, position (10, 20) moves to (43, 10).
	if(headquarter_pos != koord::invalid) {
		headquarter_pos = koord((sint16)(y_size - headquarter_pos.y), headquarter_pos.x);
	}
}


void player_t::rdwr(loadsave_t *file)
{
	// Loading and saving share this one path, so the order of the calls is the file format. A
	// field added or moved needs a version check, or older files are read out of step.
	file->start_tag("spieler_t");

	if(file->get_version() <= 112004) {
		// The accessors return copies, so the values pass through locals. When saving, the same
		// values are simply set again.
		sint64 balance = finance->get_account_balance();
		sint32 overdrawn = finance->get_account_overdrawn();
		file->rdwr_longlong(balance);
		file->rdwr_long(overdrawn);
		finance->set_account_balance(balance);
		finance->set_account_overdrawn(overdrawn);
	}
	sint32 ignored = 0;
	if(file->get_version() <= 100999) {
		// Fields no longer used are still read so that the following ones are found in their
		// place; when saving they are written as 0.
		file->rdwr_long(ignored);
	}
	sint32 halt_count = 0;
	if(file->get_version() <= 99008) {
		// These files hold one colour number for both colours. A stored 3 gives 6 as the first and
		// 30 as the second; an odd first colour is rounded down, 7 being saved as 3 and loaded as
		// 6.
		sint32 colour = player_color_1 / 2;
		file->rdwr_long(colour);
		if(file->is_loading()) {
			player_color_1 = (uint8)(colour * 2);
			player_color_2 = (uint8)(colour * 2 + 24);
		}
	}
	else {
		file->rdwr_byte(player_color_1);
		file->rdwr_byte(player_color_2);
	}
	if(file->get_version() <= 99007) {
		file->rdwr_long(halt_count);
	}
	if(file->get_version() <= 112002) {
		file->rdwr_long(ignored);
	}

	finance->rdwr(file);

	file->rdwr_bool(active);

	if(file->get_version() <= 99013) {
		file->rdwr_long(ignored);
		file->rdwr_long(ignored);
	}
	if(file->get_version() <= 100999) {
		for(int i = 0; i < 4; i++) {
			file->rdwr_long(ignored);
		}
		koord dummy;
		dummy.rdwr(file);
		dummy.rdwr(file);
	}

	if(file->is_loading()) {
		dbg->message("player_t::rdwr()", "player %i: loading %i halts.", player_nr, halt_count);
		if(halt_count > 0) {
			// Stop records of such old files are not readable yet.
			dbg->fatal("player_t::rdwr()", "player %i: %i stops of this old format cannot be read", player_nr, halt_count);
		}
		// Recorded positions belong to the map before loading and are dropped. Room for one entry
		// is kept, so that add_undo accepts a position.
		last_built.clear();
		if(last_built.get_size() == 0) {
			last_built.resize(1);
		}
	}

	if(before(file, 86004)) {
		if(file->is_loading()) {
			headquarter_level = 0;
			headquarter_pos = koord::invalid;
		}
	}
	else {
		file->rdwr_long(headquarter_level);
		headquarter_pos.rdwr(file);
		// A negative level marks a record without a usable headquarters, so level and position are
		// reset together.
		if(file->is_loading() && headquarter_level < 0) {
			headquarter_level = 0;
			headquarter_pos = koord::invalid;
		}
	}

	if(!before(file, 88003)) {
		simlinemgmt.rdwr(file, this);
	}

	if(!before(file, 102003)) {
		for(uint8 &b : pwd_hash) {
			file->rdwr_byte(b);
		}
		if(file->is_loading()) {
			// The lock is worked out only when the file holds a hash; with older files both keep
			// the values they had before loading.
			locked = false;
			for(uint8 b : pwd_hash) {
				locked |= b != 0;
			}
		}
	}

	// Older files leave the name as it was, which for a new company is the numbered default. The
	// same holds for the age below, which then stays at 0.
	if(!before(file, 102004)) {
		file->rdwr_str(player_name_buf, sizeof(player_name_buf));
	}

	if(!before(file, 112002)) {
		file->rdwr_short(player_age);
	}

	file->end_tag("spieler_t");
}


// Runs after rdwr, once the convoys and depots that calc_assets goes through are there. The assets
// must be counted before the derived columns, the same order as in new_month.
void player_t::finish_rd()
{
	simlinemgmt.finish_rd();
	display_set_player_color_scheme(player_nr, player_color_1, player_color_2);
	calc_assets();
	finance->calc_finance_history();
}
