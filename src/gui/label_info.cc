// The label window: owner, view and text field. The owner's edit goes
// through the rename tool.

#include "label_info.h"

#include <algorithm>
#include <cstring>

#include "../boden/grund.h"
#include "../dataobj/translator.h"
#include "../display/kelgraph_text.h"
#include "../kelevent.h"
#include "../keltool.h"
#include "../kelworld.h"
#include "../obj/label.h"
#include "../player/kelplay.h"
#include "../unicode.h"
#include "../utils/cbuffer.h"
#include "base_info.h"
#include "gui_theme.h"
#include "kelwin.h"


namespace {

// Shows a label's owner, place and text, and lets the owner change the text. The text belongs to
// the ground tile and not to the label object, so it is looked up through the label's position; a
// missing world, tile or text counts as empty. The constructor copies it into edit_name, which the
// input field edits, and action_triggered() compares that buffer with the tile again to decide
// whether a rename is needed.
const char *tile_text(const label_t *label)
{
	const grund_t *gr = karte_t::world ? karte_t::world->lookup(label->get_pos()) : nullptr;
	const char *text = gr ? gr->get_text() : nullptr;
	return text ? text : "";
}

} // namespace


label_info_t::label_info_t(label_t *label_) :
	gui_frame_t(translator::translate("Marker"), label_->get_owner()),
	label(label_),
	owner_name(nullptr, gui_theme_t::gui_color_text),
	view(label_->get_pos(), info_view_size())
{
	const player_t *owner = label->get_owner();
	const char *company = owner ? owner->get_name() : "";
	// The name and the view share a line, so a long name widens the window: a view of 64 and a
	// name of 220 pixels give 314 instead of the minimum of 290.
	const sint16 v = view.get_size().w;
	const sint16 w = (sint16)std::max<sint32>(290, (sint32)proportional_string_width(company) + v + 30);

	view.set_pos(scr_coord((sint16)(w - v - 10), 21));
	add_component(&view);

	utf8_copy_cut(edit_name, tile_text(label), sizeof(edit_name));
	input.set_pos(scr_coord(10, 4));
	input.set_size(scr_size((sint16)(w - 20), gui_theme_t::gui_edit_size.h));
	input.set_text(edit_name, sizeof(edit_name));
	add_component(&input);
	input.attach_listener(this);

	owner_name.set_pos(scr_coord(10, 21));
	owner_name.set_text(company);
	add_component(&owner_name);

	set_windowsize(scr_size(w, (sint16)(view.get_size().h + 47)));
	container.set_focus(&input);
}


bool label_info_t::action_triggered(gui_action_creator_t *source, value_t)
{
	karte_t *welt = karte_t::world;
	// For a company that does not own the label the window stays open and the text is not sent.
	if(source != &input || welt == nullptr || welt->get_active_player() != label->get_owner()) {
		return true;
	}
	if(std::strcmp(edit_name, tile_text(label)) != 0) {
		cbuffer_t param;
		param.printf("m%s,%s", label->get_pos().get_str(), edit_name);
		tool_t *tool = create_tool(TOOL_RENAME | SIMPLE_TOOL);
		tool->default_param = param.get_str();
		welt->set_tool(tool, label->get_owner());
		delete tool;
	}
	// Comes last, since no member may be used once the window is destroyed. An unchanged text also
	// gets here, without a command.
	destroy_win(this);
	return true;
}


bool label_info_t::infowin_event(const event_t *ev)
{
	if(ev->ev_class == EV_KEYBOARD && ev->ev_code == KEL_KEY_ENTER && get_focus() == &input && !input.is_text_changed()) {
		action_triggered(&input, value_t(1));
		return true;
	}
	return gui_frame_t::infowin_event(ev);
}


void label_info_t::map_rotate90(sint16 new_ysize)
{
	// Only the view stores a position of its own; the rename reads the label's position when it is
	// sent.
	koord3d k = view.get_location();
	k.rotate90(new_ysize);
	view.set_location(k);
}


bool label_info_t::shows(const void *thing) const
{
	return thing == label || gui_frame_t::shows(thing);
}
