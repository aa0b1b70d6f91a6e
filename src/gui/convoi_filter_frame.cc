// The convoy filter window's check boxes, name field and goods list. The
// chosen goods and name stay for the whole run of the program.

#include "convoi_filter_frame.h"

#include <algorithm>

#include "../bauer/goods_manager.h"
#include "../dataobj/translator.h"
#include "../descriptor/goods_desc.h"
#include "../kelevent.h"
#include "convoi_frame.h"
#include "gui_theme.h"


// Lets the player choose which convoys a list window shows and passes each effective change on at
// once. Ticking a box, editing the name or clicking a goods item leads to sort_list, which gathers
// the ticked goods in active_ware and hands name, flags and goods to the list window. That window
// keeps the pointers it receives, so the goods list and the name text are static and remain valid
// after this window has closed. The constructor reads both back to restore the earlier choice.
slist_tpl<const goods_desc_t *> convoi_filter_frame_t::active_ware;
char convoi_filter_frame_t::name_filter_text[NAME_FILTER_SIZE] = "";
scr_coord convoi_filter_frame_t::filter_buttons_pos[FILTER_BUTTONS];

// Parallel to filter_buttons_types and filter_buttons_pos: index i means the same box in all
// three, so a new entry needs the same place in each. Entries 2 and 11 head the groups indented
// below them.
const char *const convoi_filter_frame_t::filter_buttons_text[FILTER_BUTTONS] = {
	"clf_chk_name_filter", "clf_chk_waren", "clf_chk_type_filter", "clf_chk_cars", "clf_chk_trains",
	"clf_chk_ships", "clf_chk_aircrafts", "clf_chk_monorail", "clf_chk_maglev", "clf_chk_narrowgauge",
	"clf_chk_trams", "clf_chk_spezial_filter", "clf_chk_noroute", "clf_chk_stucked", "clf_chk_noincome",
	"clf_chk_indepot", "clf_chk_noschedule", "clf_chk_noline", "clf_chk_obsolete"
};

const uint32 convoi_filter_frame_t::filter_buttons_types[FILTER_BUTTONS] = {
	convoi_frame_t::NAME_FILTER, convoi_frame_t::GOODS_FILTER, convoi_frame_t::TYPE_FILTER,
	convoi_frame_t::TYPE_ROAD, convoi_frame_t::TYPE_RAIL, convoi_frame_t::TYPE_SHIP, convoi_frame_t::TYPE_AIR,
	convoi_frame_t::TYPE_MONORAIL, convoi_frame_t::TYPE_MAGLEV, convoi_frame_t::TYPE_NARROWGAUGE,
	convoi_frame_t::TYPE_TRAM, convoi_frame_t::SPECIAL_FILTER, convoi_frame_t::SPECIAL_NO_ROUTE,
	convoi_frame_t::SPECIAL_STUCK, convoi_frame_t::SPECIAL_NO_INCOME, convoi_frame_t::SPECIAL_IN_DEPOT,
	convoi_frame_t::SPECIAL_NO_SCHEDULE, convoi_frame_t::SPECIAL_NO_LINE, convoi_frame_t::SPECIAL_OBSOLETE
};


bool convoi_filter_frame_t::ware_item_t::infowin_event(const event_t *ev)
{
	const bool answer = button_t::infowin_event(ev);
	const scr_size s = get_size();
	// Both points of the event, mx/my and cx/cy, must lie in the item, so dragging in or out does
	// not toggle it. The upper bound is exclusive: a width of 100 accepts 0 to 99.
	const bool inside = ev->mx >= 0 && ev->mx < s.w && ev->my >= 0 && ev->my < s.h && ev->cx >= 0 && ev->cx < s.w &&
		ev->cy >= 0 && ev->cy < s.h;
	if(ev->ev_class == EV_RELEASE && ev->ev_code == MOUSE_LEFTBUTTON && inside) {
		// Toggled before the call, because sort_list reads pressed from the items.
		pressed = !pressed;
		parent->sort_list();
	}
	return answer;
}


convoi_filter_frame_t::convoi_filter_frame_t(player_t *player, convoi_frame_t *list, uint32 flags) :
	gui_frame_t(translator::translate("clf_title"), player),
	filter_flags(flags),
	main_frame(list),
	ware_scrolly(&ware_cont)
{
	const sint16 bh = gui_theme_t::gui_button_size.h;
	const sint16 bw = gui_theme_t::gui_button_size.w;
	const sint16 vs = gui_theme_t::gui_vspace;
	const sint16 hs = gui_theme_t::gui_hspace;
	const sint16 fl = gui_theme_t::gui_frame_left;
	const sint16 fi = (sint16)(fl + hs);
	const sint16 T = gui_theme_t::gui_titlebar_height;

	filter_buttons_pos[0] = scr_coord(fl, 2);
	filter_buttons_pos[1] = scr_coord(125, 2);
	// From here on a box's index is also its row, and index 11 starts a group set off by a second
	// gap. With button height 14 and gap 4, box 3 stands at 46 and box 12 at 176.
	filter_buttons_pos[2] = scr_coord(fl, (sint16)(2 * bh + vs));
	for(int i = 3; i <= 10; i++) {
		filter_buttons_pos[i] = scr_coord(fi, (sint16)(i * bh + vs));
	}
	filter_buttons_pos[11] = scr_coord(fl, (sint16)(11 * bh + 2 * vs));
	for(int i = 12; i < FILTER_BUTTONS; i++) {
		filter_buttons_pos[i] = scr_coord(fi, (sint16)(i * bh + 2 * vs));
	}

	for(int i = 0; i < FILTER_BUTTONS; i++) {
		filter_buttons[i].init(button_t::square_state, filter_buttons_text[i], filter_buttons_pos[i]);
		// Box and flag start out equal; action_triggered flips both together, which keeps them so.
		filter_buttons[i].pressed = (filter_flags & filter_buttons_types[i]) != 0;
		filter_buttons[i].attach_listener(this);
		add_component(&filter_buttons[i]);
	}

	// The field works on the static buffer itself, so sort_list can pass that buffer on without
	// fetching the text.
	name_filter_input.set_text(name_filter_text, NAME_FILTER_SIZE);
	name_filter_input.set_pos(scr_coord(fl, bh));
	name_filter_input.set_size(scr_size(100, gui_theme_t::gui_edit_size.h));
	name_filter_input.attach_listener(this);
	add_component(&name_filter_input);

	const sint16 half = (sint16)(bw / 2);
	all_button.init(button_t::roundbox, "clf_btn_alle", scr_coord(125, (sint16)(bh + 2)), scr_size(half, bh));
	none_button.init(button_t::roundbox, "clf_btn_keine", scr_coord((sint16)(125 + half + hs), (sint16)(bh + 2)),
		scr_size(half, bh));
	invert_button.init(button_t::roundbox, "clf_btn_invers",
		scr_coord((sint16)(125 + 2 * (half + hs)), (sint16)(bh + 2)), scr_size(half, bh));
	for(button_t *b : { &all_button, &none_button, &invert_button }) {
		b->attach_listener(this);
		add_component(b);
	}

	ware_scrolly.set_pos(scr_coord(125, (sint16)(2 * bh + 4)));
	add_component(&ware_scrolly);

	// every goods of category 0 alone, then one item per other category
	sint16 n = 0;
	const auto add_item = [&](const goods_desc_t *goods, const char *text) {
		// Owned through all_ware, from which the destructor deletes it; ware_cont only shows it.
		ware_item_t *item = new ware_item_t(this, goods);
		item->init(button_t::square_state, text, scr_coord(5, (sint16)(n * bh)));
		item->pressed = active_ware.is_contained(goods);
		ware_cont.add_component(item);
		all_ware.append(item);
		n++;
	};
	for(const goods_desc_t *goods : goods_manager_t::goods) {
		if(goods && goods != goods_manager_t::none && goods->get_catg() == 0) {
			add_item(goods, goods->get_name());
		}
	}
	for(int c = 1; c < goods_manager_t::get_max_catg_index(); c++) {
		// One goods stands for its whole category. The list window's goods filter uses the same
		// call to reduce a vehicle's freight before it compares pointers.
		const goods_desc_t *goods = goods_manager_t::get_info_catg((uint8)c);
		if(goods && goods->get_catg() != 0) {
			add_item(goods, goods->get_catg_name());
		}
	}
	ware_cont.set_size(scr_size(100, (sint16)(n * bh)));
	ware_scrolly.set_size(scr_size(125, (sint16)(13 * bh)));

	set_windowsize(scr_size(317, (sint16)(FILTER_BUTTONS * bh + T + 18)));
	set_min_windowsize(scr_size(255, (sint16)(FILTER_BUTTONS * bh + T + 6)));
	set_resizemode(diagonal_resize);
	// Runs the layout in resize, which replaces the provisional places of the name field, the
	// goods box, the three buttons and the goods pane.
	resize(scr_coord(0, 0));
}


// The container lets go of the items before they are deleted, so it never holds pointers to dead
// ones.
convoi_filter_frame_t::~convoi_filter_frame_t()
{
	ware_cont.remove_all();
	while(!all_ware.empty()) {
		delete all_ware.remove_first();
	}
}


void convoi_filter_frame_t::resize(const scr_coord delta)
{
	gui_frame_t::resize(delta);
	const scr_size size = get_windowsize();
	const sint16 W = size.w;
	const sint16 bh = gui_theme_t::gui_button_size.h;
	const sint16 hs = gui_theme_t::gui_hspace;
	// The right half starts at g and is m wide, and the three buttons share it in thirds. For W =
	// 317, m is 159, g is 158 and sixth is 53, so they start at 158, 211 and 264.
	const sint16 g = (sint16)(W - (W + 1) / 2);
	const sint16 m = (sint16)((W + 1) / 2);
	const sint16 sixth = (sint16)((W + 1) / 6);

	name_filter_input.set_pos(scr_coord(gui_theme_t::gui_frame_left, bh));
	// Grows with the window up to 142 pixels, reached at a width of 320; at 317 it is 140.
	name_filter_input.set_size(scr_size(std::min<sint16>((sint16)(W / 2 - 18), 142), gui_theme_t::gui_edit_size.h));

	filter_buttons_pos[1] = scr_coord((sint16)(W / 2), 2);
	filter_buttons[1].set_pos(filter_buttons_pos[1]);

	all_button.set_pos(scr_coord(g, bh));
	all_button.set_size(scr_size((sint16)(sixth - hs), bh));
	none_button.set_pos(scr_coord((sint16)(g + sixth), bh));
	none_button.set_size(scr_size((sint16)((m + 1) / 3 - hs), bh));
	invert_button.set_pos(scr_coord((sint16)(g + sixth + (m + 1) / 3), bh));
	invert_button.set_size(scr_size((sint16)((m + 2) / 3 - hs), bh));

	ware_scrolly.set_pos(scr_coord(g, (sint16)(2 * bh + 4)));
	ware_scrolly.set_size(scr_size(m, (sint16)std::max<sint32>(0, size.h - gui_theme_t::gui_titlebar_height - 2 * bh - 6)));
}


bool convoi_filter_frame_t::action_triggered(gui_action_creator_t *comp, value_t)
{
	for(int i = 0; i < FILTER_BUTTONS; i++) {
		if(comp == &filter_buttons[i]) {
			filter_buttons[i].pressed = !filter_buttons[i].pressed;
			filter_flags ^= filter_buttons_types[i];
			sort_list();
			return true;
		}
	}
	if(comp == &name_filter_input) {
		// With the name filter off, typing changes nothing in the list, so no rebuild is needed.
		// The text stays in the buffer and counts once the box is ticked.
		if(filter_flags & convoi_frame_t::NAME_FILTER) {
			sort_list();
			return true;
		}
		return false;
	}
	if(comp == &all_button || comp == &none_button || comp == &invert_button) {
		// Changes all items first and rebuilds the list once, not once per item.
		for(ware_item_t *item : all_ware) {
			item->pressed = comp == &all_button ? true : (comp == &none_button ? false : !item->pressed);
		}
		sort_list();
		return true;
	}
	return false;
}


// Rebuilds active_ware from the items each time, so it follows their order and has no leftovers. A
// null name tells the list window not to filter by name, whatever text the field holds.
void convoi_filter_frame_t::sort_list()
{
	active_ware.clear();
	for(const ware_item_t *item : all_ware) {
		if(item->pressed) {
			active_ware.append(item->get_goods());
		}
	}
	main_frame->sort_list((filter_flags & convoi_frame_t::NAME_FILTER) ? name_filter_text : nullptr, filter_flags,
		&active_ware);
}
