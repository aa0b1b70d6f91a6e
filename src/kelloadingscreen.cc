// The progress bar shown while long work runs outside the main loop.

#include "kelloadingscreen.h"

#include "dataobj/environment.h"
#include "descriptor/image.h"
#include "descriptor/skin_desc.h"
#include "display/kelgraph.h"
#include "display/kelgraph_draw.h"
#include "display/kelgraph_prims.h"
#include "display/kelgraph_text.h"
#include "kelevent.h"
#include "kelskin.h"
#include "kelsys_s2.h"
#include "utils/log.h"
#include "utils/palette.h"

void (*loadingscreen_t::on_finish)() = nullptr;
const system_color_t *loadingscreen_t::title_color = nullptr;


loadingscreen_t::loadingscreen_t(const char *title_, uint32 max_progress_, bool show_logo_, bool continueflag) :
	title(title_),
	info(nullptr),
	progress(0),
	max_progress(max_progress_),
	last_bar_len(-1),
	show_logo(show_logo_)
{
	if(is_display_init() && !continueflag) {
		display_blend_wh_rgb(0, 0, display_get_width(), display_get_height(), specialcolormap_all_day[240], 50);
		mark_screen_dirty();
		display_logo();
	}
}


loadingscreen_t::~loadingscreen_t()
{
	if(is_display_init()) {
		if(on_finish) {
			on_finish();
		}
		mark_screen_dirty();
	}
	// the keys typed meanwhile are handled now, in their order
	while(!held_events.empty()) {
		queue_event(held_events.remove_first());
	}
}


void loadingscreen_t::display_logo()
{
	const skin_desc_t *logo = skinverwaltung_t::biglogosymbol;
	if(!show_logo || logo == nullptr) {
		return;
	}
	const image_t *first = logo->get_image(0);
	if(first == nullptr) {
		return;
	}
	const int W = display_get_width();
	const int H = display_get_height();
	const int w = first->w;
	const int x0 = W / 2 - w;
	const int x1 = W / 2;
	int y0 = H / 4 - w;
	if(y0 < 0) {
		y0 = 1;
	}
	const int y1 = y0 + first->h + first->y;
	const int xs[4] = { x0, x1, x0, x1 };
	const int ys[4] = { y0, y0, y1, y1 };
	for(uint16 i = 0; i < 4; i++) {
		const image_id id = logo->get_image_id(i);
		if(id != NO_IMAGE) {
			display_color_img(id, (sint16)xs[i], (sint16)ys[i], 0, false, true);
		}
	}
}


void loadingscreen_t::set_progress(uint32 new_progress)
{
	if(!is_display_init()) {
		// nothing to draw on and no events to serve
		return;
	}

	event_t *ev = new event_t();
	display_poll_event(ev);
	if(ev->ev_class == EV_KEYBOARD) {
		held_events.append(ev);
	}
	else if(ev->ev_class == EV_SYSTEM && ev->ev_code == SYSTEM_QUIT) {
		// the work goes on; its owner sees the flag when it is done
		env_t::quit_kelvadore = true;
		delete ev;
	}
	else if(ev->ev_class == EV_SYSTEM && ev->ev_code == SYSTEM_RESIZE) {
		kelgraph_resize((sint16)ev->new_width, (sint16)ev->new_height);
		display_fillbox_wh_rgb(0, 0, display_get_width(), display_get_height(), specialcolormap_all_day[240], true);
		display_logo();
		last_bar_len = -1;
		// the window manager sees the new size afterwards, too
		held_events.append(ev);
	}
	else {
		delete ev;
	}

	progress = new_progress;
	display();

	if(progress > max_progress) {
		dbg->error("loadingscreen_t::set_progress", "too much progress: actual = %d max = %d", (int)progress,
		           (int)max_progress);
	}
}


void loadingscreen_t::display()
{
	const int W = display_get_width();
	const int H = display_get_height();
	const int L = large_font_total_height;

	// a progress beyond the maximum draws past the frame, up to the screen's width
	double wanted = max_progress == 0 ? 0.0 : (double)(W / 2) * (double)progress / (double)max_progress;
	if(wanted > W) {
		wanted = W;
	}
	const sint32 bar_len = (sint32)wanted;
	if(bar_len == last_bar_len) {
		return;
	}
	last_bar_len = bar_len;

	dr_prepare_flush();
	const int D = L + 10 > 20 ? L + 10 : 20;
	const int T = H / 2 - D / 2;

	if(info != nullptr) {
		display_proportional_rgb((sint16)(W / 2), (sint16)(T - 1 - L), info, ALIGN_CENTER_H, specialcolormap_all_day[215],
		                         true);
	}
	display_ddd_box_rgb((sint16)(W / 4 - 2), (sint16)(T + 1), (sint16)(W / 2 + 4), (sint16)D, specialcolormap_all_day[15],
	                    specialcolormap_all_day[11], true);
	display_ddd_box_rgb((sint16)(W / 4 - 1), (sint16)(T + 2), (sint16)(W / 2 + 2), (sint16)(D - 2),
	                    specialcolormap_all_day[11], specialcolormap_all_day[15], true);
	display_fillbox_wh_rgb((sint16)(W / 4), (sint16)(T + 3), (sint16)(W / 2), (sint16)(D - 4), specialcolormap_all_day[213],
	                       true);
	display_fillbox_wh_rgb((sint16)(W / 4), (sint16)(T + 5), (sint16)bar_len, (sint16)(D - 8), specialcolormap_all_day[147],
	                       true);

	if(title != nullptr) {
		const system_color_t colour = title_color ? *title_color : specialcolormap_all_day[215];
		display_proportional_rgb((sint16)(W / 2), (sint16)(H / 2 - L / 2 + 1), title, ALIGN_CENTER_H, colour, true);
	}
	dr_flush();
}
