// The base of all map objects: position, owner, savegame record, info
// text and drawing. Deleting an object takes it out of its ground's list.

#include "kelobj.h"

#include <cstring>

#include "kelplan.h"
#include "kelseason.h"
#include "kelmap_rebuild.h"
#include "kelworld.h"
#include "boden/grund.h"
#include "dataobj/loadsave.h"
#include "dataobj/translator.h"
#include "display/kelgraph_colors.h"
#include "display/kelgraph_draw.h"
#include "display/viewport.h"
#include "ifc/window_services.h"
#include "player/kelplay.h"
#include "utils/cbuffer.h"
#include "utils/log.h"
#include "vehicle/vehicle_base.h"

bool obj_t::show_owner = false;

namespace {

// Outline drawing at the strongest transparency.
const uint32 OUTLINE_BLEND = OUTLINE_FLAG | (3u << TRANSPARENT_SHIFT);
// The bits of an outline colour that ask for outline drawing at all.
const uint32 OUTLINE_BITS = 0x780000u;
// The palette index of the highlight blend.
const uint8 HIGHLIGHT_COLOUR = 131;

// The colour in which show_owner paints the objects of a company.
uint32 owner_blend_colour(const obj_t *obj)
{
	const player_t *owner = obj->get_owner();
	const uint8 first = owner ? owner->get_player_color1() : 0;
	return specialcolormap_all_day[(uint8)(first + 2)] | OUTLINE_BLEND;
}

}


obj_t::~obj_t()
{
	if(!map_rebuild_t::tearing_down) {
		window_services().close_object_windows(this);
	}
	// Whatever it was, the season pass looks at its square afresh; what
	// moves takes no part in what the pass knows of a square (the list's
	// own add and remove do not report it either). The removal from its
	// ground's list below reports the square itself, found or not, so
	// only the ways out before it report here. (A tree the season walk
	// takes out never comes here: the walk frees it itself and sums its
	// square up anew.)
	const bool report = !map_rebuild_t::season_table_empty && !is_moving();
	if(get_flag(not_on_map)) {
		if(report) {
			season_objects_changed(pos.get_2d());
		}
		return;
	}
	// Without a world or off the map there is no square to report.
	karte_t *world = karte_t::world;
	if(world == nullptr) {
		return;
	}
	// Where it was drawn is drawn again; the view finds moving objects
	// itself.
	if(!is_moving() && !map_rebuild_t::tearing_down) {
		if(const viewport_t *vp = world->get_viewport()) {
			vp->mark_square_dirty(pos);
		}
	}
	planquadrat_t *plan = world->access(pos.get_2d());
	if(plan == nullptr) {
		return;
	}
	grund_t *gr = plan->get_boden_in_hoehe(pos.z);
	if(gr == nullptr) {
		if(report) {
			season_objects_changed(pos.get_2d());
		}
	}
	else if(gr->obj_remove(this)) {
		return;
	}
	dbg->warning("obj_t::~obj_t()", "couldn't remove %p from %d,%d,%d", (void *)this, pos.x, pos.y, pos.z);

	// Misplaced: first the other grounds of the square, then the whole map.
	// The list reports the square the object names; the one it really lay
	// on changed, and is redrawn and looked at afresh too.
	auto remove_from = [this, report, world](planquadrat_t *square) {
		grund_t *holder = square->get_boden_von_obj(this);
		if(holder == nullptr) {
			return false;
		}
		holder->obj_remove(this);
		const koord3d &at = holder->get_pos();
		if(report) {
			season_objects_changed(at.get_2d());
		}
		if(!is_moving() && !map_rebuild_t::tearing_down) {
			if(const viewport_t *vp = world->get_viewport()) {
				vp->mark_square_dirty(at);
			}
		}
		dbg->warning("obj_t::~obj_t()", "removed %p from %d,%d,%d, but it should have been on %d,%d,%d", (void *)this,
			at.x, at.y, at.z, pos.x, pos.y, pos.z);
		return true;
	};
	if(remove_from(plan)) {
		return;
	}
	const koord size = world->get_size();
	for(sint16 y = 0; y < size.y; y++) {
		for(sint16 x = 0; x < size.x; x++) {
			if(remove_from(world->access_nocheck(koord(x, y)))) {
				return;
			}
		}
	}
}


void obj_t::set_pos(koord3d k)
{
	if(k != pos) {
		pos = k;
		set_flag(dirty);
	}
}


void obj_t::set_owner(player_t *player)
{
	set_owner_nr(karte_t::sp2num(player));
}


player_t *obj_t::get_owner() const
{
	return karte_t::world ? karte_t::world->get_player(get_owner_nr()) : nullptr;
}


void obj_t::rotate90()
{
	if(karte_t::world) {
		pos.rotate90((sint16)(karte_t::world->get_size().y - 1));
	}
	if(xoff != 0) {
		const sint8 old_x = xoff;
		xoff = (sint8)(-2 * yoff);
		yoff = (sint8)(old_x / 2);
	}
}


void obj_t::rdwr(loadsave_t *file)
{
	file->start_tag("obj_t");
	if(file->get_version() <= 100999) {
		pos.rdwr(file);
	}
	file->rdwr_byte(xoff);
	file->rdwr_byte(yoff);
	uint8 owner = get_owner_nr();
	file->rdwr_byte(owner);
	if(file->is_loading()) {
		set_owner_nr(owner);
	}
	file->end_tag("obj_t");
}


void obj_t::info(cbuffer_t &buf) const
{
	const uint8 owner = get_owner_nr();
	const char *text = "";
	if(owner == PLAYER_UNOWNED) {
		text = translator::translate("Kein Besitzer\n");
	}
	else if(owner == 1) {
		text = translator::translate("Eigenbesitz\n");
	}
	else if(const player_t *player = get_owner()) {
		text = player->get_name();
	}
	char line[256];
	size_t n = strlen(text);
	if(n > sizeof(line) - 1) {
		n = sizeof(line) - 1;
		// Never end inside a multi-byte character.
		while(n > 0 && ((uint8)text[n] & 0xC0) == 0x80) {
			n--;
		}
	}
	memcpy(line, text, n);
	while(n > 0 && (line[n - 1] == ' ' || line[n - 1] == '\n' || line[n - 1] == '\r')) {
		n--;
	}
	line[n] = 0;
	buf.append(line);
	if(buf.len() > 0) {
		buf.append("\n\n");
	}
}


void obj_t::show_info()
{
	window_services().open_info_window(this);
}


const char *obj_t::is_deletable(const player_t *player)
{
	const uint8 owner = get_owner_nr();
	if(owner == PLAYER_UNOWNED) {
		return nullptr;
	}
	if(player && (player->get_player_nr() == owner || player->get_player_nr() == 1)) {
		return nullptr;
	}
	return "Der Besitzer erlaubt das Entfernen nicht";
}


void obj_t::mark_image_dirty(image_id image, sint16) const
{
	// The view looks at the flag before it draws and redraws all that the
	// object's square can cover, where it was drawn before the change too.
	if(image != NO_IMAGE) {
		const_cast<obj_t *>(this)->set_flag(dirty);
	}
}


void obj_t::display(int xpos, int ypos, sint8 clip_num) const
{
	const image_id image = get_image();
	// The outline is only drawn in a colour with outline bits; without them
	// it is not looked for (a tree would find its picture a second time).
	const uint32 outline_colour = get_outline_colour();
	const image_id outline = (outline_colour & OUTLINE_BITS) != 0 ? get_outline_image() : NO_IMAGE;
	if(image == NO_IMAGE && outline == NO_IMAGE) {
		return;
	}
	const sint16 raster = current_tile_raster_width;
	if(is_moving()) {
		static_cast<const vehicle_base_t *>(this)->get_screen_offset(xpos, ypos, raster);
	}
	xpos += (xoff * raster) >> 6;
	ypos += (yoff * raster) >> 6;
	const int is_dirty = get_flag(dirty);
	const uint8 owner = get_owner_nr();

	if(image != NO_IMAGE) {
		int j = 0;
		for(image_id part = image; part != NO_IMAGE; part = get_image(++j)) {
			const sint16 y = (sint16)(ypos - j * raster);
			if(owner == PLAYER_UNOWNED) {
				display_normal(part, (sint16)xpos, y, 0, true, is_dirty, clip_num);
			}
			else if(show_owner) {
				display_blend(part, (sint16)xpos, y, (sint8)owner, owner_blend_colour(this), false, is_dirty, clip_num);
			}
			else {
				display_color(part, (sint16)xpos, y, (sint8)owner, true, is_dirty, clip_num);
			}
		}
	}

	if(outline != NO_IMAGE) {
		display_blend(outline, (sint16)xpos, (sint16)ypos, (sint8)owner, outline_colour, false, is_dirty, clip_num);
	}
	else if(get_flag(highlight) && (owner == PLAYER_UNOWNED || !show_owner)) {
		// Shown in its owner's colour, an object is not highlighted as well.
		display_blend(image, (sint16)xpos, (sint16)ypos, (sint8)owner,
			specialcolormap_all_day[HIGHLIGHT_COLOUR] | OUTLINE_BLEND, false, is_dirty, clip_num);
	}
}


void obj_t::display_after(int xpos, int ypos, sint8 clip_num) const
{
	const image_id image = get_front_image();
	if(image == NO_IMAGE) {
		return;
	}
	const sint16 raster = current_tile_raster_width;
	const sint16 x = (sint16)(xpos + ((xoff * raster) >> 6));
	const sint16 y = (sint16)(ypos + ((yoff * raster) >> 6));
	const int is_dirty = get_flag(dirty);
	const uint8 owner = get_owner_nr();
	const uint32 highlight_blend = specialcolormap_all_day[HIGHLIGHT_COLOUR] | OUTLINE_BLEND;

	if(owner == PLAYER_UNOWNED) {
		if(get_flag(highlight)) {
			display_blend(image, x, y, PLAYER_UNOWNED, highlight_blend, false, is_dirty, clip_num);
		}
		else {
			display_normal(image, x, y, 0, true, is_dirty, clip_num);
		}
	}
	else if(show_owner) {
		display_blend(image, x, y, (sint8)owner, owner_blend_colour(this), false, is_dirty, clip_num);
	}
	else if(get_flag(highlight)) {
		display_blend(image, x, y, (sint8)owner, highlight_blend, false, is_dirty, clip_num);
	}
	else {
		display_color(image, x, y, (sint8)owner, true, is_dirty, clip_num);
	}
}
