// The password window of a company.

#include "password_frame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "../dataobj/environment.h"
#include "../dataobj/translator.h"
#include "../display/kelgraph_text.h"
#include "../kelevent.h"
#include "../keltool.h"
#include "../kelworld.h"
#include "../network/network.h"
#include "../network/network_cmd_ingame.h"
#include "../player/kelplay.h"
#include "../unicode.h"
#include "../utils/cbuffer.h"
#include "../utils/sha1.h"
#include "gui_theme.h"
#include "kelwin.h"

namespace {

const sint16 WINDOW_WIDTH = 360;

// Wipes memory in a way the compiler may not drop as a dead store.
void wipe(void *p, size_t n)
{
	volatile unsigned char *b = static_cast<volatile unsigned char *>(p);
	while(n--) {
		*b++ = 0;
	}
}

}


void password_frame_t::hash_password(const char *text, uint8 (&hash)[20])
{
	memset(hash, 0, sizeof(hash));
	if(text == nullptr || *text == 0) {
		return;
	}
	SHA1 sha;
	sha.Input(text, strlen(text));
	if(!sha.Result(hash)) {
		memset(hash, 0, sizeof(hash));
	}
}


password_frame_t::password_frame_t(player_t *company_) :
	gui_frame_t(translator::translate("Enter Password"), company_),
	company(company_)
{
	const sint16 L = gui_theme_t::gui_frame_left, T = gui_theme_t::gui_frame_top, R = gui_theme_t::gui_frame_right;
	const sint16 eh = gui_theme_t::gui_edit_size.h, hs = gui_theme_t::gui_hspace, vs = gui_theme_t::gui_vspace;
	const sint16 f = large_font_total_height;
	karte_t *welt = karte_t::world;
	const player_t *active = welt ? welt->get_active_player() : nullptr;
	const bool public_unlocked = active && active->is_public_service() && !active->is_locked();

	utf8_copy_cut(name, company->get_name(), sizeof(name));
	memset(password, 0, sizeof(password));

	name_editable = !company->is_locked() || public_unlocked;
	sint16 y = T;
	if(name_editable) {
		name_input.set_text(name, sizeof(name));
		name_input.set_pos(scr_coord(L, T));
		name_input.set_size(scr_size((sint16)(WINDOW_WIDTH - L - R), eh));
		name_input.attach_listener(this);
		add_component(&name_input);
		y = (sint16)(y + std::max(eh, f));
	}
	else {
		name_label.set_text_pointer(name);
		name_label.set_pos(scr_coord(L, T));
		add_component(&name_label);
		y = (sint16)(y + f);
	}
	y = (sint16)(y + vs);

	password_label.set_text("Password");
	const sint16 input_x = (sint16)(L + password_label.get_size().w + hs);
	password_label.set_pos(scr_coord(L, (sint16)(y + (eh - f) / 2)));
	add_component(&password_label);
	password_input.set_text(password, sizeof(password));
	password_input.set_pos(scr_coord(input_x, y));
	password_input.set_size(scr_size((sint16)(WINDOW_WIDTH - R - input_x), eh));
	password_input.attach_listener(this);
	add_component(&password_input);
	container.set_focus(&password_input);

	set_windowsize(scr_size(WINDOW_WIDTH,
	                        (sint16)(y + std::max(eh, f) + gui_theme_t::gui_titlebar_height + gui_theme_t::gui_frame_bottom)));
}


password_frame_t::~password_frame_t()
{
	wipe_password();
}


bool password_frame_t::infowin_event(const event_t *ev)
{
	if(ev->ev_class == EV_KEYBOARD && ev->ev_code == KEL_KEY_ENTER && get_focus() == &password_input &&
	   !password_input.is_text_changed()) {
		action_triggered(&password_input, value_t(1));
		return true;
	}
	return gui_frame_t::infowin_event(ev);
}


void password_frame_t::wipe_password()
{
	wipe(password, sizeof(password));
}


bool password_frame_t::action_triggered(gui_action_creator_t *comp, value_t value)
{
	karte_t *welt = karte_t::world;
	if(welt == nullptr) {
		return true;
	}
	if(comp == &password_input && (value.i == 1 || password[0] != 0)) {
		if(company->is_unlock_pending()) {
			return true;
		}
		player_t::pwd_hash_t hash;
		hash_password(password, hash);
		wipe_password();
		welt->store_player_password_hash(company->get_player_nr(), hash);
		const player_t *active = welt->get_active_player();
		const bool public_unlocked = active && active->is_public_service() && !active->is_locked();
		if(env_t::networkmode) {
			// the server's answer decides; until then the lock shows pending
			company->unlock(false, true);
			network_send_server(new nwc_auth_player_t(company->get_player_nr(), hash));
		}
		else if(company->is_locked() && !public_unlocked) {
			if(memcmp(hash, company->get_password_hash(), sizeof(hash)) == 0) {
				company->unlock(true, false);
			}
		}
		else {
			company->set_password_hash(hash);
			company->unlock(true, false);
		}
		wipe(hash, sizeof(hash));
	}
	if(name_editable && comp == &name_input) {
		cbuffer_t param;
		param.printf("p%u,%s", (unsigned)company->get_player_nr(), name);
		if(tool_t *tool = create_tool(TOOL_RENAME | SIMPLE_TOOL)) {
			tool->default_param = param.get_str();
			welt->set_tool(tool, company);
			delete tool;
		}
	}
	if(value.i == 1) {
		destroy_win(this);
	}
	return true;
}


bool password_frame_t::shows(const void *thing) const
{
	return (thing != nullptr && thing == company) || gui_frame_t::shows(thing);
}
