// The command tools that act through their parameter texts.

#include "keltool_command.h"

#include <cstdint>
#include <cstring>

#include "kelcity.h"
#include "keldepot.h"
#include "kelfab.h"
#include "kelline.h"
#include "kellinemgmt.h"
#include "kelmesg.h"
#include "kelplan.h"
#include "kelworld.h"
#include "boden/grund.h"
#include "dataobj/environment.h"
#include "dataobj/scenario.h"
#include "dataobj/schedule.h"
#include "dataobj/settings.h"
#include "dataobj/translator.h"
#include "descriptor/vehicle_desc.h"
#include "ifc/window_services.h"
#include "obj/gebaeude.h"
#include "obj/roadsign.h"
#include "player/finance.h"
#include "player/kelplay.h"
#include "utils/log.h"
#include "utils/numparse.h"
#include "utils/palette.h"
#include "vehicle/vehicle.h"


namespace {

// The start of a command text: characters below "!" are skipped, then the
// command letter and a comma. Returns what follows the comma, or null for
// a text without letter or without a world to act in.
const char *command_head(const char *p, char &command)
{
	if(p == nullptr || karte_t::world == nullptr) {
		return nullptr;
	}
	while(*p && (unsigned char)*p < '!') {
		p++;
	}
	command = *p;
	if(command == 0 || p[1] != ',') {
		return nullptr;
	}
	return p + 2;
}

}


bool tool_change_convoi_t::init(player_t *player)
{
	char command = 0;
	const char *p = command_head(default_param, command);
	if(p == nullptr) {
		return false;
	}
	const char *stop = p;
	const convoihandle_t cnv = convoi_t::handle_from_text(p, &stop);
	if(!cnv.is_bound()) {
		dbg->warning("tool_change_convoi_t::init", "no convoy with id=%d found", (int)parse_saturating(p, 0, 0x7FFFFFFF));
		return false;
	}
	if(!player_t::check_owner(cnv->get_owner(), player)) {
		dbg->warning("tool_change_convoi_t::init", "convoy %d belongs to another player", (int)cnv.get_id());
		return false;
	}
	const char *extra = *stop == ',' ? stop + 1 : nullptr;
	cnv->execute_command(command, extra, (flags & TOOL_FLAG_LOCAL) != 0, (flags & TOOL_FLAG_SCRIPT) != 0);
	return false;
}


bool tool_change_depot_t::init(player_t *player)
{
	char command = 0;
	const char *p = command_head(default_param, command);
	if(p == nullptr) {
		return false;
	}
	// x, y and height, each followed by a comma; then the convoy's number.
	sint16 c[3];
	for(int i = 0; i < 3; i++) {
		const char *stop = p;
		c[i] = (sint16)(i < 2 ? parse_saturating(p, -32768, 32767, &stop) : parse_saturating(p, -128, 127, &stop));
		if(stop == p || *stop != ',') {
			return false;
		}
		p = stop + 1;
	}
	const char *stop = p;
	const convoihandle_t cnv = convoi_t::handle_from_text(p, &stop);
	const char *extra = *stop == ',' ? stop + 1 : nullptr;

	const koord3d pos(c[0], c[1], (sint8)c[2]);
	const grund_t *gr = karte_t::world->lookup(pos);
	depot_t *depot = gr ? gr->get_depot() : nullptr;
	if(depot == nullptr) {
		dbg->warning("tool_change_depot_t::init", "no depot found at (%s)", pos.get_str());
		return false;
	}
	if(!player_t::check_owner(depot->get_owner(), player)) {
		dbg->warning("tool_change_depot_t::init", "depot at (%s) belongs to another player", depot->get_pos().get_str());
		// a refused command must not leave the depot's window waiting for it
		depot->clear_command_pending();
		return false;
	}
	depot->execute_command(player, command, cnv, extra, (flags & TOOL_FLAG_LOCAL) != 0);
	return false;
}


namespace {

// A decimal number at p of at most `hi`, without sign; false without
// digits. `stop` receives the character after the digits.
bool read_unsigned(const char *p, uint32 hi, uint32 &value, const char **stop)
{
	uint64 v = 0;
	const char *q = p;
	while(*q >= '0' && *q <= '9') {
		if(v <= hi) {
			v = v * 10 + (uint64)(*q - '0');
		}
		q++;
	}
	*stop = q;
	if(q == p || v > hi) {
		return false;
	}
	value = (uint32)v;
	return true;
}

// The object of a handle number from a text: none for 0 and for numbers
// beyond the handle table.
template<class T> quickstone_tpl<T> handle_of(uint32 id)
{
	quickstone_tpl<T> h;
	if(id > 0 && id < quickstone_tpl<T>::get_size()) {
		h.set_id((uint16)id);
	}
	return h.is_bound() ? h : quickstone_tpl<T>();
}

// Signed decimal numbers separated by commas, each taken into [lo, hi].
// Returns how many were read before the text ended or held something else;
// `rest` receives what follows the last number read.
int read_numbers(const char *p, sint64 *out, int count, sint64 lo, sint64 hi, const char **rest = nullptr)
{
	int n = 0;
	while(n < count) {
		const char *stop = p;
		const sint64 v = parse_saturating(p, lo, hi, &stop);
		if(stop == p) {
			break;
		}
		out[n++] = v;
		p = stop;
		if(*p != ',') {
			break;
		}
		if(n < count) {
			p++;
		}
	}
	if(rest) {
		*rest = p;
	}
	return n;
}

// The text after characters below "!".
const char *skip_blanks(const char *p)
{
	while(*p && (unsigned char)*p < '!') {
		p++;
	}
	return p;
}

const char *scenario_refusal(player_t *player, const schedule_t *schedule)
{
	scenario_t *scen = karte_t::world->get_scenario();
	return scen && scen->is_scripted() ? scen->is_schedule_allowed(player, schedule) : nullptr;
}

void show_refusal(const char *text)
{
	const char *t = translator::translate(text);
	window_services().show_news_window(t ? t : text, koord::invalid, NO_IMAGE, 0, false);
}

bool issued_locally(uint8 flags)
{
	return (flags & TOOL_FLAG_LOCAL) != 0 && (flags & TOOL_FLAG_SCRIPT) == 0;
}

// Line types a company's lines can have.
bool is_line_type(sint64 type)
{
	return type >= kelline_t::truckline && type <= kelline_t::narrowgaugeline;
}

uint32 convoy_capacity(const convoihandle_t &cnv)
{
	uint32 sum = 0;
	for(uint16 i = 0; i < cnv->get_vehicle_count(); i++) {
		const vehicle_t *v = cnv->get_vehikel(i);
		if(v && v->get_desc()) {
			sum += v->get_desc()->get_capacity();
		}
	}
	return sum;
}

// Thins out a line with at least three convoys whose convoys ran emptier
// than `percent` over the last six months.
void trim_line(linehandle_t line, sint64 percent)
{
	const uint32 n = line->count_convoys();
	if(n < 3) {
		return;
	}
	// Wide enough that statistics from any savegame cannot overflow.
	__int128 e = 0, f = 0;
	for(int m = 0; m < 6 && m < kelline_t::MAX_MONTHS; m++) {
		e += line->get_finance_history(m, kelline_t::LINE_CAPACITY);
		f += line->get_finance_history(m, kelline_t::LINE_TRANSPORTED_GOODS);
	}
	if(e <= 0 || f * 100 / e >= percent) {
		return;
	}
	sint64 v = 0;
	for(const convoihandle_t &cnv : line->get_convoys()) {
		v += convoy_capacity(cnv);
	}
	const __int128 wide = f * v * 1000 / (e * percent * 10);
	const sint64 target = wide > INT64_MAX ? INT64_MAX : wide < INT64_MIN ? INT64_MIN : (sint64)wide;
	const uint32 keep = (n + 2) / 2;
	uint32 remaining = n;
	// Convoys going away leave the line's list at once, so walk a copy.
	const vector_tpl<convoihandle_t> convoys = line->get_convoys();
	vector_tpl<convoihandle_t> removed;
	auto remove = [&](const convoihandle_t &cnv) {
		v -= convoy_capacity(cnv);
		removed.append(cnv);
		remaining--;
		cnv->self_destruct();
	};
	if(target < v) {
		// First the convoys that stand in a depot or run no service now.
		for(uint32 i = convoys.get_count(); i-- > 0 && target < v && remaining > keep;) {
			const convoihandle_t &cnv = convoys[i];
			if(cnv.is_bound() && (cnv->get_state() == convoi_t::INITIAL || cnv->get_state() >= 9)) {
				remove(cnv);
			}
		}
	}
	for(uint32 i = 0; i < convoys.get_count() && target < v && remaining > keep; i++) {
		const convoihandle_t &cnv = convoys[i];
		if(cnv.is_bound() && cnv->get_state() != convoi_t::SELF_DESTRUCT && !removed.is_contained(cnv)) {
			remove(cnv);
		}
	}
	if(remaining != n) {
		dbg->message("tool_change_line_t::init", "trim line %s: Reduced from %d to %d convois", line->get_name(), (int)n,
			(int)remaining);
	}
}

// Puts a company's convoys without line that run the same stops into one
// line per group of two or more.
void unite_convoys(player_t *player)
{
	vector_tpl<vector_tpl<convoihandle_t>> groups;
	for(const convoihandle_t &cnv : karte_t::world->convoys()) {
		if(!cnv.is_bound() || cnv->get_owner() != player || cnv->get_line().is_bound() || cnv->get_schedule() == nullptr) {
			continue;
		}
		bool placed = false;
		for(vector_tpl<convoihandle_t> &g : groups) {
			if(g[0]->get_schedule()->matches(karte_t::world, cnv->get_schedule())) {
				g.append(cnv);
				placed = true;
				break;
			}
		}
		if(!placed) {
			vector_tpl<convoihandle_t> g;
			g.append(cnv);
			groups.append(g);
		}
	}
	for(const vector_tpl<convoihandle_t> &g : groups) {
		const int type = (int)g[0]->get_schedule()->get_type();
		if(g.get_count() < 2 || !is_line_type(type)) {
			continue;
		}
		const linehandle_t line = player->get_line_list().create_line(type, player, g[0]->get_schedule());
		for(const convoihandle_t &cnv : g) {
			line->add_convoy(cnv);
			cnv->set_line(line);
		}
	}
}

}


bool tool_change_line_t::init(player_t *player)
{
	if(default_param == nullptr || karte_t::world == nullptr || player == nullptr) {
		return false;
	}
	const char *p = skip_blanks(default_param);
	const char command = *p;
	const char *comma = command ? strchr(p + 1, ',') : nullptr;
	if(comma == nullptr || comma[1] == 0) {
		dbg->warning("tool_change_line_t::init()", "too short command \"%s\"", default_param);
		return false;
	}
	const char *stop = comma + 1;
	uint32 id = 0;
	const linehandle_t line = read_unsigned(comma + 1, 65535, id, &stop) ? handle_of<kelline_t>(id) : linehandle_t();
	const char *data = strchr(stop, ',');
	data = data ? data + 1 : "";
	if(line.is_bound() && !player_t::check_owner(line->get_owner(), player)) {
		dbg->warning("tool_change_line_t::init", "line %d belongs to another player", (int)id);
		return false;
	}
	const bool local = issued_locally(flags);

	switch(command) {
		case 'c': {
			// line type, window, schedule
			sint64 v[2];
			const char *rest = data;
			if(read_numbers(data, v, 2, -0x7FFFFFFF, 0x7FFFFFFF, &rest) < 2 || *rest != ',' || !is_line_type(v[0])) {
				break;
			}
			// A text that is no sound schedule makes no line.
			schedule_t *s = kelline_t::new_schedule((kelline_t::linetype)v[0]);
			const char *refusal = s->sscanf_schedule(rest + 1) ? scenario_refusal(player, s) : "";
			if(refusal) {
				if(local && *refusal) {
					show_refusal(refusal);
				}
				delete s;
				break;
			}
			const linehandle_t created = player->get_line_list().create_line((int)v[0], player, s);
			delete s;
			created->get_schedule()->finish_editing();
			// The number is the serial number of the issuing schedule editor
			// (no address goes to the peers); without that editor the line's
			// own window opens.
			if(local
				&& (v[1] <= 0 || !window_services().line_created_for_schedule_editor((uint32)v[1], created))) {
				window_services().open_line_schedule_window(player, created);
			}
			// an open line window of the company shows the new line (its
			// magic is 109 + the company's number)
			if(local && window_services().is_window_open((ptrdiff_t)109 + player->get_player_nr())) {
				player->get_line_list().show_lineinfo(player, created);
			}
			break;
		}

		case 'd':
			if(line.is_bound() && line->count_convoys() == 0) {
				window_services().close_windows_of(line.get_rep());
				line->get_owner()->get_line_list().delete_line(line);
			}
			break;

		case 'g': {
			if(!line.is_bound() || line->get_schedule() == nullptr) {
				break;
			}
			schedule_t *s = line->get_schedule()->copy();
			bool taken = false;
			if(s->sscanf_schedule(data)) {
				const char *refusal = scenario_refusal(player, s);
				if(refusal == nullptr) {
					s->finish_editing();
					line->set_schedule(s);
					line->get_owner()->get_line_list().update_line(line);
					taken = true;
				}
				else if(local && *refusal) {
					show_refusal(refusal);
				}
			}
			if(!taken) {
				delete s;
			}
			break;
		}

		case 't': {
			sint64 v[2] = { 0, 10 };
			const int n = read_numbers(data, v, 2, -0x7FFFFFFF, 0x7FFFFFFF);
			if(n < 1 || !is_line_type(v[0]) || v[1] <= 0) {
				break;
			}
			// The list changes while convoys leave; walk a copy.
			const vector_tpl<linehandle_t> lines = player->get_line_list().get_line_list();
			for(const linehandle_t &l : lines) {
				if(l.is_bound() && l->get_linetype() == v[0]) {
					trim_line(l, v[1]);
				}
			}
			break;
		}

		case 'u':
			unite_convoys(player);
			break;

		case 'w': {
			sint64 v = 0;
			if(line.is_bound() && read_numbers(data, &v, 1, -0x7FFFFFFF, 0x7FFFFFFF) == 1) {
				line->set_withdraw(v != 0);
			}
			break;
		}

		default:
			break;
	}
	return false;
}


bool tool_change_player_t::init(player_t *player)
{
	if(default_param == nullptr || *default_param == 0) {
		dbg->warning("tool_change_player_t::init()", "nothing to do!");
		return false;
	}
	if(karte_t::world == nullptr || player == nullptr) {
		return false;
	}
	const char *p = skip_blanks(default_param);
	const char command = *p;
	if(command == 0 || p[1] != ',') {
		return false;
	}
	// The company number, then up to two values.
	sint64 v[3];
	const int n = read_numbers(p + 2, v, 3, -0x7FFFFFFFFFFFFFFFLL, 0x7FFFFFFFFFFFFFFFLL);
	if(n < 1) {
		return false;
	}
	player_t *target = karte_t::world->get_player((uint8)(v[0] & 15));
	switch(command) {
		case '$':
			if(player->is_public_service() && target && n >= 2) {
				finance_t *fin = target->get_finance();
				// Held inside the range so that a huge grant cannot wrap the
				// account round to a debt.
				const sint64 amount = v[1];
				const sint64 before = fin->get_account_balance();
				const sint64 after = amount > 0 ? (before > INT64_MAX - amount ? INT64_MAX : before + amount)
				                                : (before < INT64_MIN - amount ? INT64_MIN : before + amount);
				fin->set_account_balance(after);
				fin->com_month(COMMON_CASH) = after;
				fin->com_year(COMMON_CASH) = after;
				fin->com_month(COMMON_NET_WEALTH) += after - before;
				fin->com_year(COMMON_NET_WEALTH) += after - before;
			}
			break;

		case 'a':
			if(target && target->get_ai_id() != 1 && n >= 2) {
				// A computer company is switched on or off by the public
				// service, or in a game on one machine by the person playing;
				// never by a script acting for another company.
				const bool by_person = !env_t::networkmode && (flags & TOOL_FLAG_SCRIPT) == 0;
				if(player->is_public_service() || by_person) {
					target->set_active(v[1] != 0);
					karte_t::world->get_settings().set_player_active(target->get_player_nr(), target->is_active());
				}
			}
			break;

		case 'c':
			if(target == player && n >= 3) {
				player->set_player_color((uint8)v[1], (uint8)v[2]);
			}
			break;

		case 'f':
		case 'n':
			dbg->error("tool_change_player_t::init()", "deprecated command called");
			break;

		default:
			break;
	}
	window_services().update_company_list();
	return false;
}


namespace {

// The road sign on the ground at x, y, z that the company may change;
// null for none.
roadsign_t *sign_at(const sint64 *v, const player_t *player)
{
	const grund_t *gr = karte_t::world->lookup(koord3d((sint16)v[0], (sint16)v[1], (sint8)v[2]));
	roadsign_t *rs = gr ? static_cast<roadsign_t *>(gr->suche_obj(obj_t::roadsign)) : nullptr;
	if(rs == nullptr || rs->get_desc() == nullptr || !player_t::check_owner(rs->get_owner(), player)) {
		return nullptr;
	}
	return rs;
}

// Positions with their z as written; anything beyond the coordinates' range
// is no position of the map.
constexpr sint64 POS_LO = -32768, POS_HI = 32767;

}


bool tool_change_traffic_light_t::init(player_t *player)
{
	if(default_param == nullptr || karte_t::world == nullptr) {
		return false;
	}
	sint64 v[5];
	if(read_numbers(default_param, v, 5, POS_LO, POS_HI) < 5 || v[2] < -128 || v[2] > 127) {
		return false;
	}
	roadsign_t *rs = sign_at(v, player);
	if(rs == nullptr || (rs->get_desc()->get_count() < 5 && !rs->get_desc()->is_private_way())) {
		return false;
	}
	const uint8 value = (uint8)v[4];
	switch(v[3]) {
		case 0: rs->set_ticks_ew(value); break;
		case 1: rs->set_ticks_ns(value); break;
		case 2: rs->set_ticks_offset(value); break;
		case 3: rs->set_open_dirs(value); break;
		default: break;
	}
	window_services().update_sign_window(rs);
	return false;
}


bool tool_change_roadsign_t::init(player_t *player)
{
	if(default_param == nullptr || karte_t::world == nullptr) {
		return false;
	}
	sint64 v[4];
	if(read_numbers(default_param, v, 4, POS_LO, POS_HI) < 4 || v[2] < -128 || v[2] > 127) {
		return false;
	}
	roadsign_t *rs = sign_at(v, player);
	if(rs == nullptr) {
		return false;
	}
	if(rs->get_intersection() != koord3d::invalid) {
		// Bit 0 left, bit 1 right; the sign's own "no junction" bit is not
		// the command's to set.
		rs->set_lane_bits((uint8)(v[3] & 3));
		window_services().update_sign_window(rs);
	}
	return false;
}


bool tool_change_city_t::init(player_t *player)
{
	if(default_param == nullptr || karte_t::world == nullptr || player == nullptr || !player->is_public_service()) {
		return false;
	}
	const char *p = default_param;
	if(*p != 'g') {
		return false;
	}
	sint64 v[3];
	if(read_numbers(p + 1, v, 3, POS_LO, POS_HI) < 3) {
		return false;
	}
	const planquadrat_t *square = karte_t::world->access(koord((sint16)v[0], (sint16)v[1]));
	const grund_t *gr = square ? square->get_kartenboden() : nullptr;
	const gebaeude_t *gb = gr ? static_cast<const gebaeude_t *>(gr->suche_obj(obj_t::gebaeude)) : nullptr;
	stadt_t *city = gb ? gb->get_stadt() : nullptr;
	if(city) {
		city->set_citygrowth_enabled(v[2] != 0);
		window_services().update_city_window(city);
	}
	return false;
}


bool tool_rename_t::is_default_param_valid() const
{
	// The letter and up to three numbers in front of the name.
	const size_t MAX_TARGET_BYTES = 32;
	return is_plain_text(default_param, MAX_TARGET_BYTES + MAX_NAME_BYTES, false);
}


bool tool_rename_t::init(player_t *player)
{
	if(default_param == nullptr || karte_t::world == nullptr || player == nullptr) {
		return false;
	}
	karte_t *welt = karte_t::world;
	const char *text = default_param;
	const char what = text[0];
	const char *name = nullptr;
	uint32 id = 0;
	bool has_id = false;
	koord3d pos = koord3d::invalid;

	switch(what) {
		case 'c': case 'h': case 'l': case 'p': case 't': {
			const char *stop = text + 1;
			has_id = read_unsigned(text + 1, 65535, id, &stop);
			const char *comma = strchr(text + 1, ',');
			name = comma ? comma + 1 : nullptr;
			break;
		}
		case 'f': case 'm': {
			sint64 v[3];
			const char *rest = text + 1;
			if(read_numbers(text + 1, v, 3, POS_LO, POS_HI, &rest) < 3 || v[2] < -128 || v[2] > 127 || *rest != ',') {
				dbg->error("tool_rename_t::init", "no position given for marker/factory! (%s)", text);
				return false;
			}
			pos = koord3d((sint16)v[0], (sint16)v[1], (sint8)v[2]);
			name = rest + 1;
			break;
		}
		default:
			dbg->error("tool_rename_t::init", "illegal request! (%s)", text);
			return false;
	}

	bool done = false;
	if(name != nullptr) {
		switch(what) {
			case 'c': {
				const convoihandle_t cnv = has_id ? handle_of<convoi_t>(id) : convoihandle_t();
				if(cnv.is_bound() && player_t::check_owner(cnv->get_owner(), player)) {
					cnv->set_name(name, false);
					done = true;
				}
				break;
			}
			case 'h': {
				const halthandle_t h = has_id ? handle_of<haltestelle_t>(id) : halthandle_t();
				if(h.is_bound() && player_t::check_owner(h->get_owner(), player)) {
					h->set_name(name);
					done = true;
				}
				break;
			}
			case 'l': {
				const linehandle_t l = has_id ? handle_of<kelline_t>(id) : linehandle_t();
				if(l.is_bound() && player_t::check_owner(l->get_owner(), player)) {
					l->set_name(name);
					done = true;
				}
				break;
			}
			case 'p':
				if(has_id && welt->get_player((uint8)(id & 15)) == player) {
					player->set_name(name);
					done = true;
				}
				break;
			case 't':
				if(has_id && player->is_public_service() && id < welt->get_cities().get_count()) {
					welt->get_cities()[id]->set_name(name);
					done = true;
				}
				break;
			case 'f':
				if(player->is_public_service()) {
					const grund_t *gr = welt->lookup(pos);
					const gebaeude_t *gb = gr ? static_cast<const gebaeude_t *>(gr->suche_obj(obj_t::gebaeude)) : nullptr;
					if(fabrik_t *fab = gb ? gb->get_fabrik() : nullptr) {
						fab->set_name(name);
						done = true;
					}
				}
				break;
			case 'm': {
				grund_t *gr = welt->lookup(pos);
				const obj_t *label = gr ? gr->suche_obj(obj_t::label) : nullptr;
				if(label == nullptr) {
					// Nothing to rename, and nothing to report.
					return false;
				}
				if(player_t::check_owner(label->get_owner(), player)) {
					gr->set_text(name);
					done = true;
				}
				break;
			}
			default:
				break;
		}
	}
	if(!done) {
		dbg->warning("tool_rename_t::init", "could not perform (%s)", text);
	}
	return false;
}


bool tool_add_message_t::init(player_t *player)
{
	if(default_param == nullptr || *default_param == 0 || karte_t::world == nullptr) {
		return false;
	}
	// The type is a small unsigned number: the local bit and a news kind.
	uint32 type = 0;
	const char *stop = default_param;
	if(!read_unsigned(default_param, 0xFFFF, type, &stop) || *stop != ',') {
		return false;
	}
	const uint32 kind = type & ~(uint32)message_t::news_local_bit;
	if(kind >= message_t::MAX_MESSAGE_TYPE) {
		return false;
	}
	// The server's notices come without a company and in a plain colour.
	if(player == nullptr && !(type & message_t::news_local_bit)) {
		return false;
	}
	const uint32 colour = (type & message_t::news_local_bit) ? (uint32)specialcolormap_all_day[240]
	                                                          : message_t::PLAYER_FLAG + player->get_player_nr();
	karte_t::world->get_message()->add_message(stop + 1, koord::invalid, (uint16)type, colour, NO_IMAGE);
	return false;
}
