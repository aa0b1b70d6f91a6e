// The info windows of grounds and map objects. Their text is produced
// anew at every drawing, and the window follows its size.

#include "obj_info.h"

#include <string>

#include "../boden/grund.h"
#include "../dataobj/translator.h"
#include "../display/viewport.h"
#include "../kelobj.h"
#include "../kelworld.h"


namespace {

// Whether the main view shows exactly this place: no pixel offset, and the
// place at its centre.
bool main_view_shows(koord3d pos)
{
	const viewport_t *vp = karte_t::world ? karte_t::world->get_viewport() : nullptr;
	return vp != nullptr && vp->get_x_off() == 0 && vp->get_y_off() == 0 &&
	       vp->get_world_position() == vp->get_map2d_coord(pos);
}

// Produces the text anew into `buf` and resizes the window when it changed.
template<class F> void refresh_text(base_infowin_t &win, cbuffer_t &buf, F write)
{
	const std::string before = buf.get_str();
	buf.clear();
	write(buf);
	if(before != buf.get_str()) {
		win.recalc_size();
	}
}

} // namespace


grund_info_t::grund_info_t(const grund_t *gr_) :
	base_infowin_t(translator::translate(gr_->get_name())),
	gr(gr_),
	view(gr_->get_pos(), info_view_size())
{
	follow_first_object();
	buf.clear();
	gr->info(buf);
	set_embedded(&view);
}


void grund_info_t::follow_first_object()
{
	if(gr->obj_count() > 0 && gr->obj_bei(0) != nullptr) {
		set_owner(gr->obj_bei(0)->get_owner());
	}
}


bool grund_info_t::is_weltpos()
{
	return main_view_shows(view.get_location());
}


void grund_info_t::draw(scr_coord pos, scr_size size)
{
	set_dirty();
	follow_first_object();
	set_name(translator::translate(gr->get_name()));
	refresh_text(*this, buf, [this](cbuffer_t &b) { gr->info(b); });
	// the size the text asks for now, which may differ from the one the
	// window manager passed
	(void)size;
	base_infowin_t::draw(pos, get_windowsize());
}


void grund_info_t::map_rotate90(sint16 new_ysize)
{
	koord3d k = view.get_location();
	k.rotate90(new_ysize);
	view.set_location(k);
}


obj_infowin_t::obj_infowin_t(const obj_t *obj_) :
	base_infowin_t(translator::translate(obj_->get_name()), obj_->get_owner()),
	obj(obj_),
	view(obj_, info_view_size())
{
	buf.clear();
	// not virtual yet: a subclass's text is written by its own constructor
	obj_infowin_t::info(buf);
	set_embedded(&view);
}


void obj_infowin_t::info(cbuffer_t &b) const
{
	obj->info(b);
}


bool obj_infowin_t::is_weltpos()
{
	return main_view_shows(view.get_location());
}


void obj_infowin_t::draw(scr_coord pos, scr_size size)
{
	refresh_text(*this, buf, [this](cbuffer_t &b) { info(b); });
	// the size the text asks for now, which may differ from the one the
	// window manager passed
	(void)size;
	base_infowin_t::draw(pos, get_windowsize());
}
