#ifndef SCRIPT_API_API_PLAYER_H
#define SCRIPT_API_API_PLAYER_H

// The native side of player_x (see export_player in api.h).

#include "api_command.h"

#include "../../tpl/vector_tpl.h"

namespace script_api {

// 25 values of one account column, row 0 (this month or year) first: the
// vehicle accounts of a transport type 0..10, the common accounts for any
// other type. Money in whole units (+50, then /100 toward zero), counts as
// they stand. Empty for no company or a column outside the accounts. One
// array shared by every call, refilled each time.
const vector_tpl<sint64> &get_player_stat(player_t *player, sint32 column, sint32 tt, bool monthly);

// The commands behind set_name, create_line and book_cash.
call_tool_init player_set_name(player_t *player, const char *name);
call_tool_init player_create_line(player_t *player, waytype_t wt);
call_tool_init player_book_account(player_t *player, sint32 amount);

} // namespace script_api

#endif
