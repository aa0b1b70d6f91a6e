// The company list.

#include "ki_kontroll.h"

#include <algorithm>
#include <cstdio>

#include "../dataobj/environment.h"
#include "../dataobj/scenario.h"
#include "../dataobj/translator.h"
#include "../display/kelgraph_text.h"
#include "../utils/palette.h"
#include "../ifc/window_services.h"
#include "../keltool.h"
#include "../kelworld.h"
#include "../network/network.h"
#include "../network/network_cmd_ingame.h"
#include "../player/ai_scripted.h"
#include "../player/kelplay.h"
#include "../unicode.h"
#include "../utils/kelstring.h"
#include "../utils/log.h"
#include "ai_selector.h"
#include "gui_theme.h"
#include "kelwin.h"
#include "messagebox.h"
#include "money_frame.h"
#include "password_frame.h"

namespace {

// Builds one row of controls for each of the 15 company slots and passes clicks on them to the
// world, to a tool or to another window. The constructor lays out the rows, update_data() swaps
// controls when a slot was filled or emptied, and draw() refreshes balances, colours and pressed
// states. Controls enter or leave the window through show(), whose set of shown controls must
// match the window's components. An empty slot has the kind selector in the place where a filled
// slot has its name button, and the visibility of these two tells update_data() which state the
// row was last in.
const char *const kind_names[5] = { "slot empty", "Manual (Human)", "Goods AI", "Passenger AI", "Scripted AI's" };
const sint16 WINDOW_WIDTH = 300;

// The mask keeps the index within 0 to 255, so a sum such as a player colour plus 4 cannot run
// past that range.
system_color_t palette(uint32 n) { return specialcolormap_all_day[n & 0xFF]; }

// Takes null as well, because draw() calls it for empty slots, which get the same colour as an
// unlocked company. A locked company has a colour of its own while its unlock is pending.
system_color_t lock_color(const player_t *p)
{
	if(p == nullptr || !p->is_locked()) {
		return palette(140);
	}
	return palette(p->is_unlock_pending() ? 171 : 131);
}

// The cast of a null pointer gives null, so an empty slot yields false. action_triggered() relies
// on this after a creation that left the slot empty.
bool is_scripted_without_script(const player_t *p)
{
	const ai_scripted_t *ai = dynamic_cast<const ai_scripted_t *>(p);
	return ai && !ai->has_script();
}

void open_script_chooser(uint8 nr)
{
	// Each slot has its own window number, slot 3 for example the base plus 3. A second request
	// for a slot thus finds the open chooser and raises it, while choosers of different slots can
	// be open together.
	const ptrdiff_t magic = (ptrdiff_t)wmagic_ai_selector + nr;
	if(gui_frame_t *open = win_get_magic(magic)) {
		top_win(open);
		return;
	}
	create_win(new ai_selector_t(nr), wt_info, magic);
}

}


// Works without a world too: every slot then counts as empty with kind 0. The window width is
// fixed, and the height comes from the y position reached after the last row.
ki_kontroll_t::ki_kontroll_t() :
	gui_frame_t(translator::translate("Spielerliste"))
{
	karte_t *welt = karte_t::world;
	const sint16 L = gui_theme_t::gui_frame_left, T = gui_theme_t::gui_frame_top;
	const sint16 bh = gui_theme_t::gui_button_size.h, hs = gui_theme_t::gui_hspace, vs = gui_theme_t::gui_vspace;
	const sint16 name_w = (sint16)std::max<sint32>(125, gui_theme_t::gui_button_size.w);
	const bool network = env_t::networkmode;
	const player_t *public_service = welt ? welt->get_public_player() : nullptr;
	const bool public_locked = public_service && public_service->is_locked();

	sint16 y = T;
	for(int i = 0; i < SLOTS; i++) {
		const player_t *p = welt ? welt->get_player((uint8)i) : nullptr;
		sint16 x = L;
		const sint16 check_y = (sint16)(y + (bh - gui_theme_t::gui_checkbox_size.h) / 2);
		if(i >= 2) {
			// a checkbox without a text is as wide as its box, not as one
			// with a text; the switch-to button follows right of it
			player_active[i].init(button_t::square_state, nullptr, scr_coord(x, check_y), gui_theme_t::gui_checkbox_size);
			player_active[i].attach_listener(this);
		}
		// The width of the checkbox is added for slots 0 and 1 as well, which have none, so that
		// the columns line up in all rows.
		x = (sint16)(x + gui_theme_t::gui_checkbox_size.w + hs);

		player_change_to[i].init(button_t::arrow_right_state, nullptr,
		                         scr_coord(x, (sint16)(y + (bh - gui_theme_t::gui_arrow_right_size.h) / 2)));
		player_change_to[i].attach_listener(this);
		if(p && change_allowed() && scenario_allows()) {
			show(&player_change_to[i], true);
		}
		x = (sint16)(x + gui_theme_t::gui_arrow_right_size.w + hs);

		player_get_finances[i].init(button_t::box, "", scr_coord(x, y), scr_size(name_w, bh));
		player_get_finances[i].set_no_translate(true);
		player_get_finances[i].background_color = palette(8 * i + 4);
		player_get_finances[i].attach_listener(this);

		gui_combobox_t &sel = player_select[i];
		// The selector gets the same place and size as the name button, so only one of the two may
		// be visible at a time.
		sel.set_pos(scr_coord(x, y));
		sel.set_size(scr_size(name_w, bh));
		// The list is filled before the stored kind is selected below, since filling clears the
		// entries. Only a network game with a locked public company gets the short list.
		fill_kinds(i, !network || !public_locked);
		sel.set_focusable(false);
		sel.set_selection(welt ? welt->get_settings().get_player_type((uint8)i) : 0);
		sel.attach_listener(this);

		if(p) {
			player_get_finances[i].set_text(p->get_name());
			show(&player_get_finances[i], true);
			sel.set_visible(false);
		}
		else {
			if(scenario_allows()) {
				show(&sel, true);
			}
			// Hiding the button also records the slot as empty. update_data() acts on the change
			// to an empty slot only while this button is still visible.
			player_get_finances[i].set_visible(false);
		}

		player_lock[i].init(button_t::box, "", scr_coord((sint16)(x + hs + name_w), y), scr_size(bh, bh));
		player_lock[i].enabled = p != nullptr;
		player_lock[i].attach_listener(this);
		if(scenario_allows()) {
			show(&player_lock[i], true);
		}

		account_str[i][0] = 0;
		ai_income[i].set_align(gui_label_t::money);
		ai_income[i].set_text_pointer(account_str[i]);
		// This x is the one of the lock button and only provisional; draw() moves the balance to
		// the right edge and keeps just the y.
		ai_income[i].set_pos(scr_coord((sint16)(x + hs + name_w), (sint16)(y + (bh - large_font_total_height) / 2)));
		show(&ai_income[i], true);

		y = (sint16)(y + bh + vs);
	}
	freeplay.init(button_t::square_state, "freeplay mode", scr_coord(L, y));
	freeplay.attach_listener(this);
	show(&freeplay, true);

	set_windowsize(scr_size(WINDOW_WIDTH,
	                        (sint16)(y + std::max<sint32>(large_font_total_height, gui_theme_t::gui_checkbox_size.h) +
	                                 gui_theme_t::gui_titlebar_height + gui_theme_t::gui_frame_bottom)));
	update_data();
}


ki_kontroll_t::~ki_kontroll_t()
{
}


uint32 ki_kontroll_t::get_rdwr_id()
{
	return (uint32)wmagic_player_list;
}


// Does nothing when the control is already in the wanted state, so callers can repeat a request
// freely. Without the test a second call with true would add the same component twice.
void ki_kontroll_t::show(gui_component_t *comp, bool yesno)
{
	if(yesno == (shown.count(comp) != 0)) {
		return;
	}
	if(yesno) {
		add_component(comp);
		shown.insert(comp);
	}
	else {
		remove_component(comp);
		shown.erase(comp);
	}
}


// Membership alone is not enough, and neither is visibility: the selector of an empty slot is
// visible but not in the window when the scenario forbids switching.
bool ki_kontroll_t::is_shown(const gui_component_t *comp) const
{
	return shown.count(comp) != 0 && comp->is_visible();
}


// One of two conditions is enough: the setting permits the change, or a public company exists and
// is not locked. Without a world the answer is no.
bool ki_kontroll_t::change_allowed() const
{
	const karte_t *welt = karte_t::world;
	if(welt == nullptr) {
		return false;
	}
	const player_t *public_service = welt->get_public_player();
	return welt->get_settings().get_allow_player_change() || (public_service && !public_service->is_locked());
}


// Only a scripted scenario is asked; without a world or a script the answer is yes. The question
// names no player, so it does not depend on the slot.
bool ki_kontroll_t::scenario_allows() const
{
	const karte_t *welt = karte_t::world;
	scenario_t *scen = welt ? welt->get_scenario() : nullptr;
	return scen == nullptr || !scen->is_scripted() ||
		scen->is_tool_allowed(nullptr, (uint16)(TOOL_SWITCH_PLAYER | SIMPLE_TOOL), invalid_wt);
}


void ki_kontroll_t::fill_kinds(int i, bool all)
{
	gui_combobox_t &sel = player_select[i];
	const sint32 selected = sel.get_selection();
	sel.clear_elements();
	const int count = all ? 5 : 2;
	// The position in the list is the kind number itself, which goes unchanged into the settings
	// and the create command. Reordering kind_names would therefore change which company is
	// created.
	for(int k = 0; k < count; k++) {
		sel.append_element(new gui_scrolled_list_t::const_text_scrollitem_t(translator::translate(kind_names[k]),
		                                                                      gui_theme_t::gui_color_text));
	}
	sel.set_max_size(scr_size(sel.get_size().w, (sint16)(gui_theme_t::gui_button_size.h + count * large_font_total_height + 4)));
	// The old choice survives only if the new list still has it: kind 1 stays when the list
	// shrinks from five entries to two, kind 3 becomes 0.
	sel.set_selection(selected >= 0 && selected < count ? selected : 0);
}


// Controls are swapped only when a slot has changed between empty and filled since the last call.
// Texts, colours and checkboxes are brought up to date on every call.
void ki_kontroll_t::update_data()
{
	karte_t *welt = karte_t::world;
	if(welt == nullptr) {
		return;
	}
	const player_t *public_service = welt->get_public_player();
	const bool public_locked = public_service && public_service->is_locked();
	for(int i = 0; i < SLOTS; i++) {
		player_t *p = welt->get_player((uint8)i);
		gui_combobox_t &sel = player_select[i];
		if(p == nullptr) {
			if(player_get_finances[i].is_visible()) {
				player_get_finances[i].set_visible(false);
				show(&player_get_finances[i], false);
				show(&player_change_to[i], false);
				sel.set_visible(true);
				if(scenario_allows()) {
					show(&sel, true);
				}
			}
			if(i >= 2) {
				const sint32 kind = sel.get_selection();
				// The checkbox of an empty slot creates the company, so it appears only once a
				// kind other than 0 is chosen.
				show(&player_active[i], kind >= 1 && kind <= 4);
			}
			if(env_t::networkmode) {
				// The number of entries tells which list is in place. Refilling only on a mismatch
				// avoids rebuilding the selector at each call.
				if(!public_locked && sel.count_elements() == 2) {
					fill_kinds(i, true);
				}
				else if(public_locked && sel.count_elements() == 5) {
					fill_kinds(i, false);
				}
			}
			player_lock[i].enabled = false;
		}
		else {
			if(sel.is_visible()) {
				sel.set_visible(false);
				show(&sel, false);
				player_get_finances[i].set_visible(true);
				show(&player_get_finances[i], true);
				if(change_allowed()) {
					show(&player_change_to[i], true);
				}
			}
			button_t &name = player_get_finances[i];
			// a new type would give the button the theme's width
			const scr_size name_size = name.get_size();
			if(is_scripted_without_script(p)) {
				name.set_typ(button_t::roundbox);
				// Translation is on just for this fixed text and off again right after, so that a
				// company name set in the other branch is not taken for a text to translate.
				name.set_no_translate(false);
				name.set_text("Load scripted AI");
				name.set_no_translate(true);
			}
			else {
				name.set_typ(button_t::box);
				name.set_text(p->get_name());
			}
			name.set_size(name_size);
			name.background_color = palette(p->get_player_color1() + 4);
			player_lock[i].background_color = lock_color(p);
			player_lock[i].enabled = true;
			if(i >= 2) {
				show(&player_active[i], p->get_ai_id() != 1);
			}
		}
	}
}


// Refreshes the states first and calls the base class last, so that the controls are drawn with
// the values of this frame. It neither adds nor removes controls.
void ki_kontroll_t::draw(scr_coord pos, scr_size size)
{
	karte_t *welt = karte_t::world;
	if(welt == nullptr) {
		gui_frame_t::draw(pos, size);
		return;
	}
	const settings_t &s = welt->get_settings();
	const player_t *public_service = welt->get_public_player();
	freeplay.pressed = s.is_freeplay();
	// Stricter than change_allowed(): here the setting must permit the change and the public
	// company must not be locked. A missing public company does not block it.
	freeplay.enabled = !(public_service && public_service->is_locked()) && s.get_allow_player_change();

	for(int i = 0; i < SLOTS; i++) {
		const player_t *p = welt->get_player((uint8)i);
		player_change_to[i].pressed = false;
		if(i >= 2) {
			player_active[i].pressed = p && p->is_active();
		}
		player_lock[i].background_color = lock_color(p);
		if(p == nullptr) {
			account_str[i][0] = 0;
			continue;
		}
		const double cash = p->get_account_balance_as_double();
		system_color_t color = cash < 0 ? gui_theme_t::gui_color_text_minus : gui_theme_t::gui_color_text_plus;
		// Net wealth decides here, not cash: a company with -500 in its account but positive net
		// wealth still shows its balance, in the colour for negative amounts. The public company
		// and free play are exempt.
		if(!p->is_public_service() && !s.is_freeplay() && p->get_finance()->get_history_com_year(0, COMMON_NET_WEALTH) < 0) {
			utf8_copy_cut(account_str[i], translator::translate("Company bankrupt"), sizeof(account_str[i]));
			color = gui_theme_t::gui_color_text_minus;
		}
		else {
			char text[NUMBER_TEXT_SIZE];
			money_to_string(text, cash);
			utf8_copy_cut(account_str[i], text, sizeof(account_str[i]));
		}
		ai_income[i].set_text_pointer(account_str[i], false);
		ai_income[i].set_color(color);
		ai_income[i].set_pos(scr_coord((sint16)(get_windowsize().w - 25 - gui_theme_t::gui_frame_right), ai_income[i].get_pos().y));
	}
	const uint8 active = welt->get_active_player_nr();
	// The loop has released all arrows, so exactly one is pressed afterwards. The test keeps a
	// company number of 15 or more from indexing past the arrays.
	if(active < SLOTS) {
		player_change_to[active].pressed = true;
	}
	gui_frame_t::draw(pos, size);
}


// Finds the control by comparing addresses, slot by slot, and looks the company up anew for each
// event instead of keeping pointers between clicks. Every path returns true.
bool ki_kontroll_t::action_triggered(gui_action_creator_t *comp, value_t value)
{
	karte_t *welt = karte_t::world;
	if(welt == nullptr) {
		return true;
	}
	if(comp == &freeplay) {
		welt->call_change_player_tool(karte_t::PLAYER_CMD_FREEPLAY, 255, 0, false);
		return true;
	}
	for(int i = 0; i < SLOTS; i++) {
		player_t *p = welt->get_player((uint8)i);
		if(i >= 2 && comp == &player_active[i]) {
			if(p == nullptr) {
				welt->call_change_player_tool(karte_t::PLAYER_CMD_CREATE, (uint8)i, (uint16)player_select[i].get_selection(), false);
				// The pointer was null before the command and must be fetched again. It can still
				// be null here, in which case the lock stays disabled and no chooser opens.
				p = welt->get_player((uint8)i);
				player_lock[i].enabled = p != nullptr;
				if(is_scripted_without_script(p)) {
					open_script_chooser((uint8)i);
				}
			}
			else {
				if(!env_t::networkmode && !p->is_active()) {
					// a script switched on again starts from its file, with its data
					if(ai_scripted_t *ai = dynamic_cast<ai_scripted_t *>(p)) {
						// Happens only in a local game and only when switching on. A failed reload
						// is reported in a window, and the switch command below is sent all the
						// same.
						if(const char *err = ai->reload_script()) {
							dbg->warning("ki_kontroll_t::action_triggered()", "%s", err);
							create_win(new news_img(translator::translate(err)), wt_info, wmagic_none);
						}
					}
				}
				char param[32];
				// For slot 3 with a company that is switched off this gives "a,3,1", and "a,3,0"
				// if it is on.
				snprintf(param, sizeof(param), "a,%i,%i", i, p->is_active() ? 0 : 1);
				if(tool_t *tool = create_tool(TOOL_CHANGE_PLAYER | SIMPLE_TOOL)) {
					tool->default_param = param;
					welt->set_tool(tool, welt->get_active_player());
					// The tool is created and deleted here, and its parameter points into the
					// local buffer, so both must last until set_tool() has returned.
					delete tool;
				}
			}
			return true;
		}
		if(comp == &player_get_finances[i]) {
			player_get_finances[i].pressed = false;
			if(is_scripted_without_script(p)) {
				open_script_chooser((uint8)i);
			}
			else if(p) {
				window_services().open_finance_window(p);
			}
			return true;
		}
		if(comp == &player_change_to[i]) {
			// Must be read before the switch, which replaces the active company. Comparing it with
			// the company active afterwards shows whether the switch took effect; if not, nothing
			// is sent to the server.
			const player_t *before = welt->get_active_player();
			welt->switch_active_player((uint8)i, false);
			player_t *now = welt->get_active_player();
			if(env_t::networkmode && before && before->is_public_service() && !before->is_locked() && now &&
			   now != before && now->is_locked()) {
				// the server decides from what it knows of this client
				now->unlock(false, true);
				const uint8 zero[20] = {};
				network_send_server(new nwc_auth_player_t(now->get_player_nr(), zero));
			}
			return true;
		}
		if(comp == &player_lock[i]) {
			player_lock[i].pressed = false;
			// While an unlock is pending the click opens no further password window.
			if(p && !p->is_unlock_pending()) {
				window_services().open_password_window(p);
			}
			return true;
		}
		if(comp == &player_select[i]) {
			if(i >= 2) {
				show(&player_active[i], false);
			}
			const sint64 v = value.i;
			// The value must also lie within the present list: with the short list of two entries
			// only 1 passes, and a 3 resets the slot to kind 0. The result goes into the settings,
			// from which the constructor reads it back.
			if(v >= 1 && v <= 4 && v < (sint64)player_select[i].count_elements()) {
				if(i >= 2) {
					show(&player_active[i], true);
				}
				welt->get_settings().set_player_type((uint8)i, (uint8)v);
			}
			else {
				player_select[i].set_selection(0);
				welt->get_settings().set_player_type((uint8)i, 0);
			}
			return true;
		}
	}
	return true;
}
