// Drawing the small live map picture in windows. It needs a running world
// and runs on the main thread only.

#include "gui_world_view.h"

#include <algorithm>

#include "../../boden/grund.h"
#include "../../dataobj/environment.h"
#include "../../display/clip.h"
#include "../../display/kelgraph.h"
#include "../../display/kelgraph_draw.h"
#include "../../display/kelgraph_images.h"
#include "../../display/kelgraph_prims.h"
#include "../../display/main_view.h"
#include "../../display/viewport.h"
#include "../../kelevent.h"
#include "../../kelobj.h"
#include "../../kelplan.h"
#include "../../kelworld.h"
#include "../../utils/palette.h"
#include "../../vehicle/vehicle_base.h"

// Paints the tiles around a map position, at the unzoomed raster, into a framed rectangle of a
// window. Setting the size makes calc_offsets compute the list of tile offsets and their bounding
// box. internal_draw reads both, prepares the tiles of that box when it differs from the one
// prepared last, and paints grounds, then objects, then the frame. A subclass supplies the
// position through get_location and may hand over an object to follow. The constructor and
// destructor keep view_list, through which invalidate_all reaches the views. A size must be set
// before the first drawing, since the offset list is empty until then.
vector_tpl<world_view_t *> world_view_t::view_list;

namespace {
// Grid depths below the shown tile: an aircraft high in the air needs more
// rows of the ground below it.
const sint16 DEPTH_GROUND = 5;
const sint16 DEPTH_AIR = 11;
}


world_view_t::world_view_t() : raster(base_tile_raster_width)
{
	view_list.append(this);
}


world_view_t::world_view_t(scr_size size_) : world_view_t()
{
	// Lays the tiles out with the ground depth. A subclass that needs another depth starts from
	// the default constructor and sets its size itself.
	world_view_t::set_size(size_);
}


world_view_t::~world_view_t()
{
	// A view left in the list would make invalidate_all write through a dangling pointer.
	// Construction appends a view once, so the first match is enough.
	for(uint32 i = 0; i < view_list.get_count(); i++) {
		if(view_list[i] == this) {
			view_list.remove_at(i);
			break;
		}
	}
}


void world_view_t::invalidate_all()
{
	for(world_view_t *v : view_list) {
		v->prepared_rect.discard_area();
	}
}


void world_view_t::set_size(scr_size size_)
{
	gui_component_t::set_size(size_);
	calc_offsets(size_, DEPTH_GROUND);
}


// Walks half columns x and quarter rows y of the screen: off.x - off.y gives x back and off.x +
// off.y gives y, which internal_draw scales by r/2 and r/4. Both inner loops keep x + y even, so
// the halving is exact. With raster 64 and size 64 x 56, h is 32, n is 2 and m is (1 + 5) & 0xFFE
// = 6, so the rows run from -6 to 5.
void world_view_t::calc_offsets(scr_size size_, sint16 grid_depth)
{
	offsets.clear();
	const sint32 h = std::max<sint32>(1, raster / 2);
	const sint32 n = size_.w / h;
	const sint32 m = (size_.h / h + grid_depth) & 0xFFE;
	// Starting from 0 keeps the shown tile inside the box.
	sint16 min_x = 0, max_x = 0, min_y = 0, max_y = 0;
	auto add = [&](sint32 x, sint32 y) {
		const koord k((sint16)((x + y) / 2), (sint16)((y - x) / 2));
		offsets.append(k);
		min_x = std::min(min_x, k.x);
		max_x = std::max(max_x, k.x);
		min_y = std::min(min_y, k.y);
		max_y = std::max(max_y, k.y);
	};
	// Rows must grow downwards: internal_draw paints in list order and leaves its loops once a
	// tile lies far enough below the picture.
	for(sint32 y = -m; y <= 4; y += 2) {
		for(sint32 x = -2; x < n + 2; x += 2) {
			add(x, y);
		}
		for(sint32 x = -1; x < n + 2; x += 2) {
			add(x, y + 1);
		}
	}
	rel_area = rect_t(koord(min_x, min_y), koord((sint16)(max_x - min_x + 1), (sint16)(max_y - min_y + 1)));
}


bool world_view_t::infowin_event(const event_t *ev)
{
	if(ev->ev_class == EV_RELEASE && ev->ev_code == MOUSE_LEFTBUTTON) {
		const koord3d k = get_location();
		karte_t *world = karte_t::world;
		if(world && world->is_within_limits(k.get_2d()) && world->get_viewport()) {
			world->get_viewport()->change_world_position(k);
		}
	}
	// Also true for events that were not acted on.
	return true;
}


void world_view_t::internal_draw(scr_coord offset, const obj_t *obj)
{
	display_normal = display_base_img;
	display_color = display_base_img;
	display_blend = display_base_img_blend;
	display_alpha = display_base_img_alpha;
	current_tile_raster_width = base_tile_raster_width;

	karte_t *world = karte_t::world;
	const koord3d here = get_location();
	const sint32 r = raster;
	const sint32 step = env_t::pak_tile_height_step;

	sint32 fine_x = 0, fine_y = 0, t = 0;
	const bool vehicle = obj && obj->is_moving();
	if(obj) {
		const sint32 xoff = obj->get_xoff(), yoff = obj->get_yoff();
		// A step of (1, 1) on the map moves the picture down by r/2, which is 32 units of yoff. t
		// takes the whole steps and moves the centre tile, fine_y keeps the rest in pixels. With r
		// = 64 and yoff = 40, t is 1 and fine_y is -8.
		t = yoff / 32;
		fine_y = (((-yoff) % 32) * r) >> 6;
		fine_x = ((-xoff) * r) >> 6;
		if(vehicle) {
			int sx = 0, sy = 0;
			static_cast<const vehicle_base_t *>(obj)->get_screen_offset(sx, sy, (sint16)r);
			// Subtracting the vehicle's own shift moves the ground instead, so the vehicle keeps
			// its place in the picture.
			fine_x -= sx;
			fine_y -= sy;
		}
	}

	const planquadrat_t *square = world ? world->access(here.get_2d()) : nullptr;
	// A null world ends here too; the code below uses world unchecked.
	if(square == nullptr || square->get_kartenboden() == nullptr) {
		return;
	}

	// place() subtracts the same term for each ground's height, so the shown tile lands at fine_y
	// + yc whatever its height.
	const sint32 hz = (step * r * here.z) >> 6;

	const sint32 x0 = offset.x + pos.x + 1, y0 = offset.y + pos.y + 1;
	const sint32 w = size.w - 2, h = size.h - 2;
	const clip_rect_t old_clip = display_get_clip_wh();
	if(w < 1 || h < 1 || x0 >= old_clip.xx || y0 >= old_clip.yy || x0 + w <= old_clip.x || y0 + h <= old_clip.y) {
		return;
	}

	rect_t area(koord((sint16)(rel_area.origin.x + here.x + t), (sint16)(rel_area.origin.y + here.y + t)), rel_area.size);
	area.mask(rect_t(koord(0, 0), world->get_size()));
	if(area != prepared_rect) {
		// The call gets the former area as well, so prepared_rect may be overwritten only
		// afterwards.
		world->prepare_tiles(area, prepared_rect);
		prepared_rect = area;
	}

	const sint32 cx = std::max<sint32>(x0, old_clip.x), cy = std::max<sint32>(y0, old_clip.y);
	const sint32 cxx = std::min<sint32>(x0 + w, old_clip.xx), cyy = std::min<sint32>(y0 + h, old_clip.yy);
	display_set_clip_wh((sint16)cx, (sint16)cy, (sint16)(cxx - cx), (sint16)(cyy - cy));
	mark_rect_dirty_wc((sint16)x0, (sint16)y0, (sint16)(x0 + w - 1), (sint16)(y0 + h - 1));

	// the background fills only the part of the view inside the clip: the
	// main view's filler does not clip
	if(grund_t::underground_mode == grund_t::ugm_none) {
		main_view_t(world).display_background((sint16)cx, (sint16)cy, (sint16)(cxx - cx), (sint16)(cyy - cy), true);
	}
	else {
		display_fillbox_wh_rgb((sint16)cx, (sint16)cy, (sint16)(cxx - cx), (sint16)(cyy - cy),
		                       specialcolormap_all_day[240], true);
	}

	const sint32 xc = (w - r) / 2 + fine_x;
	const sint32 yc = vehicle ? h / 2 - 3 * r / 4 : h - r;
	const sint32 yb = hz + fine_y + yc;

	// the tile of an offset on the map with its surface ground, its screen
	// column and row; false when it is not drawn
	auto place = [&](koord off, grund_t *&gr, sint32 &hg, sint32 &sx, sint32 &sy) {
		const koord k((sint16)(here.x + t + off.x), (sint16)(here.y + t + off.y));
		if(k.x < 0 || k.y < 0) {
			return false;
		}
		sx = (off.x - off.y) * r / 2 + xc;
		if(sx > w || sx + r < 0) {
			return false;
		}
		const planquadrat_t *plan = world->access(k);
		gr = plan ? plan->get_kartenboden() : nullptr;
		if(gr == nullptr) {
			return false;
		}
		hg = gr->get_hoehe();
		if(grund_t::underground_mode == grund_t::ugm_level) {
			hg = std::min<sint32>(hg, grund_t::underground_level);
		}
		sy = (off.x + off.y) * r / 4 + yb - hg * r * step / 64;
		return true;
	};

	for(const koord &off : offsets) {
		grund_t *gr;
		sint32 hg, sx, sy;
		if(!place(off, gr, hg, sx, sy)) {
			continue;
		}
		if(sy > h) {
			break;
		}
		if(sy + r >= 0) {
			gr->display_if_visible((sint16)(x0 + sx), (sint16)(y0 + sy), (sint16)r, 0, false);
		}
	}

	for(const koord &off : offsets) {
		grund_t *gr;
		sint32 hg, sx, sy;
		if(!place(off, gr, hg, sx, sy)) {
			continue;
		}
		const sint32 ground_h = gr->get_hoehe();
		const sint8 hmin = (sint8)std::min<sint32>(ground_h, grund_t::underground_level);
		sint8 hmax = grund_t::underground_level;
		if(grund_t::underground_mode == grund_t::ugm_all) {
			hmax = (sint8)(gr->get_typ() == grund_t::tunnelboden ? ground_h : ground_h - 1);
		}
		// Objects can rise above their ground, so tiles up to two rasters below the edge still
		// count. With h = 100 and r = 64, objects are drawn down to sy = 227, and 228 ends the
		// loop.
		if(sy + r >= 0 && sy - 2 * r < h) {
			const koord k((sint16)(here.x + t + off.x), (sint16)(here.y + t + off.y));
			world->access(k)->display_obj((sint16)(x0 + sx), (sint16)(y0 + sy), (sint16)r, false, hmin, hmax, 0);
		}
		else if(sy > h) {
			break;
		}
	}

	if(t != 0) {
		// an object more than half a tile off its square stays in front of
		// the tiles it overlaps
		if(const grund_t *gr = square->get_boden_in_hoehe(here.z)) {
			// The picture is centred t tiles further on, so the object's own square lies at offset
			// (-t, -t), which is t * r / 2 higher.
			const sint32 hg = gr->get_hoehe();
			gr->display_obj_all((sint16)(x0 + xc), (sint16)(y0 + yb - t * r / 2 - hg * r * step / 64), (sint16)r, false, 0);
		}
	}

	// The frame lies one pixel outside the inner area, so the old clip has to be back before it is
	// drawn.
	display_set_clip_wh(old_clip.x, old_clip.y, old_clip.w, old_clip.h);
	display_ddd_box_clip_rgb((sint16)(x0 - 1), (sint16)(y0 - 1), size.w, size.h, specialcolormap_all_day[229],
	                         specialcolormap_all_day[233]);
}


obj_view_t::obj_view_t(const obj_t *obj_, scr_size size_) : world_view_t(), obj(obj_)
{
	// The base was built without a size, so the tiles are laid out once, with the depth that suits
	// the object.
	obj_view_t::set_size(size_);
}


// Read when the size is set: after set_obj the old layout stays until the next set_size.
sint16 obj_view_t::grid_depth() const
{
	return obj && obj->get_typ() == obj_t::air_vehicle ? DEPTH_AIR : DEPTH_GROUND;
}


void obj_view_t::set_size(scr_size size_)
{
	gui_component_t::set_size(size_);
	calc_offsets(size_, grid_depth());
}


koord3d obj_view_t::get_location()
{
	return obj ? obj->get_pos() : koord3d::invalid;
}
