// The stop filter window's boxes and goods columns. It keeps no state of
// its own; everything it edits is shared by the stop lists.

#include "halt_list_filter_frame.h"

#include "../bauer/goods_manager.h"
#include "../dataobj/translator.h"
#include "../descriptor/goods_desc.h"
#include "../kelevent.h"
#include "gui_theme.h"
#include "halt_list_frame.h"


// Shows the stop list's filters as check boxes, a name field and two scrolling columns of goods,
// and edits them directly in the static members of halt_list_frame_t. Clicks on check boxes, on
// the all/none/invert buttons and in the name field arrive through action_triggered, while a goods
// entry reports through ware_item_triggered. Both paths change the shared filter first and then
// have rebuild_list refresh the list window. Drawing reads the shared state back, so the pressed
// look of a box follows the filter and not the click.
const char *const halt_list_filter_frame_t::filter_buttons_text[FILTER_BUTTONS] = {
	"hlf_chk_name_filter", "hlf_chk_waren_annahme", "hlf_chk_waren_abgabe", "hlf_chk_type_filter",
	"hlf_chk_frachthof", "hlf_chk_bushalt", "hlf_chk_bahnhof", "hlf_chk_tramstop", "hlf_chk_anleger",
	"hlf_chk_airport", "hlf_chk_monorailstop", "hlf_chk_maglevstop", "hlf_chk_narrowgaugestop",
	"hlf_chk_spezial_filter", "hlf_chk_overflow", "hlf_chk_keine_verb"
};

// Runs parallel to filter_buttons_text and filter_buttons_pos: index i must mean the same box in
// all three, since the constructor, draw and action_triggered pair them by index alone.
const int halt_list_filter_frame_t::filter_buttons_types[FILTER_BUTTONS] = {
	halt_list_frame_t::NAME_FILTER, halt_list_frame_t::WARE_AN_FILTER, halt_list_frame_t::WARE_AB_FILTER,
	halt_list_frame_t::TYPE_FILTER, halt_list_frame_t::FRACHTHOF_FILTER, halt_list_frame_t::BUSHALT_FILTER,
	halt_list_frame_t::BAHNHOF_FILTER, halt_list_frame_t::TRAMSTOP_FILTER, halt_list_frame_t::ANLEGER_FILTER,
	halt_list_frame_t::AIRPORT_FILTER, halt_list_frame_t::MONORAILSTOP_FILTER, halt_list_frame_t::MAGLEVSTOP_FILTER,
	halt_list_frame_t::NARROWGAUGESTOP_FILTER, halt_list_frame_t::SPECIAL_FILTER,
	halt_list_frame_t::UEBERFUELLT_FILTER, halt_list_frame_t::OHNEVERB_FILTER
};

// Filled by the constructor; resize later overwrites entries 1 and 2, whose columns move with the
// window width.
scr_coord halt_list_filter_frame_t::filter_buttons_pos[FILTER_BUTTONS];


// Goods entries have no listener attached, so a click reaches the window through the parent
// pointer.
bool halt_list_filter_frame_t::ware_item_t::infowin_event(const event_t *ev)
{
	const scr_size s = get_size();
	// Both the release point (mx, my) and the press point (cx, cy) must lie in the entry, so
	// dragging onto or off it changes nothing. The far edges are exclusive: at width 100, x = 99
	// still counts and x = 100 does not.
	const bool inside = ev->mx >= 0 && ev->mx < s.w && ev->my >= 0 && ev->my < s.h && ev->cx >= 0 && ev->cx < s.w &&
		ev->cy >= 0 && ev->cy < s.h;
	if(ev->ev_class == EV_RELEASE && ev->ev_code == MOUSE_LEFTBUTTON && inside) {
		parent->ware_item_triggered(supplied, accepted);
	}
	return button_t::infowin_event(ev);
}


void halt_list_filter_frame_t::ware_item_t::draw(scr_coord offset)
{
	// An entry carries exactly one of the two goods pointers, and the non-null one selects which
	// shared list is asked. Setting this before the base class draws overrides whatever event
	// handling left in pressed.
	pressed = supplied ? halt_list_frame_t::waren_filter_ab.is_contained(supplied)
	                   : halt_list_frame_t::waren_filter_an.is_contained(accepted);
	button_t::draw(offset);
}


halt_list_filter_frame_t::halt_list_filter_frame_t(player_t *player, halt_list_frame_t *list) :
	gui_frame_t(translator::translate("hlf_title"), player),
	list_window(list),
	accepted_pane(&accepted_items),
	supplied_pane(&supplied_items)
{
	const sint16 bh = gui_theme_t::gui_button_size.h;
	const sint16 vs = gui_theme_t::gui_vspace;
	const sint16 T = gui_theme_t::gui_titlebar_height;

	filter_buttons_pos[0] = scr_coord(4, 2);
	filter_buttons_pos[1] = scr_coord(125, 2);
	filter_buttons_pos[2] = scr_coord(265, 2);
	filter_buttons_pos[3] = scr_coord(4, (sint16)(2 * bh + vs));
	// Boxes 4 to 12 are the station kinds, indented by 5 pixels under box 3: box 4 lies at 3 * bh
	// + vs and box 12 at 11 * bh + vs.
	for(int i = 4; i <= 12; i++) {
		filter_buttons_pos[i] = scr_coord(9, (sint16)((i - 1) * bh + vs));
	}
	filter_buttons_pos[13] = scr_coord(4, (sint16)(12 * bh + 2 * vs));
	filter_buttons_pos[14] = scr_coord(9, (sint16)(13 * bh + 2 * vs));
	filter_buttons_pos[15] = scr_coord(9, (sint16)(14 * bh + 2 * vs));

	for(int i = 0; i < FILTER_BUTTONS; i++) {
		filter_checkboxes[i].init(button_t::square_state, filter_buttons_text[i], filter_buttons_pos[i]);
		filter_checkboxes[i].attach_listener(this);
		add_component(&filter_checkboxes[i]);
	}

	// The field gets the shared name buffer itself, which is why action_triggered has no text to
	// copy before it rebuilds the list.
	name_filter_input.set_text(halt_list_frame_t::name_filter_value, halt_list_frame_t::NAME_FILTER_SIZE);
	name_filter_input.set_pos(scr_coord(5, bh));
	name_filter_input.set_size(scr_size(100, gui_theme_t::gui_edit_size.h));
	name_filter_input.attach_listener(this);
	add_component(&name_filter_input);

	const char *const texts[3] = { "hlf_btn_alle", "hlf_btn_keine", "hlf_btn_invers" };
	for(int k = 0; k < 3; k++) {
		accepted_buttons[k]->init(button_t::roundbox, texts[k], scr_coord((sint16)(125 + 42 * k), bh), scr_size(41, bh));
		supplied_buttons[k]->init(button_t::roundbox, texts[k], scr_coord((sint16)(265 + 42 * k), bh), scr_size(41, bh));
		accepted_buttons[k]->attach_listener(this);
		supplied_buttons[k]->attach_listener(this);
		add_component(accepted_buttons[k]);
		add_component(supplied_buttons[k]);
	}
	accepted_pane.set_pos(scr_coord(125, (sint16)(2 * bh + 4)));
	supplied_pane.set_pos(scr_coord(265, (sint16)(2 * bh + 4)));
	accepted_pane.get_vertical_bar().step = bh;
	supplied_pane.get_vertical_bar().step = bh;
	add_component(&accepted_pane);
	add_component(&supplied_pane);

	sint16 n = 0;
	const uint32 count = goods_manager_t::get_count() % 256;
	for(uint32 i = 0; i < count; i++) {
		const goods_desc_t *goods = goods_manager_t::get_info((uint16)i);
		if(!goods || goods == goods_manager_t::none) {
			continue;
		}
		ware_item_t *an = new ware_item_t(this, nullptr, goods);
		// The row comes from n, not i, so goods skipped above leave no gap in the columns.
		an->init(button_t::square_state, goods->get_name(), scr_coord(5, (sint16)(n * bh)));
		accepted_items.add_component(an);
		// The items list owns the entries of both columns; the destructor deletes them from there.
		items.append(an);
		ware_item_t *ab = new ware_item_t(this, goods, nullptr);
		ab->init(button_t::square_state, goods->get_name(), scr_coord(5, (sint16)(n * bh)));
		supplied_items.add_component(ab);
		items.append(ab);
		n++;
	}
	accepted_items.set_size(scr_size(100, (sint16)(n * bh)));
	supplied_items.set_size(scr_size(100, (sint16)(n * bh)));
	accepted_pane.set_size(scr_size(125, (sint16)(13 * bh)));
	supplied_pane.set_size(scr_size(125, (sint16)(13 * bh)));

	set_windowsize(scr_size(488, (sint16)(15 * bh + T + 18)));
	set_min_windowsize(scr_size(395, (sint16)(15 * bh + T + 6)));
	set_resizemode(diagonal_resize);
	// A zero delta runs the layout once, replacing the provisional column positions set above with
	// those for the real window width.
	resize(scr_coord(0, 0));
}


halt_list_filter_frame_t::~halt_list_filter_frame_t()
{
	if(list_window) {
		list_window->filter_window_closed();
	}
	// The containers must let go of their entries before these are deleted, as they outlive this
	// destructor body and would otherwise hold dangling pointers.
	accepted_items.remove_all();
	supplied_items.remove_all();
	while(!items.empty()) {
		delete items.remove_first();
	}
}


void halt_list_filter_frame_t::rebuild_list()
{
	// Without a list window the shared filters still change; there is just nothing to refresh.
	if(list_window) {
		list_window->display_list();
	}
}


void halt_list_filter_frame_t::ware_item_triggered(const goods_desc_t *supplied, const goods_desc_t *accepted)
{
	if(supplied) {
		halt_list_frame_t::set_ware_filter_ab(supplied, -1);
	}
	if(accepted) {
		halt_list_frame_t::set_ware_filter_an(accepted, -1);
	}
	rebuild_list();
}


void halt_list_filter_frame_t::resize(const scr_coord delta)
{
	// The base class goes first, because the layout below is computed from the window size it
	// leaves behind.
	gui_frame_t::resize(delta);
	const scr_size size = get_windowsize();
	const sint16 W = size.w;
	const sint16 bh = gui_theme_t::gui_button_size.h;
	const sint16 hs = gui_theme_t::gui_hspace;
	// The three roundings share out the width without loss, so a + b + c is W - 12. At W = 488, a
	// is 158 and b and c are 159; the supplied column then starts at d = 329, 12 pixels after the
	// accepted one ends at 317.
	const sint16 a = (sint16)(W / 3 - 4);
	const sint16 b = (sint16)((W + 1) / 3 - 4);
	const sint16 c = (sint16)((W + 2) / 3 - 4);
	const sint16 d = (sint16)(W - c);
	// At the minimum height this is 13 * bh; a negative result is clamped to 0 where the pane is
	// sized.
	const sint16 h = (sint16)(size.h - 6 - gui_theme_t::gui_titlebar_height - 2 * bh);

	// The name field grows with the window but stops at 142 pixels; at W = 488 it is 140 wide.
	name_filter_input.set_size(scr_size((sint16)(a - 18 < 143 ? a - 18 : 142), gui_theme_t::gui_edit_size.h));

	// one goods column: its check box, its three buttons and its pane
	const auto column = [&](int box, button_t *const buttons[3], gui_scrollpane_t &pane, sint16 x, sint16 width) {
		filter_buttons_pos[box] = scr_coord(x, 2);
		filter_checkboxes[box].set_pos(filter_buttons_pos[box]);
		sint16 bx = x;
		for(int k = 0; k < 3; k++) {
			// Adding k before dividing hands the remainder to the later buttons, so the parts sum
			// to width: 160 gives 53, 53 and 54. The gap hs is taken from each button's size, not
			// from its step.
			const sint16 part = (sint16)((width + k) / 3);
			buttons[k]->set_pos(scr_coord(bx, bh));
			buttons[k]->set_size(scr_size((sint16)(part - hs), bh));
			bx = (sint16)(bx + part);
		}
		pane.set_pos(scr_coord(x, (sint16)(2 * bh + 4)));
		pane.set_size(scr_size(width, h < 0 ? 0 : h));
	};
	column(1, accepted_buttons, accepted_pane, a, b);
	column(2, supplied_buttons, supplied_pane, d, c);
}


void halt_list_filter_frame_t::draw(scr_coord pos, scr_size size)
{
	for(int i = 0; i < FILTER_BUTTONS; i++) {
		filter_checkboxes[i].pressed = (halt_list_frame_t::filter_flags & filter_buttons_types[i]) != 0;
	}
	gui_frame_t::draw(pos, size);
}


bool halt_list_filter_frame_t::action_triggered(gui_action_creator_t *comp, value_t)
{
	bool handled = false;
	for(int i = 0; i < FILTER_BUTTONS && !handled; i++) {
		if(comp == &filter_checkboxes[i]) {
			// Toggles just this box's flag in the shared set; draw shows the result.
			halt_list_frame_t::filter_flags ^= filter_buttons_types[i];
			handled = true;
		}
	}
	for(int k = 0; k < 3 && !handled; k++) {
		// Maps the buttons in the order of their texts: all is 1, none is 0 and invert is -1, the
		// same value a click on a single goods entry passes.
		const int mode = k == 0 ? 1 : (k == 1 ? 0 : -1);
		if(comp == supplied_buttons[k]) {
			halt_list_frame_t::set_alle_ware_filter_ab(mode);
			handled = true;
		}
		else if(comp == accepted_buttons[k]) {
			halt_list_frame_t::set_alle_ware_filter_an(mode);
			handled = true;
		}
	}
	// The name field needs no more than a rebuild. A component that matches nothing here leaves
	// the list alone and returns false.
	handled = handled || comp == &name_filter_input;
	if(handled) {
		rebuild_list();
	}
	return handled;
}
