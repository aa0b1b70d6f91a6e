// Rail signals: the image of each aspect for the directions of the track.

#include "signal.h"

#include "../boden/grund.h"
#include "../boden/wege/weg.h"
#include "../kelplan.h"
#include "../kelworld.h"
#include "../utils/cbuffer.h"
#include "../dataobj/translator.h"


// Picks the four images of a rail signal from its type, its aspect and the track under it. An
// aspect change passed to set_aspect leads to calc_image, which reads the way on the signal's
// ground and hands the directions to draw and their images to place_images. Without a way there
// the signal shows nothing.
signal_t::signal_t(player_t *owner, koord3d pos_, ribi_t::ribi d, const roadsign_desc_t *desc_, bool preview) :
	roadsign_t(owner, pos_, d, desc_, preview)
{
}


signal_t::signal_t(loadsave_t *file) :
	roadsign_t(file)
{
	if(!desc) {
		desc = roadsign_t::default_signal;
	}
	state = 0;
}


void signal_t::set_aspect(uint8 aspect)
{
	if(get_state() != aspect) {
		set_state(aspect);
		if(desc) {
			calc_image();
		}
	}
}


void signal_t::info(cbuffer_t &buf) const
{
	obj_t::info(buf);
	buf.printf("%s\n%s%u", desc ? translator::translate(desc->get_name()) : "", translator::translate("\ndirection:"),
		(unsigned)dir);
}


void signal_t::calc_image()
{
	set_flag(obj_t::dirty);
	karte_t *welt = karte_t::world;
	const planquadrat_t *square = welt ? welt->access(pos.get_2d()) : nullptr;
	const grund_t *gr = square ? square->get_boden_in_hoehe(pos.z) : nullptr;
	const weg_t *way = get_own_way(gr);
	if(!way) {
		image = NO_IMAGE;
		foreground_image = NO_IMAGE;
		set_xoff(0);
		set_yoff(0);
		return;
	}
	const bool left = is_left_placed(true);
	place_on_slope(gr, left);

	ribi_t::ribi draw = way->get_ribi_unmasked();
	if(ribi_t::is_single(dir)) {
		draw = (ribi_t::ribi)(draw & ~dir);
	}
	draw = tunnel_mouth_dirs(gr, draw);

	uint16 u = 0;
	// The images for electrified track follow the plain ones: at 8 after two aspects of four
	// images, at 12 after three. A clear ordinary signal there starts at 4 * 1 + 8 = 12 and uses
	// 12 to 15.
	if(way->is_electrified() && desc->get_count() >= 16) {
		u = (desc->is_pre_signal() || desc->is_priority_signal()) ? 12 : 8;
	}
	const uint16 at = (uint16)(4 * state + u);
	const image_id img[4] = { desc->get_image_id(at), desc->get_image_id((uint16)(at + 1)), desc->get_image_id((uint16)(at + 2)),
		desc->get_image_id((uint16)(at + 3)) };
	place_images(draw, left, img);
}
