// The script class player_x: a company's name, headquarters, accounts and
// lines, and the commands that rename it, create a line for it or book
// money to it.

#include "api_player.h"

#include "api.h"

#include "../api_class.h"
#include "../api_function.h"
#include "../../dataobj/translator.h"
#include "../../kelline.h"
#include "../../kelworld.h"
#include "../../player/finance.h"
#include "../../player/kelplay.h"

#include <cstdio>

namespace script_api {

// Lets a transport type cross between script and native code as a plain integer.
template<> struct param<transport_type> {
	static transport_type get(HSQUIRRELVM vm, SQInteger index)
	{
		const uint16 tt = param<uint16>::get(vm, index);
		// Clamps large numbers to the last accepted type, so 65535 becomes TT_POWERLINES and the
		// result never lies above that value.
		return (transport_type)(tt > (uint16)TT_POWERLINES ? (uint16)TT_POWERLINES : tt);
	}
	static SQInteger push(HSQUIRRELVM vm, transport_type tt)
	{
		sq_pushinteger(vm, (SQInteger)tt);
		return 1;
	}
	static const char *typemask() { return "i"; }
	static std::string squirrel_type() { return "integer"; }
};

// Collects one account's history, one entry per month or year starting at row 0. A null player or
// a column outside the chosen table gives an empty list rather than an error.
const vector_tpl<sint64> &get_player_stat(player_t *player, sint32 column, sint32 tt, bool monthly)
{
	// One list is shared by all calls: the next call clears it, so a caller must finish with the
	// returned reference, or copy it, before asking again.
	static vector_tpl<sint64> result;
	result.clear();
	// A transport type in range selects the vehicle table; anything else, such as -1, selects the
	// common one. The column is then checked against that table's own size, since the two differ.
	const bool vehicle = tt >= TT_ALL && tt < TT_MAX;
	if(!player || column < 0 || column >= (vehicle ? (sint32)ACCT_MAX : (sint32)COMMON_MAX)) {
		return result;
	}
	finance_t *finance = player->get_finance();
	finance->calc_finance_history();
	// Transported amounts and convoy numbers are counts and stay unscaled. Other values are
	// divided by 100 after adding 50, so 12345 gives 123 and 12350 gives 124.
	const bool count = vehicle ? column >= ACCT_TRANSPORTED_PAX && column <= ACCT_TRANSPORTED : column == COMMON_CONVOYS;
	const int rows = monthly ? MAX_PLAYER_HISTORY_MONTHS : MAX_PLAYER_HISTORY_YEARS;
	for(int row = 0; row < rows; row++) {
		sint64 v;
		if(vehicle) {
			v = monthly ? finance->get_history_veh_month((transport_type)tt, row, column)
			            : finance->get_history_veh_year((transport_type)tt, row, column);
		}
		else {
			v = monthly ? finance->get_history_com_month(row, column) : finance->get_history_com_year(row, column);
		}
		// Whole currency units, the division truncating toward zero.
		result.append(count ? v : (v + 50) / 100);
	}
	return result;
}

call_tool_init player_set_name(player_t *player, const char *name)
{
	return command_rename(player, 'p', (uint32)player->get_player_nr(), name);
}

call_tool_init player_create_line(player_t *player, waytype_t wt)
{
	const kelline_t::linetype lt = kelline_t::waytype_to_linetype(wt);
	// A waytype without a line type yields a call that carries only an error text and names no
	// tool.
	if(lt == kelline_t::MAX_LINE_TYPE) {
		call_tool_init call;
		call.error = "Invalid waytype provided";
		return call;
	}
	char text[64];
	// The line type is written twice: a value of 3 gives "c,0,3,0,0|3|".
	snprintf(text, sizeof(text), "c,0,%i,0,0|%i|", (int)lt, (int)lt);
	return call_tool_init(nullptr, SIMPLE_TOOL | TOOL_CHANGE_LINE, text, 0, player);
}

// The receiving company travels in the text, because the call itself is made in the public
// player's name. Company 2 with an amount of -500 gives "$,2,-500".
call_tool_init player_book_account(player_t *player, sint32 amount)
{
	char text[64];
	snprintf(text, sizeof(text), "$,%i,%i", (int)player->get_player_nr(), (int)amount);
	// Only the public service may hand out money.
	return call_tool_init(nullptr, SIMPLE_TOOL | TOOL_CHANGE_PLAYER, text, 0,
	                      karte_t::world ? karte_t::world->get_public_player() : nullptr);
}

} // namespace script_api

namespace {

using namespace script_api;

SQInteger player_get_my_player(HSQUIRRELVM vm)
{
	return param<player_t *>::push(vm, get_my_player(vm));
}

SQInteger player_export_line_list(HSQUIRRELVM vm)
{
	player_t *player = param<player_t *>::get(vm, 1);
	if(!player) {
		return -1;
	}
	// Builds the instance with no constructor arguments and leaves it on the stack top; the
	// company number is stored in it afterwards.
	if(SQ_FAILED(prepare_constructor(vm, "line_list_x")) || SQ_FAILED(finish_instance(vm, 0))) {
		return -1;
	}
	sq_pushstring(vm, "player_id", -1);
	sq_pushinteger(vm, (sint8)player->get_player_nr());
	// Set only where the class declares the slot.
	if(SQ_FAILED(sq_set(vm, -3))) {
		// A failed set leaves key and value on the stack; both must go so that the instance is on
		// top as the return value.
		sq_pop(vm, 2);
	}
	return 1;
}

sint16 get_headquarter_level(player_t *player)
{
	return (sint16)player->get_headquarter_level();
}

koord get_headquarter_pos(player_t *player)
{
	return player->get_headquarter_pos();
}

const char *get_name(player_t *player)
{
	// The stored name goes through the translator, so scripts may see a text other than the one
	// stored.
	return translator::translate(player->get_name());
}

double get_current_cash(player_t *player)
{
	return player->get_account_balance_as_double();
}

sint64 get_current_net_wealth(player_t *player)
{
	return player->get_finance()->get_netwealth();
}

sint64 get_current_maintenance(player_t *player, transport_type tt)
{
	return player->get_finance()->get_maintenance_with_bits(tt);
}

// The statistics methods and their accounts, in registration order; a
// transport type of -1 stands for the common accounts.
const struct {
	const char *name;
	// Its meaning depends on tt: an ACCT_ index beside a transport type, a COMMON_ index beside
	// -1. Mixing them would read a different account.
	sint32 column;
	sint32 tt;
} statistics[] = {
	{"get_construction", ACCT_CONSTRUCTION, TT_ALL},
	{"get_vehicle_maint", ACCT_RUNNING_COST, TT_ALL},
	{"get_new_vehicles", ACCT_NEW_VEHICLES, TT_ALL},
	{"get_income", ACCT_INCOME, TT_ALL},
	{"get_maintenance", ACCT_MAINTENANCE, TT_ALL},
	{"get_assets", ACCT_ASSETS, TT_ALL},
	{"get_cash", COMMON_CASH, -1},
	{"get_net_wealth", COMMON_NET_WEALTH, -1},
	{"get_profit", ACCT_PROFIT, TT_ALL},
	{"get_operating_profit", ACCT_OPERATING_PROFIT, TT_ALL},
	{"get_margin", ACCT_MARGIN, TT_ALL},
	{"get_transported", ACCT_TRANSPORTED, TT_ALL},
	{"get_powerline", ACCT_REVENUE, TT_POWERLINES},
	{"get_transported_pax", ACCT_TRANSPORTED_PAX, TT_ALL},
	{"get_transported_mail", ACCT_TRANSPORTED_MAIL, TT_ALL},
	{"get_transported_goods", ACCT_TRANSPORTED_GOODS, TT_ALL},
	{"get_convoys", COMMON_CONVOYS, -1},
	{"get_way_tolls", ACCT_WAY_TOLLS, TT_ALL},
};

} // namespace


// Scenario scripts get book_cash but not self; other scripts get self but not book_cash.
void export_player(HSQUIRRELVM vm, bool scenario)
{
	begin_class(vm, "player_x", "extend_get,ingame_object");
	export_is_valid<player_t *>(vm);
	if(!scenario) {
		register_function(vm, &player_get_my_player, "self", 0, nullptr, true);
	}
	register_method(vm, &get_headquarter_level, "get_headquarter_level", true);
	register_method(vm, &get_headquarter_pos, "get_headquarter_pos", true);
	register_method(vm, &get_name, "get_name", true);
	register_method(vm, &player_set_name, "set_name", true);
	for(const auto &s : statistics) {
		// The bound values fill the parameters after the player, in the order column, tt, monthly.
		// They must match get_player_stat's signature, and the fixed true makes every one of these
		// methods return months.
		register_method_fv(vm, &get_player_stat, s.name, freevariable3<sint32, sint32, bool>(s.column, s.tt, true), true);
	}
	if(scenario) {
		register_method(vm, &player_book_account, "book_cash", true);
	}
	register_method(vm, &get_current_cash, "get_current_cash", true);
	register_method(vm, &get_current_net_wealth, "get_current_net_wealth", true);
	// TT_ALL is bound here, so scripts pass no transport type.
	register_method_fv(vm, &get_current_maintenance, "get_current_maintenance", freevariable<transport_type>(TT_ALL),
	                   true);
	// Registered as a raw function because it works on the VM stack itself, reading the player
	// from index 1.
	register_function(vm, &player_export_line_list, "get_line_list", 1, "t|x|y");
	register_method(vm, &player_create_line, "create_line", true);
	end_class(vm);
}
