// Building and drawing the stop details text with its centring buttons.
// The text is rebuilt for the active company.

#include "halt_detail.h"

#include <cstring>

#include "../bauer/goods_manager.h"
#include "../boden/grund.h"
#include "../dataobj/loadsave.h"
#include "../dataobj/translator.h"
#include "../descriptor/goods_desc.h"
#include "../display/kelgraph_text.h"
#include "../display/viewport.h"
#include "../kelconvoi.h"
#include "../kelfab.h"
#include "../kelline.h"
#include "../kellinemgmt.h"
#include "../kelworld.h"
#include "../player/kelplay.h"
#include "../unicode.h"
#include "../utils/log.h"
#include "../utils/palette.h"
#include "gui_theme.h"
#include "kelwin.h"


namespace {

// The target codes of the buttons beside lines and lineless convoys.
const sint16 LINE_TARGET = -1;
// A negative x marks a target that is no map position, since action_triggered() takes x >= 0 for a
// tile. The y part then holds an index into the stop's own list: koord(-2, 3) is the fourth
// registered convoy.
const sint16 CONVOY_TARGET = -2;

system_color_t company_colour(const player_t *owner)
{
	return owner ? specialcolormap_all_day[owner->get_player_color1()] : gui_theme_t::gui_color_text;
}

// Writes one line break. Whoever calls this has to move its own y down by one line, as the lambda
// in halt_detail_info() does, or the buttons below no longer stand beside their text.
void write_none(cbuffer_t &buf)
{
	buf.append(" ");
	buf.append(translator::translate("keine"));
	buf.append("\n");
}

} // namespace


halthandle_t restored_stop(const koord3d &pos, const char *caller)
{
	// Without a world or without ground at the position the handle stays unbound, so both cases
	// end in the same error message and the caller tests just is_bound().
	const grund_t *gr = karte_t::world ? karte_t::world->lookup(pos) : nullptr;
	const halthandle_t halt = gr ? gr->get_halt() : halthandle_t();
	if(!halt.is_bound()) {
		dbg->error(caller, "no stop at %s: its window is not restored", pos.get_str());
	}
	return halt;
}


// The text, the area and the container are declared in this order before the pane in the class, so
// what is handed on by address here is already constructed.
halt_detail_t::halt_detail_t(halthandle_t halt) :
	gui_frame_t("", halt.is_bound() ? halt->get_owner() : nullptr),
	detail_area(&detail_text),
	detail_pane(&detail_container)
{
	init(halt);
}


halt_detail_t::halt_detail_t() :
	gui_frame_t("", nullptr),
	detail_area(&detail_text),
	detail_pane(&detail_container)
{
	init(halthandle_t());
}


void halt_detail_t::init(halthandle_t halt)
{
	// The handle has to be set first, because update_title() and halt_detail_info() below both
	// read it.
	shown_stop = halt;
	seen_reconnect_counter = haltestelle_t::get_reconnect_counter();
	seen_player = nullptr;
	seen_line_count = 0;
	seen_convoy_count = 0;
	// For an unbound stop update_title() copies nothing but still passes this buffer to
	// set_name(), so it must hold a terminated string by then.
	title_buffer[0] = 0;
	update_title();

	detail_container.add_component(&detail_area);
	halt_detail_info();
	detail_area.set_pos(scr_coord(gui_theme_t::gui_frame_left, gui_theme_t::gui_frame_top));
	detail_pane.set_pos(scr_coord(0, 0));
	detail_pane.set_show_scroll_x(true);
	add_component(&detail_pane);

	// Room for four buttons, the three gaps between them and both frame margins. With 90 pixel
	// buttons, 4 pixel gaps and 10 pixel margins this gives 20 + 360 + 12 = 392.
	const sint16 w = (sint16)(gui_theme_t::gui_frame_left + gui_theme_t::gui_frame_right +
		4 * gui_theme_t::gui_button_size.w + 3 * gui_theme_t::gui_hspace);
	const sint16 base = (sint16)(gui_theme_t::gui_titlebar_height + gui_theme_t::gui_scrollbar_size.h + 6);
	set_windowsize(scr_size(w, (sint16)(base + 22 * large_font_total_height)));
	set_min_windowsize(scr_size(w, (sint16)(base + 3 * large_font_total_height)));
	set_resizemode(diagonal_resize);
	resize(scr_coord(0, 0));
	// the first draw builds the text once more, for the active company
	seen_player = nullptr;
}


halt_detail_t::~halt_detail_t()
{
	// The container holds plain pointers to the made components, while the lists own them. The
	// lists are declared after the container and so are destroyed before it. Taking the components
	// out here keeps the container from holding pointers to freed ones.
	clear_made_components();
}


void halt_detail_t::update_title()
{
	if(shown_stop.is_bound()) {
		utf8_copy_cut(title_buffer, shown_stop->get_name(), sizeof(title_buffer));
	}
	set_name(title_buffer);
}


void halt_detail_t::clear_made_components()
{
	// Each component leaves the container before its list frees it. The order of the two steps
	// must not be swapped.
	for(auto *list : { &position_buttons, &line_buttons, &convoy_buttons }) {
		for(const std::unique_ptr<button_t> &b : *list) {
			detail_container.remove_component(b.get());
		}
		list->clear();
	}
	for(auto *list : { &line_labels, &convoy_labels }) {
		for(const std::unique_ptr<gui_label_t> &l : *list) {
			detail_container.remove_component(l.get());
		}
		list->clear();
	}
	// The names go last because the labels, freed just above, point into them.
	name_copies.clear();
}


button_t *halt_detail_t::add_position_button(std::vector<std::unique_ptr<button_t>> &list, sint16 y, koord target)
{
	// The button lives on the heap, so the raw pointer given to the container and returned here
	// stays good when the vector grows and moves its elements. It ends when
	// clear_made_components() empties the list.
	list.push_back(std::make_unique<button_t>());
	button_t *b = list.back().get();
	b->init(button_t::pos_button, nullptr, scr_coord(gui_theme_t::gui_frame_left, y));
	b->set_targetpos(target);
	b->attach_listener(this);
	detail_container.add_component(b);
	return b;
}


void halt_detail_t::add_name_label(std::vector<std::unique_ptr<gui_label_t>> &list, sint16 y, const char *name,
	const player_t *owner)
{
	// A short std::string may keep its characters inside the object itself. Held directly in the
	// vector, it could move when the vector grows and leave earlier labels with a dead c_str().
	// The extra allocation fixes its address.
	name_copies.push_back(std::make_unique<std::string>(name ? name : ""));
	list.push_back(std::make_unique<gui_label_t>(nullptr, company_colour(owner), gui_label_t::left));
	gui_label_t *l = list.back().get();
	l->set_text_pointer(name_copies.back()->c_str());
	// Leaves a square place for the position button in front of the name, as wide as a button is
	// high. With a margin of 10, a button height of 14 and a gap of 4 the label starts at 28.
	l->set_pos(scr_coord((sint16)(gui_theme_t::gui_frame_left + gui_theme_t::gui_button_size.h + gui_theme_t::gui_hspace), y));
	detail_container.add_component(l);
}


bool halt_detail_t::compare_connection(const haltestelle_t::connection_t &a, const haltestelle_t::connection_t &b)
{
	// Equal names also give true, so a new entry is put before an equal one that the search meets.
	// This is no strict order and so does not suit std::sort. Both handles must be bound, and the
	// comparison goes by bytes, which puts "Z" before "a".
	return std::strcmp(a.halt->get_name(), b.halt->get_name()) <= 0;
}


void halt_detail_t::halt_detail_info()
{
	if(!shown_stop.is_bound()) {
		return;
	}
	const haltestelle_t *halt = shown_stop.get_rep();
	const player_t *active = karte_t::world ? karte_t::world->get_active_player() : nullptr;
	clear_made_components();
	detail_text.clear();

	const sint16 L = large_font_total_height;
	// y follows the text line being written, starting where the text area starts. Each line break
	// up to the last button must come with a step of L, which is what the two lambdas are for.
	// With a top of 10 and L = 14 the third line lies at 38.
	sint16 y = gui_theme_t::gui_frame_top;
	auto newline = [&] {
		detail_text.append("\n");
		y = (sint16)(y + L);
	};
	auto none = [&] {
		write_none(detail_text);
		y = (sint16)(y + L);
	};

	// factories and the goods they accept
	detail_text.append(translator::translate("Fabrikanschluss"));
	newline();
	vector_tpl<const goods_desc_t *> accepted;
	if(halt->get_fab_list().empty()) {
		none();
	}
	for(const fabrik_t *fab : halt->get_fab_list()) {
		const koord3d p = fab->get_pos();
		add_position_button(position_buttons, y, p.get_2d());
		detail_text.printf("   %s (%d, %d)", translator::translate(fab->get_name()), (int)p.x, (int)p.y);
		newline();
		for(const ware_production_t &in : fab->get_input()) {
			// Several factories may take the same goods, so a type is collected once. The list
			// below then runs through the goods manager, which makes its order independent of the
			// order of the factories.
			if(in.get_typ() && !accepted.is_contained(in.get_typ())) {
				accepted.append(in.get_typ());
			}
		}
	}
	newline();

	detail_text.append(translator::translate("Angenommene Waren"));
	newline();
	// Accepting factories alone are not enough: a stop that does not handle goods shows "keine"
	// here even with factories connected.
	if(!accepted.empty() && halt->get_ware_enabled()) {
		for(uint32 i = 0; i < goods_manager_t::get_count(); i++) {
			const goods_desc_t *g = goods_manager_t::get_info((uint16)i);
			if(accepted.is_contained(g)) {
				detail_text.append(" - ");
				detail_text.append(translator::translate(g->get_name()));
				newline();
			}
		}
	}
	else {
		none();
	}
	newline();

	// lines and convoys without line
	detail_text.append(translator::translate("Lines serving this stop"));
	newline();
	const vector_tpl<linehandle_t> &lines = halt->get_registered_lines();
	for(uint32 i = 0; i < lines.get_count(); i++) {
		const linehandle_t &line = lines[i];
		const player_t *owner = line.is_bound() ? line->get_owner() : nullptr;
		// A line of another company gets its label but no button. The line buttons can therefore
		// be fewer than the labels, and the target carries the index i in the stop's list instead
		// of relying on the button's place.
		if(line.is_bound() && owner == active) {
			add_position_button(line_buttons, y, koord(LINE_TARGET, (sint16)i));
		}
		add_name_label(line_labels, y, line.is_bound() ? line->get_name() : "", owner);
		newline();
	}
	if(lines.empty()) {
		none();
	}
	newline();

	detail_text.append(translator::translate("Lineless convoys serving this stop"));
	newline();
	const vector_tpl<convoihandle_t> &convoys = halt->get_registered_convoys();
	for(uint32 i = 0; i < convoys.get_count(); i++) {
		const convoihandle_t &cnv = convoys[i];
		// Unlike lines, convoys get a button whoever owns them. An unbound handle gets one as
		// well, and action_triggered() tests the handle before opening the window.
		add_position_button(convoy_buttons, y, koord(CONVOY_TARGET, (sint16)i));
		add_name_label(convoy_labels, y, cnv.is_bound() ? cnv->get_name() : "",
			cnv.is_bound() ? cnv->get_owner() : nullptr);
		newline();
	}
	if(convoys.empty()) {
		none();
	}
	newline();

	// the stops reached directly, per category
	detail_text.append(translator::translate("Direkt erreichbare Haltestellen"));
	newline();
	bool listed = false;
	for(uint8 c = 0; c < goods_manager_t::get_max_catg_index(); c++) {
		const vector_tpl<haltestelle_t::connection_t> &connections = halt->get_connections(c);
		if(connections.empty()) {
			continue;
		}
		newline();
		// a space and a middle dot
		detail_text.append(" \xC2\xB7");
		const goods_desc_t *info = goods_manager_t::get_info_catg_index(c);
		if(info) {
			// Goods of category 0 are shown by their own name, the others by the name of their
			// category.
			detail_text.append(translator::translate(info->get_catg() != 0 ? info->get_catg_name() : info->get_name()));
		}
		detail_text.append(":");
		newline();

		vector_tpl<haltestelle_t::connection_t> sorted;
		for(const haltestelle_t::connection_t &conn : connections) {
			if(!conn.halt.is_bound()) {
				continue;
			}
			// Binary search between two bounds that lie outside the range still to be tested. The
			// new entry goes in at high. Adding D to A, C, E: mid 1 is C, so low = 1; mid 2 is E,
			// so high = 2; D is inserted at 2, between C and E.
			sint32 low = -1, high = (sint32)sorted.get_count();
			bool twice = false;
			while(high - low > 1) {
				const sint32 mid = (low + high) / 2;
				if(sorted[(uint32)mid].halt == conn.halt) {
					twice = true;
					break;
				}
				if(compare_connection(conn, sorted[(uint32)mid])) {
					high = mid;
				}
				else {
					low = mid;
				}
			}
			if(!twice) {
				sorted.insert_at((uint32)high, conn);
			}
		}
		for(const haltestelle_t::connection_t &conn : sorted) {
			detail_text.printf("   %s <%u>", conn.halt->get_name(), (unsigned)conn.weight);
			add_position_button(position_buttons, y, conn.halt->get_basis_pos());
			newline();
			// Set when a stop was really written. A category whose connections are all unbound
			// prints its heading and still leaves the "keine" line below in place.
			listed = true;
		}
	}
	if(!listed) {
		detail_text.printf(" %s\n", translator::translate("keine"));
	}

	// The area has to measure the new text first, as the container takes its size from it. The
	// container is what the pane scrolls, so the frame margins are added to its height.
	detail_area.recalc_size();
	detail_container.set_size(scr_size(detail_area.get_size().w,
		(sint16)(gui_theme_t::gui_frame_top + detail_area.get_size().h + gui_theme_t::gui_frame_bottom)));

	// Notes the state the text was built from, for the comparison in draw(). The active company is
	// not noted here; draw() does that after its own call.
	seen_reconnect_counter = haltestelle_t::get_reconnect_counter();
	seen_line_count = lines.get_count();
	seen_convoy_count = convoys.get_count();
}


void halt_detail_t::draw(scr_coord pos, scr_size size)
{
	if(shown_stop.is_bound()) {
		update_title();
		const player_t *active = karte_t::world ? karte_t::world->get_active_player() : nullptr;
		// The text is costly to build, so a frame compares these four marks and rebuilds when one
		// differs. This happens before the frame is drawn, so that the new buttons and labels
		// already appear in the same frame.
		if(seen_reconnect_counter != haltestelle_t::get_reconnect_counter() || seen_player != active ||
		   seen_line_count != shown_stop->get_registered_lines().get_count() ||
		   seen_convoy_count != shown_stop->get_registered_convoys().get_count()) {
			halt_detail_info();
			seen_player = active;
		}
	}
	gui_frame_t::draw(pos, size);
}


bool halt_detail_t::action_triggered(gui_action_creator_t *, value_t value)
{
	// the ordinary button events carry 0 and 1, a position button its target
	if(value.i == 0 || value.i == 1 || !shown_stop.is_bound()) {
		return true;
	}
	const koord target = *(const koord *)value.p;
	karte_t *welt = karte_t::world;
	if(welt == nullptr) {
		return true;
	}
	if(target.x >= 0) {
		if(viewport_t *view = welt->get_viewport()) {
			view->change_world_position(koord3d(target, welt->max_hgt(target)));
		}
	}
	else if(target.x == CONVOY_TARGET) {
		const vector_tpl<convoihandle_t> &convoys = shown_stop->get_registered_convoys();
		// The lists may have changed since the text was built, as it is renewed on the next draw.
		// The index is therefore tested against the present list, and the handle too.
		if(target.y >= 0 && (uint32)target.y < convoys.get_count() && convoys[(uint32)target.y].is_bound()) {
			convoys[(uint32)target.y]->open_info_window();
		}
	}
	else if(target.x == LINE_TARGET) {
		const vector_tpl<linehandle_t> &lines = shown_stop->get_registered_lines();
		if(target.y >= 0 && (uint32)target.y < lines.get_count()) {
			const linehandle_t line = lines[(uint32)target.y];
			player_t *owner = line.is_bound() ? line->get_owner() : nullptr;
			// The owner is tested again at the click, because the active company can have changed
			// after the button was made.
			if(owner != nullptr && owner == welt->get_active_player()) {
				owner->get_line_list().show_lineinfo(owner, line);
				welt->set_dirty();
			}
		}
	}
	return true;
}


void halt_detail_t::set_windowsize(scr_size size)
{
	gui_frame_t::set_windowsize(size);
	// The size is read back from the base class rather than taken from the argument. The pane then
	// gets what is left: a 400 x 300 window with a 16 pixel title bar and the pane at the origin
	// gives 400 x 284.
	const scr_size s = get_windowsize();
	const sint16 title = has_title() ? gui_theme_t::gui_titlebar_height : 0;
	const scr_coord p = detail_pane.get_pos();
	detail_pane.set_size(scr_size((sint16)(s.w - p.x), (sint16)(s.h - p.y - title)));
}


uint32 halt_detail_t::get_rdwr_id()
{
	return (uint32)wmagic_stop_detail;
}


void halt_detail_t::rdwr(loadsave_t *file)
{
	// The same calls save and load. The locals hold the present state when saving and are
	// overwritten when loading, so their order is the record's format and must stay as it is.
	koord3d stop_pos = shown_stop.is_bound() ? shown_stop->get_basis_pos3d() : koord3d::invalid;
	scr_size size = get_windowsize();
	sint32 scroll_x = detail_pane.get_scroll_x(), scroll_y = detail_pane.get_scroll_y();
	stop_pos.rdwr(file);
	gui_frame_t::rdwr_koord_record(file, size.w, size.h);
	file->rdwr_long(scroll_x);
	file->rdwr_long(scroll_y);

	// Past this point just an empty window that is being loaded goes on. It opens a new window for
	// the stop and removes itself, on the failing path as well.
	if(file->is_saving() || shown_stop.is_bound()) {
		return;
	}
	const halthandle_t halt = restored_stop(stop_pos, "halt_detail_t::rdwr()");
	// Asked before destroy_win(), while this window still has a place for the new one to take
	// over.
	const scr_coord at = win_get_pos(this);
	if(!halt.is_bound()) {
		destroy_win(this);
		return;
	}
	const ptrdiff_t magic = (ptrdiff_t)wmagic_stop_detail + halt.get_id();
	// The stop's id is part of the magic number, so a details window already open for this stop is
	// kept and no second one is made.
	if(win_get_magic(magic) == nullptr) {
		halt_detail_t *w = new halt_detail_t(halt);
		if(create_win(at.x, at.y, w, wt_info, magic) > 0) {
			w->set_windowsize(size);
			// Scrolling comes after set_windowsize(), which gives the pane its size.
			w->detail_pane.set_scroll_position(scroll_x, scroll_y);
		}
	}
	destroy_win(this);
}


bool halt_detail_t::shows(const void *thing) const
{
	return (shown_stop.is_bound() && thing == shown_stop.get_rep()) || gui_frame_t::shows(thing);
}
