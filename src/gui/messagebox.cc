// Message boxes: the news window, the fatal box, the box with an image and
// the box with a view of a tile.

#include "messagebox.h"

#include <algorithm>

#include "../dataobj/environment.h"
#include "../dataobj/translator.h"
#include "../descriptor/skin_desc.h"
#include "../display/kelgraph.h"
#include "../kelplan.h"
#include "../kelskin.h"
#include "../kelworld.h"
#include "../boden/grund.h"
#include "../utils/log.h"


// Builds the message boxes on one base: news_window translates the text into the buffer and sizes
// the window, and the derived boxes then change the width or embed an image or a tile view. An
// embedded component is a member of its box, so it lasts as long as the window.
news_window::news_window(const char *text, uint32 titlecolor_par) :
	base_infowin_t(translator::translate("Meldung")),
	titlecolor(titlecolor_par)
{
	buf.append(translator::translate(text));
	recalc_size();
}


fatal_news::fatal_news(const char *text) : news_window(text, env_t::default_window_title_color)
{
	textarea.set_width((sint16)(display_get_width() / 2));
	// The base constructor measured the text at the old width, so the size is taken again.
	recalc_size();
}


news_img::news_img(const char *text) :
	news_window(text, env_t::default_window_title_color),
	image(NO_IMAGE, 0, gui_image_t::ALIGN_NONE, true)
{
	const skin_desc_t *skin = skinverwaltung_t::meldungsymbol;
	show_image(skin != nullptr ? skin->get_image_id(0) : NO_IMAGE);
}


news_img::news_img(const char *text, image_id id, uint32 titlecolor_par) :
	news_window(text, titlecolor_par),
	image(NO_IMAGE, 0, gui_image_t::ALIGN_NONE, true)
{
	show_image(id);
}


void news_img::show_image(image_id id)
{
	// Nothing is embedded then, and the box stays a plain text box.
	if(id == NO_IMAGE) {
		return;
	}
	image.set_image(id, true);
	sint16 x, y, w, h;
	display_get_base_image_offset(id, &x, &y, &w, &h);
	// The component takes the size of the image's own drawn area before it is embedded.
	image.set_size(scr_size(w, h));
	set_embedded(&image);
}


namespace {

// The surface ground's position of a tile, height included.
koord3d surface_of(koord pos)
{
	const planquadrat_t *square = karte_t::world ? karte_t::world->access(pos) : nullptr;
	const grund_t *gr = square ? square->get_kartenboden() : nullptr;
	// Catches a missing world, a tile off the map and a tile without ground alike.
	if(gr == nullptr) {
		dbg->fatal("news_loc::news_loc()", "assertion \"welt && pos on the map\" failed (%d,%d)", pos.x, pos.y);
	}
	return gr->get_pos();
}

} // namespace


news_loc::news_loc(const char *text, koord pos, uint32 titlecolor_par) :
	news_window(text, titlecolor_par),
	view(surface_of(pos), info_view_size())
{
	set_embedded(&view);
}


void news_loc::map_rotate90(sint16 new_ysize)
{
	// Turns the stored position with the map, so that the view and get_weltpos() stay on the same
	// tile.
	koord3d k = view.get_location();
	k.rotate90(new_ysize);
	view.set_location(k);
}
