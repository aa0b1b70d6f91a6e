// Lines: their schedule, their registration at the stops, their convoys
// and statistics, and the savegame record. A name never outgrows its
// buffer, whatever the translation's length.

#include "kelline.h"

#include <cstdio>
#include <cstring>

#include "dataobj/loadsave.h"
#include "dataobj/schedule.h"
#include "dataobj/settings.h"
#include "dataobj/translator.h"
#include "ifc/window_services.h"
#include "kelconvoi.h"
#include "kellinemgmt.h"
#include "kelworld.h"
#include "player/kelplay.h"
#include "utils/log.h"
#include "utils/palette.h"
#include "utils/plainstring.h"
#include "vehicle/vehicle.h"


namespace {

// Palette indices of the status colours.
constexpr uint8 COL_RED = 131;
constexpr uint8 COL_DARK_BLUE = 144;
constexpr uint8 COL_YELLOW = 171;
// The palette's default text colour, which the default theme uses too.
constexpr uint8 COL_DEFAULT_TEXT = 240;

void raise_schedule_counter()
{
	if(karte_t::world) {
		karte_t::world->set_schedule_counter();
	}
}

// Cuts a text that was truncated into a buffer back to the last whole
// UTF-8 character, so that a long translation never leaves half a
// character at the end of a name.
void trim_partial_utf8(char *buf)
{
	size_t len = strlen(buf);
	size_t start = len;
	while(start > 0 && ((unsigned char)buf[start - 1] & 0xC0) == 0x80) {
		start--;
	}
	if(start == 0) {
		return;
	}
	const unsigned char lead = (unsigned char)buf[start - 1];
	size_t need = 1;
	if((lead & 0xE0) == 0xC0) {
		need = 2;
	}
	else if((lead & 0xF0) == 0xE0) {
		need = 3;
	}
	else if((lead & 0xF8) == 0xF0) {
		need = 4;
	}
	if(len - (start - 1) < need) {
		buf[start - 1] = 0;
	}
}

} // namespace


system_color_t kelline_t::text_color(bool highlight)
{
	system_color_t colour = specialcolormap_all_day[COL_DEFAULT_TEXT];
	window_services().theme_text_color(highlight ? window_services_t::THEME_HIGHLIGHT : window_services_t::THEME_TEXT,
		colour);
	return colour;
}


void kelline_t::init(player_t *player_, linetype type_)
{
	schedule = nullptr;
	player = player_;
	type = type_;
	withdraw = false;
	state_color = text_color(false);
	init_financial_history();
	create_schedule();
}


kelline_t::kelline_t(player_t *player_, linetype type_)
{
	init(player_, type_);
	self = linehandle_t(this);
	const int lang = karte_t::world ? karte_t::world->get_settings().get_name_language_id() : -1;
	const char *word = lang >= 0 ? translator::translate("Line", lang) : translator::translate("Line");
	// A translation of any length fits: the name is cut, never overrun.
	char buf[128];
	const int n = snprintf(buf, sizeof(buf), "(%i) %s", (int)self.get_id(), word);
	if(n >= (int)sizeof(buf)) {
		trim_partial_utf8(buf);
	}
	name = buf;
}


kelline_t::kelline_t(player_t *player_, linetype type_, loadsave_t *file)
{
	init(player_, type_);
	rdwr(file);
}


kelline_t::~kelline_t()
{
	window_services().close_windows_of(this);
	dbg->message("kelline_t::~kelline_t()", "deleting schedule=%p", (void *)schedule);
	if(count_convoys() != 0) {
		dbg->fatal("kelline_t::~kelline_t()", "assertion \"count_convoys()==0\" failed");
	}
	unregister_stops();
	delete schedule;
	schedule = nullptr;
	const int id = self.get_id();
	if(self.get_rep() == this) {
		self.detach();
	}
	dbg->message("kelline_t::~kelline_t()", "line %d (%p) destroyed", id, (void *)this);
}


schedule_t *kelline_t::new_schedule(linetype lt)
{
	switch(lt) {
		case truckline: return new truck_schedule_t();
		case trainline: return new train_schedule_t();
		case shipline: return new ship_schedule_t();
		case airline: return new airplane_schedule_t();
		case monorailline: return new monorail_schedule_t();
		case tramline: return new tram_schedule_t();
		case maglevline: return new maglev_schedule_t();
		case narrowgaugeline: return new narrowgauge_schedule_t();
		default: break;
	}
	dbg->fatal("kelline_t::create_schedule()", "Cannot create default schedule!");
	return nullptr;
}


void kelline_t::create_schedule()
{
	set_schedule(new_schedule(type));
}


void kelline_t::set_schedule(schedule_t *s)
{
	if(schedule) {
		unregister_stops();
		delete schedule;
	}
	schedule = s;
}


// --- stops ------------------------------------------------------------------

void kelline_t::register_stops(schedule_t *s)
{
	if(!s) {
		return;
	}
	dbg->message("kelline_t::register_stops()", "%d schedule entries in schedule %p", (int)s->get_count(), (void *)s);
	for(const schedule_entry_t &e : s->entries) {
		const halthandle_t halt = haltestelle_t::get_halt(e.pos, player);
		if(halt.is_bound()) {
			halt->get_registered_lines().append_unique(self);
		}
		else {
			dbg->message("kelline_t::register_stops()", "halt null");
		}
	}
}


void kelline_t::unregister_stops()
{
	unregister_stops(schedule);
}


void kelline_t::unregister_stops(schedule_t *s)
{
	if(!s) {
		return;
	}
	for(const schedule_entry_t &e : s->entries) {
		const halthandle_t halt = haltestelle_t::get_halt(e.pos, player);
		if(halt.is_bound()) {
			halt->get_registered_lines().remove(self);
		}
	}
}


void kelline_t::renew_stops()
{
	if(!convoys.empty()) {
		register_stops(schedule);
		dbg->message("kelline_t::renew_stops()", "Line id=%d, name='%s'", (int)self.get_id(), name.c_str());
	}
}


// --- convoys ----------------------------------------------------------------

void kelline_t::add_convoy(convoihandle_t cnv)
{
	if(!cnv.is_bound()) {
		return;
	}
	if(convoys.empty() && self.is_bound()) {
		register_stops(schedule);
	}
	// A train line takes the kind of its first convoy: monorails and trams
	// run on lines of their own type. A convoy without vehicles has no kind
	// to give.
	if(type == trainline && convoys.empty() && cnv->front()) {
		const waytype_t wt = cnv->front()->get_waytype();
		if(wt == monorail_wt) {
			type = monorailline;
		}
		else if(wt == tram_wt) {
			type = tramline;
		}
	}
	convoys.append_unique(cnv);

	bool added = false;
	if(cnv->get_state() != convoi_t::INITIAL) {
		for(uint8 catg : cnv->get_goods_catg_index()) {
			added |= goods_catg_index.append_unique(catg);
		}
	}
	financial_history[0][LINE_CONVOIS] = count_convoys();
	recalc_status();
	if(added) {
		raise_schedule_counter();
	}
}


void kelline_t::remove_convoy(convoihandle_t cnv)
{
	if(convoys.is_contained(cnv)) {
		convoys.remove(cnv);
		recalc_catg_index();
		financial_history[0][LINE_CONVOIS] = count_convoys();
		recalc_status();
	}
	if(convoys.empty()) {
		unregister_stops();
	}
}


void kelline_t::recalc_catg_index()
{
	const minivec_tpl<uint8> old = goods_catg_index;
	goods_catg_index.clear();
	bool all_withdrawn = !convoys.empty();
	for(const convoihandle_t &cnv : convoys) {
		if(!cnv.is_bound()) {
			continue;
		}
		for(uint8 catg : cnv->get_goods_catg_index()) {
			goods_catg_index.append_unique(catg);
		}
		all_withdrawn &= cnv->get_withdraw();
	}
	withdraw = all_withdrawn;

	bool changed = old.get_count() != goods_catg_index.get_count();
	for(uint32 i = 0; !changed && i < goods_catg_index.get_count(); i++) {
		changed = !old.is_contained(goods_catg_index[i]);
	}
	if(changed) {
		raise_schedule_counter();
	}
}


void kelline_t::check_freight()
{
	for(const convoihandle_t &cnv : convoys) {
		if(cnv.is_bound()) {
			cnv->check_freight();
		}
	}
}


void kelline_t::set_withdraw(bool w)
{
	withdraw = w && !convoys.empty();
	for(uint32 i = convoys.get_count(); i-- > 0;) {
		const convoihandle_t cnv = convoys[i];
		if(cnv.is_bound()) {
			cnv->set_no_load(w);
			cnv->set_withdraw(w);
		}
	}
}


// --- status and statistics ---------------------------------------------------

void kelline_t::recalc_status()
{
	if(financial_history[0][LINE_CONVOIS] == 0) {
		state_color = text_color(true);
		withdraw = false;
	}
	else if(financial_history[0][LINE_PROFIT] < 0) {
		state_color = specialcolormap_all_day[COL_RED];
	}
	else if(financial_history[0][LINE_OPERATIONS] == 0 && financial_history[1][LINE_OPERATIONS] == 0) {
		state_color = specialcolormap_all_day[COL_YELLOW];
	}
	else {
		bool obsolete = false;
		if(karte_t::world && karte_t::world->get_settings().get_use_timeline()) {
			for(const convoihandle_t &cnv : convoys) {
				obsolete |= cnv.is_bound() && cnv->has_obsolete_vehicles();
			}
		}
		state_color = obsolete ? specialcolormap_all_day[COL_DARK_BLUE] : text_color(false);
	}
}


void kelline_t::new_month()
{
	recalc_status();

	sint64 speed_sum = 0;
	sint64 counted = 0;
	for(const convoihandle_t &cnv : convoys) {
		if(cnv.is_bound() && cnv->get_state() != convoi_t::INITIAL) {
			speed_sum += cnv->get_financial_history(1, CONVOI_MAXSPEED);
			counted++;
		}
	}
	financial_history[0][LINE_MAXSPEED] = counted ? speed_sum / counted : 0;

	for(int month = MAX_MONTHS - 1; month > 0; month--) {
		for(int c = 0; c < MAX_LINE_COST; c++) {
			financial_history[month][c] = financial_history[month - 1][c];
		}
	}
	for(int c = 0; c < MAX_LINE_COST; c++) {
		financial_history[0][c] = 0;
	}
	financial_history[0][LINE_CONVOIS] = count_convoys();
}


sint64 kelline_t::get_stat_converted(int month, int column) const
{
	const sint64 value = financial_history[month][column];
	switch(column) {
		case LINE_REVENUE:
		case LINE_OPERATIONS:
		case LINE_PROFIT:
		case LINE_WAYTOLL:
			return (value + 50) / 100;
		default:
			return value;
	}
}


void kelline_t::init_financial_history()
{
	for(auto &month : financial_history) {
		for(sint64 &v : month) {
			v = 0;
		}
	}
}


// --- records ------------------------------------------------------------------

namespace {

// The handle number of a record: 32 bits up to 0.88.2, 16 bits after; an
// unbound handle is 0xFFFF in files older than 0.110.0 and 0 from then on.
// Numbers a handle cannot have read as unbound.
void rdwr_handle_number(loadsave_t *file, uint16 &id)
{
	if(file->is_saving()) {
		uint16 out = id;
		if(out == 0 && file->get_version() < 110000) {
			out = 0xFFFF;
		}
		if(file->get_version() <= 88002) {
			sint32 wide = out;
			file->rdwr_long(wide);
		}
		else {
			file->rdwr_short(out);
		}
		return;
	}
	sint32 read = 0;
	if(file->get_version() <= 88002) {
		file->rdwr_long(read);
	}
	else {
		uint16 narrow = 0;
		file->rdwr_short(narrow);
		read = narrow;
	}
	if(read == 0xFFFF) {
		read = 0;
	}
	if(read < 0 || read >= 0xFFFF) {
		dbg->error("kelline_t::rdwr()", "line handle %d out of range, read as none", (int)read);
		read = 0;
	}
	id = (uint16)read;
}

} // namespace


void kelline_t::rdwr_linehandle_t(loadsave_t *file, linehandle_t &line)
{
	uint16 id = file->is_saving() && line.is_bound() ? line.get_id() : 0;
	rdwr_handle_number(file, id);
	if(file->is_loading()) {
		line.set_id(id);
	}
}


void kelline_t::rdwr(loadsave_t *file)
{
	file->start_tag("kelline_t");

	plainstring text(name.c_str());
	file->rdwr_str(text);
	if(file->is_loading()) {
		name = text.c_str() ? text.c_str() : "";
	}

	uint16 id = file->is_saving() && self.is_bound() ? self.get_id() : 0;
	rdwr_handle_number(file, id);

	if(schedule == nullptr) {
		dbg->fatal("kelline_t::rdwr()", "assertion \"schedule\" failed");
	}
	schedule->rdwr(file);

	const uint32 v = file->get_version();
	const int columns = v <= 102002 ? 6 : v <= 111000 ? 7 : v <= 112007 ? 8 : MAX_LINE_COST;
	for(int c = 0; c < MAX_LINE_COST; c++) {
		for(int month = MAX_MONTHS - 1; month >= 0; month--) {
			if(c < columns) {
				file->rdwr_longlong(financial_history[month][c]);
			}
			else if(file->is_loading()) {
				financial_history[month][c] = 0;
			}
		}
	}
	if(v >= 102002) {
		file->rdwr_bool(withdraw);
	}
	financial_history[0][LINE_CONVOIS] = count_convoys();

	file->end_tag("kelline_t");

	// The handle is bound once the whole record has been read: a record
	// that ends in a fatal error on the way leaves no handle to a line that
	// never came to be.
	if(file->is_loading() && id != 0) {
		self = linehandle_t(this, id);
	}
}


void kelline_t::finish_rd()
{
	if(!self.is_bound()) {
		// Stored without a number: the line list gave it one while loading.
		self = player ? player->get_line_list().get_line_loaded_without_id() : linehandle_t();
		if(self.get_rep() != this) {
			dbg->fatal("kelline_t::finish_rd", "assertion \"self.get_rep() == this\" failed");
		}
		dbg->message("kelline_t::finish_rd", "assigned id=%d to line %s", (int)self.get_id(), name.c_str());
	}
	if(!convoys.empty()) {
		register_stops(schedule);
	}
	recalc_status();
}


// --- tables -------------------------------------------------------------------

uint8 kelline_t::convoi_to_line_catgory(uint8 convoy_column)
{
	static const uint8 table[MAX_CONVOI_COST] = {
		LINE_CAPACITY, LINE_TRANSPORTED_GOODS, LINE_REVENUE, LINE_OPERATIONS,
		LINE_PROFIT, LINE_DISTANCE, LINE_MAXSPEED, LINE_WAYTOLL
	};
	if(convoy_column >= MAX_CONVOI_COST) {
		dbg->fatal("kelline_t::convoi_to_line_catgory()", "assertion \"cnv_cost < convoi_t::MAX_CONVOI_COST\" failed");
	}
	return table[convoy_column];
}


kelline_t::linetype kelline_t::waytype_to_linetype(waytype_t wt)
{
	switch(wt) {
		case road_wt: return truckline;
		case track_wt: return trainline;
		case water_wt: return shipline;
		case monorail_wt: return monorailline;
		case maglev_wt: return maglevline;
		case tram_wt: return tramline;
		case narrowgauge_wt: return narrowgaugeline;
		case air_wt: return airline;
		default: return MAX_LINE_TYPE;
	}
}


waytype_t kelline_t::linetype_to_waytype(linetype lt)
{
	static const waytype_t table[MAX_LINE_TYPE] = {
		invalid_wt, road_wt, track_wt, water_wt, air_wt, monorail_wt, tram_wt, maglev_wt, narrowgauge_wt
	};
	return lt >= 0 && lt < MAX_LINE_TYPE ? table[lt] : invalid_wt;
}


const char *kelline_t::get_linetype_name(linetype lt)
{
	static const char *const keys[MAX_LINE_TYPE] = {
		"All", "Truck", "Train", "Ship", "Air", "Monorail", "Tram", "Maglev", "Narrowgauge"
	};
	return translator::translate(lt >= 0 && lt < MAX_LINE_TYPE ? keys[lt] : keys[0]);
}
