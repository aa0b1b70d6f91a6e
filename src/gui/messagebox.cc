// Message boxes: the news window, the fatal box and the box with an image.

#include "messagebox.h"

#include "../dataobj/environment.h"
#include "../dataobj/translator.h"
#include "../descriptor/skin_desc.h"
#include "../display/kelgraph.h"
#include "../kelskin.h"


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
	if(id == NO_IMAGE) {
		return;
	}
	image.set_image(id, true);
	sint16 x, y, w, h;
	display_get_base_image_offset(id, &x, &y, &w, &h);
	image.set_size(scr_size(w, h));
	set_embedded(&image);
}
