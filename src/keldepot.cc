// Depots: the building tiles where a company buys, keeps, couples, sells and
// starts its vehicles, the depot commands and the depot's savegame record.

#include "keldepot.h"

#include <cstdio>
#include <cstring>

#include "kelworld.h"
#include "keltool.h"
#include "kellinemgmt.h"
#include "bauer/hausbauer.h"
#include "bauer/vehikelbauer.h"
#include "boden/grund.h"
#include "dataobj/loadsave.h"
#include "dataobj/scenario.h"
#include "dataobj/schedule.h"
#include "dataobj/settings.h"
#include "dataobj/translator.h"
#include "descriptor/building_desc.h"
#include "descriptor/vehicle_desc.h"
#include "dataobj/environment.h"
#include "ifc/window_services.h"
#include "player/kelplay.h"
#include "utils/cbuffer.h"
#include "utils/log.h"
#include "utils/numparse.h"
#include "vehicle/vehicle.h"

// Runs the depot commands and keeps, moves and saves the vehicles standing in depots. A command is
// turned into text, travels through a tool and comes back to execute_command, whose letter selects
// the function that buys, couples, splits, copies, sells or starts. A vehicle here belongs either
// to stored_vehicles or to a convoy in depot_convoys, and the functions hand it from one to the
// other. The flag command_sent marks a window waiting for its command; update_win and
// execute_command clear it. Constructors enter a depot in all_depots and the destructor takes it
// out, so the static searches see living depots.
slist_tpl<depot_t *> depot_t::all_depots;

namespace {

// The convoy windows that close when a convoy drives into a depot.
constexpr ptrdiff_t CONVOI_WINDOW_MAGIC = 193;
constexpr ptrdiff_t CONVOI_DETAIL_MAGIC = 65729;

// Far more vehicles than any depot is given in a game; a stored count above
// it comes from a damaged file.
constexpr sint32 MAX_STORED_VEHICLES = 1 << 16;

// A message box on the machine that issued the command.
void show_message(const char *text)
{
	// A null translation falls back to the untranslated text.
	const char *t = translator::translate(text);
	window_services().show_news_window(t ? t : text, koord::invalid, NO_IMAGE, 0, false);
}

// Whether the convoy handle table can give out no further handle.
bool convoi_handles_exhausted()
{
	// Below 65535 entries the answer is no without a search. From there on the ids from 1 upwards
	// are tried, and a single unbound one is enough to go on. Id 0 is left out because it stands
	// for no convoy in the command text.
	if(convoihandle_t::get_size() < 65535) {
		return false;
	}
	for(uint32 i = 1; i < convoihandle_t::get_size(); i++) {
		convoihandle_t h;
		h.set_id((uint16)i);
		if(!h.is_bound()) {
			return false;
		}
	}
	return true;
}

// The single leader or trailer: the one entry of a list of one that names a
// kind (not the entry for no vehicle).
const vehicle_desc_t *single_leader(const vehicle_desc_t *d)
{
	// Callers need to test only for null, which covers an empty list as well as one that leaves a
	// choice.
	return d->get_leader_count() == 1 ? d->get_leader(0) : nullptr;
}

const vehicle_desc_t *single_trailer(const vehicle_desc_t *d)
{
	return d->get_trailer_count() == 1 ? d->get_trailer(0) : nullptr;
}

// The key by which depots are stepped through.
bool key_less(const koord3d &a, const koord3d &b)
{
	// With x below 8192 the rows are compared first: (5,2) gives 5 + 16384 = 16389 and comes
	// before (0,3) with 24576. Height decides only between depots of equal key.
	const sint64 ka = a.x + 8192 * (sint64)a.y, kb = b.x + 8192 * (sint64)b.y;
	return ka != kb ? ka < kb : a.z < b.z;
}

// Object type ids that a store record may hold.
bool is_store_vehicle_type(sint16 t)
{
	// rdwr_vehikel treats an id outside this list as fatal before it tries to build a vehicle from
	// it.
	switch(t) {
		case 32: case 66: case 33: case 67: case 34: case 80: case 35: case 81: case 36: case 68: case 69: case 70:
			return true;
		default:
			return false;
	}
}

} // namespace


depot_t::depot_t(koord3d pos, player_t *owner, const building_tile_desc_t *tile) : gebaeude_t(pos, owner, tile)
{
	// The list holds plain pointers, so the destructor must take this one out again.
	all_depots.append(this);
}


depot_t::depot_t(loadsave_t *file) : gebaeude_t(file)
{
	rdwr_vehikel(stored_vehicles, file);
	// Files up to this version carry a second store record. It has to be read to keep the file
	// position right, and its vehicles join the same list.
	if(file->get_version() <= 81032) {
		rdwr_vehikel(stored_vehicles, file);
	}
	all_depots.append(this);
}


depot_t::~depot_t()
{
	// The window is known by this object's address, so it has to close while the object still
	// exists.
	window_services().close_window((ptrdiff_t)this);
	all_depots.remove(this);
	// Vehicles in the store are on no tile and in no convoy: nobody else
	// releases them.
	while(!stored_vehicles.empty()) {
		vehicle_t *v = stored_vehicles.remove_first();
		v->set_flag(obj_t::not_on_map);
		delete v;
	}
}


depot_t *depot_t::find_depot(koord3d pos, obj_t::typ type, const player_t *owner, bool forward)
{
	depot_t *found = nullptr;
	for(depot_t *d : all_depots) {
		if(d->get_typ() != type || d->get_owner() != owner || d->get_pos() == pos) {
			continue;
		}
		const koord3d &k = d->get_pos();
		if(forward) {
			// A candidate must lie beyond pos and nearer to it than the best so far, so one pass
			// is enough whatever the list order. With keys 10, 20 and 30, going forward from 20
			// gives 30, and going forward from 30 gives null.
			if(key_less(pos, k) && (found == nullptr || key_less(k, found->get_pos()))) {
				found = d;
			}
		}
		else if(key_less(k, pos) && (found == nullptr || key_less(found->get_pos(), k))) {
			found = d;
		}
	}
	return found;
}


// --- commands ------------------------------------------------------------------

std::string depot_t::depot_command_text(char command, convoihandle_t cnv, const char *extra) const
{
	char head[64];
	// An unbound handle is written as 0. Only parts of limited length go through the fixed buffer;
	// extra can be of any length and is added to the string afterwards.
	snprintf(head, sizeof(head), "%c,%s,%hu", command, get_pos().get_str(), (unsigned short)(cnv.is_bound() ? cnv.get_id() : 0));
	std::string text = head;
	if(extra) {
		text += ",";
		text += extra;
	}
	return text;
}


void depot_t::call_depot_tool(char command, convoihandle_t cnv, const char *extra)
{
	if(karte_t::world == nullptr) {
		return;
	}
	tool_t *tool = create_tool(TOOL_CHANGE_DEPOT | SIMPLE_TOOL);
	const std::string text = depot_command_text(command, cnv, extra);
	// The text is a named local so that its characters stay valid until the tool has been deleted.
	tool->default_param = text.c_str();
	// The window acts for the company playing on this machine; the tool
	// checks on every machine that it may act for the depot's owner.
	karte_t::world->set_tool(tool, karte_t::world->get_active_player());
	delete tool;
	if(!env_t::networkmode) {
		// The command has run here (or was refused before the tool saw it,
		// by a scenario): nothing is left to wait for.
		command_sent = false;
	}
}


bool depot_t::holds_convoi(convoihandle_t cnv) const
{
	// The bound test comes first because the later ones reach through the handle.
	return cnv.is_bound() && depot_convoys.is_contained(cnv) && cnv->get_state() == convoi_t::INITIAL
		&& cnv->get_owner() == get_owner();
}


void depot_t::execute_command(player_t *player, char command, convoihandle_t cnv, const char *extra, bool local)
{
	(void)player;
	// strchr also finds the terminating zero of its string, so a zero command would count as a
	// match without the second test.
	const bool takes_convoi = strchr("bcdvrRai", command) != nullptr && command != 0;
	// An unbound handle passes this check: 'a' and 'i' then make a new convoy, and the other
	// letters do nothing with it.
	if(takes_convoi && cnv.is_bound() && !holds_convoi(cnv)) {
		command_sent = false;
		dbg->warning("depot_t::execute_command()", "convoi %d is not waiting in the depot at (%s)", (int)cnv.get_id(),
			get_pos().get_str());
		return;
	}

	if(strchr("aisrR", command) != nullptr && command != 0) {
		// the window waits only until its vehicle command has run or failed
		command_sent = false;
	}
	switch(command) {
		case 'B':
			start_all_convoys();
			break;
		case 'b':
			if(cnv.is_bound()) {
				start_convoi(cnv, local);
			}
			break;
		case 'c':
			if(cnv.is_bound()) {
				// copy_convoi makes the same test but fails silently; testing here gives the
				// player a message.
				if(convoi_handles_exhausted()) {
					if(local) {
						show_message("Convoi handles exhausted!");
					}
				}
				else {
					copy_convoi(cnv, local);
				}
			}
			break;
		case 'd':
			disassemble_convoi(cnv, false);
			break;
		case 'v':
			disassemble_convoi(cnv, true);
			break;
		case 'r':
		case 'R':
			if(cnv.is_bound()) {
				remove_chain(cnv, extra, command == 'R');
				update_win();
			}
			break;
		case 'a':
		case 'i':
		case 's': {
			// For these letters extra is the name of a vehicle kind. A missing or unknown name
			// ends the command without a change.
			const vehicle_desc_t *desc = extra ? vehicle_builder_t::get_info(extra) : nullptr;
			if(desc == nullptr) {
				break;
			}
			if(command == 's') {
				vector_tpl<const vehicle_desc_t *> chain;
				build_chain(command, desc, chain);
				// Each kind of the chain gives up its oldest stored vehicle, and kinds not in
				// store are passed over. A chain of A, B, C with only A and C in store sells two
				// vehicles.
				for(const vehicle_desc_t *d : chain) {
					if(vehicle_t *v = find_oldest_newest(d, false)) {
						sell_vehicle(v);
					}
				}
				update_win();
			}
			else {
				add_chain(command, cnv, desc, local);
			}
			break;
		}
		case 'l': {
			player_t *owner = get_owner();
			if(owner == nullptr) {
				break;
			}
			const linehandle_t line = owner->get_line_list().create_line(get_line_type(), owner);
			// The line is created even without extra; extra only fills in its schedule.
			if(extra && line->get_schedule()) {
				line->get_schedule()->sscanf_schedule(extra);
			}
			dbg->message("depot_frame_t::new_line()", "id=%d", (int)line.get_id());
			// The line is made wherever the command runs, but the window opens only where it was
			// issued and the owner is the active company.
			if(local && karte_t::world && karte_t::world->get_active_player() == owner) {
				window_services().open_line_schedule_window(owner, line);
			}
			break;
		}
		default:
			break;
	}
}


void depot_t::build_chain(char command, const vehicle_desc_t *desc, vector_tpl<const vehicle_desc_t *> &chain) const
{
	chain.clear();
	// Suppose A is the sole leader of B, C its sole trailer, and D the sole trailer of C. For B,
	// 'a' gives B, C, D because it grows the rear; 'i' gives A, B because it grows the front; 's'
	// gives A, B, C, D. Only one leader is looked up, while trailers are followed to the end.
	if(command != 'a') {
		if(const vehicle_desc_t *lead = single_leader(desc)) {
			chain.append(lead);
		}
	}
	chain.append(desc);
	if(command == 'i') {
		return;
	}
	// Two kinds that name each other as sole trailer would loop forever without the containment
	// test.
	for(const vehicle_desc_t *t = single_trailer(desc); t && !chain.is_contained(t); t = single_trailer(t)) {
		chain.append(t);
	}
}


bool depot_t::is_buyable(const vehicle_desc_t *desc) const
{
	const karte_t *w = karte_t::world;
	// Without a world, a timeline or a current month there are no dates to compare, so every kind
	// can be bought.
	if(w == nullptr || w->get_settings().get_use_timeline() == 0 || w->get_current_month() == 0) {
		return true;
	}
	const uint32 month = w->get_current_month();
	// The retire month itself is already off sale: introduced in 100 and retired in 120 means 100
	// to 119.
	const bool on_sale = month >= desc->get_intro_date() && month < desc->get_retire_date();
	return on_sale || w->get_settings().get_allow_buying_obsolete_vehicles();
}


void depot_t::add_chain(char command, convoihandle_t cnv, const vehicle_desc_t *desc, bool local)
{
	vector_tpl<const vehicle_desc_t *> chain;
	build_chain(command, desc, chain);
	// build_chain puts in at least desc itself, so the first element exists. A kind that cannot be
	// bought may still be used when the store holds one.
	const vehicle_desc_t *first = chain[0];
	if(!is_buyable(first) && find_oldest_newest(first, false) == nullptr) {
		return;
	}
	command_sent = false;
	if(!cnv.is_bound()) {
		if(convoi_handles_exhausted()) {
			if(local) {
				show_message("Convoi handles exhausted!");
			}
			return;
		}
		cnv = add_convoi(local);
		cnv->set_name(first->get_name(), true);
	}
	// The chain is coupled whole or not at all: with a limit of 4, three vehicles and a chain of
	// two make 5, and nothing is added.
	if(cnv->get_vehicle_count() + chain.get_count() <= get_max_convoi_length()) {
		const bool at_front = command == 'i';
		for(uint32 n = 0; n < chain.get_count(); n++) {
			// Each vehicle put in front lands before the previous one, so the chain is walked
			// backwards. For A, B first B goes in, then A before it, which leaves A, B at the
			// head.
			const vehicle_desc_t *d = chain[at_front ? chain.get_count() - 1 - n : n];
			// The newest stored vehicle is used before one is bought. A bought vehicle passes
			// through the store too, where append_vehicle takes it out.
			vehicle_t *v = find_oldest_newest(d, true);
			if(v == nullptr) {
				v = buy_vehicle(d);
			}
			append_vehicle(cnv, v, at_front, local);
		}
	}
	update_win();
}


void depot_t::remove_chain(convoihandle_t cnv, const char *extra, bool to_end)
{
	// A negative index names no vehicle; one past 255 lies behind every one.
	const sint64 index = extra ? parse_saturating(extra, -1, 256) : 0;
	// A missing extra has given index 0, the front vehicle.
	if(index < 0) {
		return;
	}
	const uint32 count = cnv->get_vehicle_count();
	if(to_end) {
		// Taking everything from the front would leave a convoy without vehicles, so it is
		// dissolved instead.
		if(index == 0 || count == 0) {
			disassemble_convoi(cnv, false);
		}
		else {
			remove_vehicles_to_end(cnv, (int)index);
		}
		return;
	}
	if(count == 0) {
		disassemble_convoi(cnv, false);
		return;
	}
	if(index >= (sint64)count) {
		return;
	}
	// The chain: the vehicle at the index and, while the kind just taken has
	// exactly one allowed trailer, the next one.
	uint32 end = (uint32)index + 1;
	// With A, B, C, D and index 1, where B has one allowed trailer and C has two, end goes from 2
	// to 3 and stops there, so B and C are taken.
	while(end < count) {
		const vehicle_desc_t *d = cnv->get_vehikel((uint16)(end - 1))->get_desc();
		if(d == nullptr || d->get_trailer_count() != 1) {
			break;
		}
		end++;
	}
	if(index == 0 && end == count) {
		disassemble_convoi(cnv, false);
		return;
	}
	// The index stays the same because the vehicles behind move up after each removal.
	for(uint32 i = (uint32)index; i < end; i++) {
		remove_vehicle(cnv, (int)index);
	}
}


// --- vehicles and convoys ------------------------------------------------------------

void depot_t::convoi_arrived(convoihandle_t cnv, bool adjust_schedule)
{
	if(!cnv.is_bound()) {
		return;
	}
	if(adjust_schedule) {
		const uint8 n = cnv->get_vehicle_count();
		for(uint8 i = 0; i < n; i++) {
			vehicle_t *v = cnv->get_vehikel(i);
			v->discard_cargo();
			// The image is marked for redrawing first, as set_pos overwrites the place where it
			// was drawn.
			if(v->get_pos() != koord3d::invalid) {
				v->mark_image_dirty(v->get_image(), 0);
				v->set_pos(koord3d::invalid);
			}
			// A convoy of one vehicle is both leading and last.
			v->set_leading(i == 0);
			v->set_last(i + 1 == n);
		}
		if(schedule_t *s = cnv->get_schedule()) {
			for(uint8 i = 0; i < s->get_count(); i++) {
				// Only the first entry for this depot goes. It is made the current stop first
				// because remove() is given no index.
				if(s->entries[i].pos == get_pos()) {
					s->set_current_stop(i);
					s->remove();
					break;
				}
			}
			cnv->set_schedule(s);
		}
	}
	// A convoy may stand in the list only once, or a removal would leave a second entry behind.
	if(!depot_convoys.is_contained(cnv)) {
		depot_convoys.append(cnv);
	}
	update_win();
	cnv->set_home_depot(get_pos());
	dbg->message("depot_t::convoi_arrived()", "convoi %d, %p entered depot", (int)cnv.get_id(), (void *)cnv.get_rep());
}


vehicle_t *depot_t::buy_vehicle(const vehicle_desc_t *desc)
{
	dbg->message("depot_t::buy_vehicle()", "%s", desc->get_name());
	vehicle_t *veh = vehicle_builder_t::build(get_pos(), get_owner(), nullptr, desc);
	dbg->message("depot_t::buy_vehicle()", "vehiclebauer %p", (void *)veh);
	veh->set_flag(obj_t::not_on_map);
	stored_vehicles.append(veh);
	dbg->message("depot_t::buy_vehicle()", "appended %i vehicle", (int)stored_vehicles.get_count());
	return veh;
}


void depot_t::append_vehicle(convoihandle_t &cnv, vehicle_t *veh, bool at_front, bool local)
{
	// cnv is a reference, so the caller gets the handle of the new convoy and can go on coupling
	// to it.
	if(!cnv.is_bound()) {
		cnv = add_convoi(local);
	}
	if(veh->get_pos() != get_pos()) {
		veh->mark_image_dirty(veh->get_image(), 0);
		veh->set_pos(get_pos());
	}
	// A vehicle the convoy refuses stays in the store, so it keeps an owner.
	if(cnv->add_vehikel(veh, at_front)) {
		stored_vehicles.remove(veh);
	}
}


convoihandle_t depot_t::add_convoi(bool local)
{
	convoi_t *cnv = new convoi_t(get_owner());
	cnv->set_home_depot(get_pos());
	depot_convoys.append(cnv->self_handle());
	if(local) {
		// the window of the player who made it goes on with the new convoy
		window_services().activate_depot_convoy(this, cnv->self_handle());
	}
	return cnv->self_handle();
}


void depot_t::remove_vehicle(convoihandle_t cnv, int index)
{
	// The check precedes the cast to uint16, which would turn a negative index into a large one.
	if(index < 0 || index > 255) {
		return;
	}
	if(vehicle_t *v = cnv->remove_vehikel_bei((uint16)index)) {
		stored_vehicles.append(v);
	}
}


void depot_t::remove_vehicles_to_end(convoihandle_t cnv, int index)
{
	if(index < 0 || index > 255) {
		return;
	}
	// The index stays fixed while the rest moves up, until no vehicle is left at that place.
	while(cnv->get_vehikel((uint16)index)) {
		remove_vehicle(cnv, index);
	}
}


void depot_t::sell_vehicle(vehicle_t *veh)
{
	stored_vehicles.remove(veh);
	// The value has to be taken before the vehicle is deleted. A negative one is booked as 0, and
	// a depot without an owner books nothing.
	const sint64 value = veh->calc_sale_value();
	if(player_t *owner = get_owner()) {
		owner->book_new_vehicle(value < 0 ? 0 : (sint64)(uint32)value, get_pos().get_2d(), get_waytype());
	}
	dbg->message("depot_t::sell_vehicle()", "this=%p sells %p", (void *)this, (void *)veh);
	veh->set_flag(obj_t::not_on_map);
	delete veh;
}


vehicle_t *depot_t::find_oldest_newest(const vehicle_desc_t *desc, bool newest)
{
	vehicle_t *found = nullptr;
	for(vehicle_t *v : stored_vehicles) {
		if(v->get_desc() != desc) {
			continue;
		}
		// The strict comparison keeps the first of equal months, while the other moves on to the
		// last. The choice thus rests on the list order and is the same wherever the stores are
		// ordered alike.
		if(found == nullptr || (newest ? v->get_purchase_month() >= found->get_purchase_month()
			: v->get_purchase_month() < found->get_purchase_month())) {
			found = v;
		}
	}
	return found;
}


bool depot_t::check_obsolete_inventory(convoihandle_t cnv)
{
	if(!cnv.is_bound()) {
		return true;
	}
	const karte_t *w = karte_t::world;
	// Vehicles already matched are set aside so that none counts twice. If a convoy has two of a
	// retired kind and the store holds one, the first finds it and the second makes the answer
	// false.
	slist_tpl<vehicle_t *> set_aside;
	bool ok = true;
	for(uint8 i = 0; i < cnv->get_vehicle_count(); i++) {
		const vehicle_desc_t *desc = cnv->get_vehikel(i)->get_desc();
		if(desc == nullptr) {
			continue;
		}
		vehicle_t *found = nullptr;
		for(vehicle_t *v : stored_vehicles) {
			if(v->get_desc() == desc) {
				found = v;
				break;
			}
		}
		if(found) {
			stored_vehicles.remove(found);
			set_aside.append(found);
		}
		else if(w && w->get_settings().get_use_timeline() && w->get_current_month() != 0
			&& w->get_current_month() >= desc->get_retire_date()) {
			ok = false;
			break;
		}
	}
	// This also runs after a failure, so no vehicle is lost from the store.
	while(!set_aside.empty()) {
		stored_vehicles.append(set_aside.remove_first());
	}
	return ok;
}


convoihandle_t depot_t::copy_convoi(convoihandle_t old_cnv, bool local)
{
	if(!old_cnv.is_bound() || convoi_handles_exhausted() || old_cnv->get_vehicle_count() == 0) {
		return convoihandle_t();
	}
	const vehicle_desc_t *front = old_cnv->front()->get_desc();
	// Vehicles of another waytype cannot be assembled here.
	if(front == nullptr || front->get_waytype() != get_waytype()) {
		return convoihandle_t();
	}
	// The window is not told yet; that happens at the end, when the copy is complete.
	convoihandle_t cnv = add_convoi(false);
	cnv->set_name(old_cnv->get_internal_name(), true);
	for(uint8 i = 0; i < old_cnv->get_vehicle_count(); i++) {
		const vehicle_desc_t *desc = old_cnv->get_vehikel(i)->get_desc();
		if(desc == nullptr) {
			continue;
		}
		// Stored vehicles are used up first, the oldest leading.
		if(vehicle_t *stored = find_oldest_newest(desc, false)) {
			append_vehicle(cnv, stored, false, local);
		}
		else {
			vehicle_t *v = vehicle_builder_t::build(get_pos(), get_owner(), nullptr, desc);
			v->set_flag(obj_t::not_on_map);
			v->set_pos(get_pos());
			// A newly built vehicle is in no list yet, so one the convoy refuses goes into the
			// store to have an owner.
			if(!cnv->add_vehikel(v, false)) {
				stored_vehicles.append(v);
			}
		}
	}
	if(old_cnv->get_line().is_bound()) {
		cnv->set_line(old_cnv->get_line());
		if(schedule_t *s = cnv->get_schedule()) {
			const uint8 wanted = old_cnv->get_schedule() ? old_cnv->get_schedule()->get_current_stop() : 0;
			// The copy heads for the same stop as the original, limited to its own schedule: stop
			// 5 in a schedule of three becomes 2, and an empty one gives 0.
			s->set_current_stop(s->empty() ? 0 : (wanted < s->get_count() ? wanted : (uint8)(s->get_count() - 1)));
		}
	}
	else if(schedule_t *s = old_cnv->get_schedule()) {
		// Without a line each convoy needs a schedule of its own. If the new convoy refuses the
		// copy, it still belongs to this function and is deleted.
		schedule_t *copy = s->copy();
		if(!cnv->set_schedule(copy)) {
			delete copy;
		}
	}
	if(local) {
		window_services().activate_depot_convoy(this, cnv);
	}
	return cnv;
}


bool depot_t::disassemble_convoi(convoihandle_t cnv, bool sell)
{
	if(!cnv.is_bound()) {
		return false;
	}
	if(!sell) {
		// Vehicles are taken from the front until none is left, and they lose cargo and end
		// markings because they no longer run in a convoy. When selling, they are still coupled
		// when self_destruct is called.
		while(vehicle_t *v = cnv->remove_vehikel_bei(0)) {
			v->discard_cargo();
			v->set_leading(false);
			v->set_last(false);
			stored_vehicles.append(v);
		}
	}
	// The convoy leaves the list before it is destroyed, so the list keeps no handle to a
	// destroyed convoy.
	remove_convoi(cnv);
	cnv->self_destruct();
	return true;
}


void depot_t::remove_convoi(convoihandle_t cnv)
{
	depot_convoys.remove(cnv);
	window_services().activate_depot_convoy(this, cnv);
}


convoihandle_t depot_t::get_convoi(uint32 index) const
{
	return index < depot_convoys.get_count() ? depot_convoys.at(index) : convoihandle_t();
}


bool depot_t::start_convoi(convoihandle_t cnv, bool local)
{
	// An open schedule window is closed before the schedule is read below.
	if(cnv.is_bound() && cnv->get_schedule() && !cnv->get_schedule()->is_editing_finished()) {
		window_services().close_schedule_window(cnv->get_schedule());
	}
	if(!depot_convoys.is_contained(cnv)) {
		return false;
	}
	schedule_t *s = cnv.is_bound() ? cnv->get_schedule() : nullptr;
	if(s && !s->empty()) {
		const schedule_entry_t entry = s->get_current_entry();
		if(entry.pos == get_pos()) {
			// The step wraps round: after stop 2 of three comes stop 0.
			s->set_current_stop((uint8)((s->get_current_stop() + 1) % s->get_count()));
		}
		// Each refusal from here on leaves the convoy in the list, so it can be tried again.
		if(cnv->get_sum_power() == 0 || !cnv->pruefe_alle()) {
			if(local) {
				show_message("Diese Zusammenstellung kann nicht fahren!\n");
			}
			return false;
		}
		// The vehicles stand in the depot while the route is searched.
		for(uint8 i = 0; i < cnv->get_vehicle_count(); i++) {
			vehicle_t *v = cnv->get_vehikel(i);
			if(v->get_pos() != get_pos()) {
				v->set_pos(get_pos());
			}
		}
		if(!cnv->front()->calc_route(get_pos(), entry.pos, cnv->get_min_top_speed(), cnv->get_route())) {
			if(local) {
				// A translation is used as a format only if its placeholders match the original,
				// since others would make snprintf read arguments that were never passed. Long
				// names are cut to fit the buffer.
				const char *format = translator::translate("Vehicle %s can't find a route!");
				char text[256];
				snprintf(text, sizeof(text), cbuffer_t::check_format_strings("Vehicle %s can't find a route!", format)
					? format : "Vehicle %s can't find a route!", cnv->get_name());
				window_services().show_news_window(text, koord::invalid, NO_IMAGE, 0, false);
			}
			return false;
		}
		// A scenario may refuse the start; only the asking instance sees why.
		if(!scenario_check_convoy(karte_t::world, get_owner(), cnv, this, local)) {
			return false;
		}
		cnv->start();
		remove_convoi(cnv);
		return true;
	}
	// This point is reached when the convoy has no schedule or an empty one.
	if(local) {
		show_message("Noch kein Fahrzeug\nmit Fahrplan\nvorhanden\n");
	}
	if(!cnv.is_bound()) {
		dbg->warning("depot_t::start_convoi()", "No convoi to start!");
	}
	else if(s == nullptr) {
		dbg->warning("depot_t::start_convoi()", "No schedule for convoi.");
	}
	else if(!s->is_editing_finished()) {
		dbg->warning("depot_t::start_convoi()", "Schedule is incomplete/not finished");
	}
	return false;
}


bool depot_t::start_all_convoys()
{
	uint32 i = 0;
	// The index moves on only after a failure, because a started convoy leaves the list and the
	// next takes its place. With A, B, C and only B failing, A starts at 0, B fails at 0, C starts
	// at 1, and B remains, so the result is false.
	while(i < depot_convoys.get_count()) {
		if(!start_convoi(depot_convoys.at(i), false)) {
			i++;
		}
	}
	return depot_convoys.empty();
}


const slist_tpl<const vehicle_desc_t *> &depot_t::get_vehicle_type(uint8 sortkey) const
{
	return vehicle_builder_t::get_info(get_waytype(), sortkey);
}


// --- savegame ---------------------------------------------------------------------

void depot_t::take_store_into(depot_t *other)
{
	while(!stored_vehicles.empty()) {
		vehicle_t *v = stored_vehicles.remove_first();
		// The position must follow the vehicle to its new depot.
		v->set_pos(other->get_pos());
		other->stored_vehicles.append(v);
	}
}


void depot_t::rdwr(loadsave_t *file)
{
	gebaeude_t::rdwr(file);
	rdwr_vehikel(stored_vehicles, file);
	if(file->get_version() <= 81032) {
		// The second store record exists only for reading old files; saving in so old a version is
		// refused as fatal.
		if(!file->is_loading()) {
			dbg->fatal("depot_t::rdwr()", "assertion \"file->is_loading()\" failed");
		}
		rdwr_vehikel(stored_vehicles, file);
	}
}


void depot_t::rdwr_vehikel(slist_tpl<vehicle_t *> &list, loadsave_t *file)
{
	// When loading, the value from the file replaces this count.
	sint32 count = (sint32)list.get_count();
	file->rdwr_long(count);

	if(file->is_saving()) {
		dbg->message("depot_t::vehikel_laden()", "saving %d vehicles", (int)count);
		for(vehicle_t *v : list) {
			// The type id goes before the record because the loader needs it to build the right
			// vehicle.
			file->wr_obj_id((sint16)v->get_typ());
			v->rdwr_from_convoi(file);
		}
		return;
	}

	// A depot whose building is gone stands in a residential building; the
	// vehicles of one that finds none are read and dropped.
	bool keep = true;
	if(get_tile() == nullptr) {
		dbg->error("depot_t::rdwr()", "tile for depot not found!");
		const hausbauer_t::building_list_t *houses = hausbauer_t::get_citybuilding_list(building_desc_t::city_residential);
		const building_tile_desc_t *stand_in = houses && !houses->empty() ? (*houses)[0]->get_tile(0) : nullptr;
		if(stand_in) {
			set_tile(stand_in, true);
		}
		else {
			keep = false;
		}
	}
	if(count < 0) {
		// A negative count is taken as an empty store, and loading goes on.
		dbg->error("depot_t::vehikel_laden()", "invalid vehicle count %d", (int)count);
		count = 0;
	}
	// More vehicles than a depot could ever be given is a damaged count.
	if(count > MAX_STORED_VEHICLES) {
		dbg->fatal("depot_t::vehikel_laden()", "savegame corrupt: %d vehicles in a depot", (int)count);
	}
	dbg->message("depot_t::vehikel_laden()", "loading %d vehicles", (int)count);
	// The count comes from the file: vehicles are read one by one and only
	// while the file holds them.
	for(sint32 i = 0; i < count && !file->had_short_read(); i++) {
		const sint16 type = file->rd_obj_id();
		// An id from a file that has just run out means nothing. Leaving here keeps the vehicles
		// read so far, where the type check below would be fatal.
		if(file->had_short_read()) {
			break;
		}
		if(!is_store_vehicle_type(type)) {
			dbg->fatal("depot_t::vehikel_laden()", "invalid vehicle type $%X", (unsigned)(uint16)type);
		}
		vehicle_t *v = vehicle_t::load_from_record((obj_t::typ)type, file, false, false);
		if(v == nullptr) {
			dbg->fatal("depot_t::vehikel_laden()", "invalid vehicle type $%X", (unsigned)(uint16)type);
		}
		v->set_flag(obj_t::not_on_map);
		// The check comes after the whole record has been read, so dropping the vehicle does not
		// disturb the position of the next one.
		if(v->get_desc() == nullptr) {
			dbg->error("depot_t::vehikel_laden()", "vehicle has no desc => ignored");
			delete v;
			continue;
		}
		if(!keep) {
			dbg->error("depot_t::vehikel_laden()", "depot without building: vehicle %s dropped", v->get_desc()->get_name());
			delete v;
			continue;
		}
		dbg->message("depot_t::vehikel_laden()", "loaded %s", v->get_desc()->get_name());
		list.insert(v);
	}
	if(file->had_short_read()) {
		dbg->error("depot_t::vehikel_laden()", "vehicle store ends early");
	}
}


// --- removal and windows --------------------------------------------------------------

const char *depot_t::is_deletable(const player_t *player)
{
	const player_t *public_player = karte_t::world ? karte_t::world->get_public_player() : nullptr;
	// Besides the owner only the public player may remove the depot. The null test keeps a missing
	// player from matching a missing public player.
	if(player != get_owner() && (player == nullptr || player != public_player)) {
		return "Das Feld gehoert\neinem anderen Spieler\n";
	}
	if(!stored_vehicles.empty()) {
		return "There are still vehicles\nstored in this depot!\n";
	}
	for(convoihandle_t cnv : depot_convoys) {
		// Convoys without vehicles do not stand in the way.
		if(cnv.is_bound() && cnv->get_vehicle_count() > 0) {
			return "There are still vehicles\nstored in this depot!\n";
		}
	}
	return nullptr;
}


void depot_t::show_info()
{
	window_services().open_depot_window(this);
}


void depot_t::update_win()
{
	command_sent = false;
	window_services().update_depot_window(this);
}


void depot_t::update_all_win()
{
	for(depot_t *d : all_depots) {
		d->update_win();
	}
}


void depot_t::new_month()
{
	// What is_buyable answers depends on the current month, so the windows are refreshed when it
	// changes.
	update_all_win();
}


// --- the kinds ----------------------------------------------------------------------

namespace {

const settings_t *game_settings()
{
	return karte_t::world ? &karte_t::world->get_settings() : nullptr;
}

} // namespace

// Without a world a fixed limit applies, here 24. The monorail, tram, maglev and narrow gauge
// depots inherit this limit from bahndepot_t.
unsigned bahndepot_t::get_max_convoi_length() const
{
	return game_settings() ? game_settings()->get_max_rail_convoi_length() : 24;
}

unsigned strassendepot_t::get_max_convoi_length() const
{
	return game_settings() ? game_settings()->get_max_road_convoi_length() : 4;
}

unsigned schiffdepot_t::get_max_convoi_length() const
{
	return game_settings() ? game_settings()->get_max_ship_convoi_length() : 4;
}

unsigned airdepot_t::get_max_convoi_length() const
{
	return game_settings() ? game_settings()->get_max_air_convoi_length() : 1;
}
