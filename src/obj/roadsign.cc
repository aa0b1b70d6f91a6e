// Signs on ways and traffic lights: their kinds and stepping, the direction
// masks they set on their way, the placement of their images, the record, and
// the registry of sign and signal kinds.

#include "roadsign.h"

#include <algorithm>

#include "../boden/grund.h"
#include "../boden/wege/strasse.h"
#include "../boden/wege/weg.h"
#include "../dataobj/environment.h"
#include "../dataobj/loadsave.h"
#include "../dataobj/translator.h"
#include "../display/kelgraph_colors.h"
#include "../display/kelgraph_draw.h"
#include "../ifc/window_services.h"
#include "../kelplan.h"
#include "../kelworld.h"
#include "../player/kelplay.h"
#include "../utils/cbuffer.h"
#include "../utils/kelassert.h"
#include "../utils/log.h"

// Keeps signs and traffic lights in step with the way they stand on, and holds the table of their
// kinds. A sign's direction flows through set_dir(), which updates the way's mask and flags and
// then has calc_image() choose a back and a front image with their offsets. Stepped signs also sit
// in the world's main frame list, where sync_step() changes their image or phase until the
// destructor takes them out. The two phase bytes serve two purposes: phase lengths for a light, a
// bit mask of companies for a private-way sign. Code that touches them must therefore first ask
// which kind it has.
desc_registry_t<const roadsign_desc_t> roadsign_t::desc_table("roadsign");
const roadsign_desc_t *roadsign_t::default_signal = nullptr;


namespace {

// One-way signs and every kind of signal close the way behind them.
constexpr uint16 MASKING_FLAGS = roadsign_desc_t::ONE_WAY | roadsign_desc_t::SIGN_SIGNAL | roadsign_desc_t::SIGN_PRE_SIGNAL |
	roadsign_desc_t::SIGN_LONGBLOCK_SIGNAL | roadsign_desc_t::SIGN_PRIORITY_SIGNAL;

// Gives null without a world as well as without a ground, so callers need just one test.
grund_t *ground_at(koord3d pos)
{
	return karte_t::world ? karte_t::world->lookup(pos) : nullptr;
}

// Tram signs stand on track.
waytype_t way_of(waytype_t wt)
{
	return wt == tram_wt ? track_wt : wt;
}

} // namespace


// Constructing a sign leaves the way untouched; its mask and flags change when set_dir() is
// called.
roadsign_t::roadsign_t(player_t *owner, koord3d pos_, ribi_t::ribi d, const roadsign_desc_t *desc_, bool preview) :
	obj_t(pos_), dir(d & ribi_t::all), is_preview(preview ? 1 : 0), desc(desc_)
{
	set_owner(owner);
	if(desc && desc->is_private_way()) {
		// Only the owner may pass.
		const uint8 nr = get_owner_nr();
		// One bit per company, spread over two bytes: owner 3 gives phase_ns = 8, owner 10 gives
		// phase_ew = 4.
		phase_ns = nr < 8 ? (uint8)(1u << nr) : 0;
		phase_ew = nr < 8 ? 0 : (uint8)(1u << (nr - 8));
	}
	init_stepping();
}


roadsign_t::roadsign_t(loadsave_t *file) : obj_t()
{
	rdwr(file);
	init_stepping();
	// A saved state has meaning only for stepped signs; calc_image() asserts that it is 0 for
	// plain ones.
	if(!stepped) {
		state = 0;
	}
}


// The number of images decides whether a sign is stepped: with five or more, road signs and
// private-way signs are; with three or four, only private-way signs; with fewer, none. The
// descriptor must be set before this runs.
void roadsign_t::init_stepping()
{
	stepped = 0;
	if(desc) {
		const uint16 count = desc->get_count();
		if(count >= 5) {
			stepped = desc->get_waytype() == road_wt || desc->is_private_way();
		}
		else if(count >= 3) {
			stepped = desc->is_private_way();
		}
	}
	if(stepped && karte_t::world) {
		// The list holds a bare pointer to this sign, so the destructor has to remove it under the
		// same condition.
		karte_t::world->get_sync_list_main().add(this);
	}
}


roadsign_t::~roadsign_t()
{
	// A preview sign set nothing on the way, so clearing here would wipe the mask and flags of a
	// real sign on the same tile.
	if(!is_preview && desc) {
		if(grund_t *gr = ground_at(pos)) {
			if(weg_t *way = get_own_way(gr)) {
				if(desc->get_flags() & MASKING_FLAGS) {
					way->set_ribi_maske(ribi_t::none);
				}
				way->clear_flag_bits(weg_t::HAS_SIGN | weg_t::HAS_SIGNAL);
			}
			else {
				dbg->error("roadsign_t::~roadsign_t()", "roadsign_t %p was deleted but ground has no way of type %d!",
					(void *)this, (int)desc->get_waytype());
			}
		}
	}
	if(stepped && karte_t::world) {
		karte_t::world->get_sync_list_main().remove(this);
	}
}


waytype_t roadsign_t::get_waytype() const
{
	return desc ? desc->get_waytype() : invalid_wt;
}


weg_t *roadsign_t::get_own_way(const grund_t *gr) const
{
	return gr && desc ? gr->get_weg(way_of(desc->get_waytype())) : nullptr;
}


// A preview takes the new direction just long enough to choose its images and gets the old one
// back at the end, while the way stays as it was.
void roadsign_t::set_dir(ribi_t::ribi d)
{
	const uint8 old_dir = dir;
	dir = d & ribi_t::all;
	if(!is_preview && desc) {
		if(weg_t *way = get_own_way(ground_at(pos))) {
			const waytype_t wt = desc->get_waytype();
			if(wt != track_wt && wt != monorail_wt && wt != maglev_wt && wt != narrowgauge_wt) {
				way->count_sign();
			}
			if(desc->get_flags() & MASKING_FLAGS) {
				way->count_sign();
				// Only a single direction can serve as a mask; a sign facing two ways, or none,
				// leaves the way unmasked.
				way->set_ribi_maske(ribi_t::is_single(dir) ? (ribi_t::ribi)dir : (ribi_t::ribi)ribi_t::none);
				dbg->message("roadsign_t::set_dir()", "ribi %i", (int)dir);
			}
		}
	}
	// The old images must be marked before they are replaced, or their screen area would not be
	// known for redrawing.
	mark_image_dirty(image, 0);
	mark_image_dirty(foreground_image, front_yoffset);
	// calc_image() returns early without a ground or a kind, so stale images would survive if they
	// were not cleared here.
	image = NO_IMAGE;
	foreground_image = NO_IMAGE;
	calc_image();
	if(is_preview) {
		dir = old_dir;
	}
}


sync_result roadsign_t::sync_step(uint32)
{
	karte_t *welt = karte_t::world;
	if(!desc || !welt) {
		return SYNC_OK;
	}
	if(desc->is_private_way()) {
		uint16 index = (dir & ribi_t::north) ? 0 : 1;
		// Joins both bytes into one mask with company 0 in bit 0 and company 8 in bit 8. The
		// images come in pairs: 0 and 1 when the active company is shut out, 2 and 3 when it may
		// pass.
		const uint16 mask = (uint16)(phase_ns | (phase_ew << 8));
		if(mask & (1u << (welt->get_active_player_nr() & 15))) {
			set_flag(obj_t::dirty);
			index += 2;
		}
		image = desc->get_image_id(index);
		return SYNC_OK;
	}
	// A damaged file may hold two phases of 0; such a light never switches.
	const uint32 cycle = (uint32)phase_ns + phase_ew;
	// Time counts in units of 1024 ticks. With both phases 16 and offset 0, tick 20480 gives 20 %
	// 32 = 20, which is not below 16, so the light is in state 1.
	const uint32 phase = cycle ? (welt->get_ticks() / 1024 + phase_offset) % cycle : 0;
	const uint8 new_state = phase >= phase_ns ? 1 : 0;
	if(new_state != state) {
		state = new_state;
		// The low half of open_dirs belongs to state 0 and the high half to state 1; the default
		// 165 splits into 5 and 10. The new direction must be set before calc_image(), which picks
		// the image set by it.
		dir = new_state == 0 ? (open_dirs & 15) : (open_dirs >> 4);
		calc_image();
	}
	return SYNC_OK;
}


void roadsign_t::cleanup(player_t *player)
{
	if(desc) {
		player_t::book_construction_costs(player, -(sint64)desc->get_price(), pos.get_2d(), desc->get_waytype());
	}
}


void roadsign_t::rotate90()
{
	obj_t::rotate90();
	if(stepped && desc && !desc->is_private_way()) {
		// Each half is a direction mask of its own and has to turn separately; turning the whole
		// byte would mix the phases. The halves keep their places, so each state keeps its phase
		// length.
		open_dirs = (uint8)(ribi_t::rotate90(open_dirs & 15) | (ribi_t::rotate90(open_dirs >> 4) << 4));
	}
	dir = ribi_t::rotate90(dir);
}


koord3d roadsign_t::get_intersection() const
{
	const grund_t *gr = ground_at(pos);
	const weg_t *road = gr ? gr->get_weg(road_wt) : nullptr;
	if(!road) {
		return koord3d::invalid;
	}
	// Taking the sign's own direction out of the road's directions leaves the way to walk.
	// Anything but one direction, as on a junction tile, ends the search with no result. The
	// unmasked directions are used because the sign itself may mask the road.
	ribi_t::ribi d = (ribi_t::ribi)(road->get_ribi_unmasked() & ~dir);
	// The limit of 500 tiles ends the walk on a ring road without junctions.
	for(int round = 0; round < 500 && ribi_t::is_single(d); round++) {
		grund_t *to = nullptr;
		if(!gr->get_neighbour(to, road_wt, d)) {
			return koord3d::invalid;
		}
		const strasse_t *next = dynamic_cast<const strasse_t *>(to->get_weg(road_wt));
		if(!next || next->get_overtaking_mode() > oneway_mode) {
			return koord3d::invalid;
		}
		const ribi_t::ribi r = next->get_ribi_unmasked();
		if(ribi_t::flags[r] & ribi_t::threeway) {
			return to->get_pos();
		}
		// Removing the direction just come from leaves the way onward. At a dead end nothing is
		// left, so the loop stops and the result is invalid.
		d = (ribi_t::ribi)(r & ~ribi_t::backwards[d]);
		gr = to;
	}
	return koord3d::invalid;
}


bool roadsign_t::is_left_placed(bool signal) const
{
	karte_t *welt = karte_t::world;
	// A kind without a left offset has no left placement, whatever the settings say.
	if(!desc || !welt || desc->get_offset_left() == 0) {
		return false;
	}
	const settings_t &s = welt->get_settings();
	if(signal) {
		return s.get_signals_on_left();
	}
	if(desc->get_waytype() == air_wt) {
		return false;
	}
	return desc->get_waytype() == road_wt ? s.get_drive_left() : s.get_signals_on_left();
}


// On a slope just one of the two images is lifted, by the full rise: a double slope with step 16
// gives -32. Which one depends on the rising direction and on the side of the way. On a flat slope
// both follow the height of the way.
void roadsign_t::place_on_slope(const grund_t *gr, bool left)
{
	front_xoffset = 0;
	front_yoffset = 0;
	const slope_t::type slope = gr->get_weg_hang();
	const sint16 step = env_t::pak_tile_height_step;
	const sint16 h = slope == slope_t::flat ? 0 : ((slope_t::flags[slope] & slope_t::doubles) ? 2 : 1);
	if(h > 0) {
		const ribi_t::ribi rising = ribi_t::from_hang[slope];
		const ribi_t::ribi d = left ? rising : ribi_t::backwards[rising];
		if(d & (ribi_t::north | ribi_t::east)) {
			set_yoff((sint8)(-h * step));
			front_yoffset = 0;
		}
		else {
			set_yoff(0);
			front_yoffset = (sint8)(-h * step);
		}
	}
	else {
		set_yoff((sint8)-gr->get_weg_yoff());
		front_yoffset = (sint8)-gr->get_weg_yoff();
	}
}


ribi_t::ribi roadsign_t::tunnel_mouth_dirs(const grund_t *gr, ribi_t::ribi draw)
{
	if(!gr->ist_tunnel()) {
		return draw;
	}
	const planquadrat_t *square = karte_t::world ? karte_t::world->access(gr->get_pos().get_2d()) : nullptr;
	// Only a tunnel tile that is the square's map ground counts as a mouth; other tunnel tiles
	// keep all their directions.
	if(!square || square->get_kartenboden() != gr) {
		return draw;
	}
	if(grund_t::underground_mode == 0 || (grund_t::underground_mode == 2 && gr->get_pos().z < grund_t::underground_level)) {
		// The mouth opens against the rise of its slope. Just the pair of directions holding that
		// side is kept, north with east or south with west.
		const ribi_t::ribi out = ribi_t::backwards[ribi_t::from_hang[gr->get_grund_hang()]];
		const ribi_t::ribi keep = (out & (ribi_t::north | ribi_t::east)) ? (ribi_t::north | ribi_t::east) : (ribi_t::south | ribi_t::west);
		return (ribi_t::ribi)(draw & keep);
	}
	return draw;
}


// There is one back and one front slot, so at most two directions can be shown. On the right side,
// north with east puts east in front and north behind, while west with south puts west behind and
// south in front.
void roadsign_t::place_images(ribi_t::ribi draw, bool left, const image_id img[4])
{
	enum { N = 0, S = 1, W = 2, E = 3 };
	image_id back = NO_IMAGE, front = NO_IMAGE;
	if(!left) {
		if(draw & ribi_t::east) {
			front = img[E];
		}
		if(draw & ribi_t::north) {
			if(front == NO_IMAGE) {
				front = img[N];
			}
			else {
				back = img[N];
			}
		}
		if(draw & ribi_t::west) {
			back = img[W];
		}
		if(draw & ribi_t::south) {
			if(back != NO_IMAGE) {
				front = img[S];
			}
			else {
				back = img[S];
			}
		}
		set_xoff(0);
	}
	else {
		const sint8 o = desc->get_offset_left();
		// Starting from the present offsets adds the sideways shift to the slope's lift, so
		// place_on_slope() must run first. The pair x, y moves the back image and ax, ay the front
		// one.
		sint16 x = 0, y = get_yoff(), ax = front_xoffset, ay = front_yoffset;
		// East or north waits here as the back image until south is known, because south takes the
		// back slot when the front is already filled.
		image_id candidate = NO_IMAGE;
		if(draw & ribi_t::east) {
			candidate = img[E];
			y -= o;
			x = 2 * o;
		}
		if(draw & ribi_t::north) {
			if(candidate == NO_IMAGE) {
				candidate = img[N];
				x -= 2 * o;
				y -= o;
			}
			else {
				front = img[N];
				ax -= 2 * o;
				ay -= o;
			}
		}
		if(draw & ribi_t::west) {
			front = img[W];
			ax -= 2 * o;
			ay += o;
		}
		if(draw & ribi_t::south) {
			if(front == NO_IMAGE) {
				front = img[S];
				ax += 2 * o;
				ay += o;
				back = candidate;
			}
			else {
				x += 2 * o;
				y += o;
				back = img[S];
			}
		}
		else {
			back = candidate;
		}
		set_xoff((sint8)x);
		set_yoff((sint8)y);
		front_xoffset = (sint8)ax;
		front_yoffset = (sint8)ay;
	}
	image = back;
	foreground_image = front;
}


void roadsign_t::calc_trafficlight_image(const grund_t *gr, bool left)
{
	const weg_t *road = gr->get_weg(road_wt);
	if(!road) {
		image = NO_IMAGE;
		foreground_image = NO_IMAGE;
		set_xoff(0);
		return;
	}
	const ribi_t::ribi r = road->get_ribi_unmasked();
	// The second set of eight images is used while the current direction includes north. As
	// sync_step() swaps the direction with the phase, this shows the change of lights.
	const uint16 base = (dir & ribi_t::north) ? 8 : 0;
	const bool n = r & ribi_t::north, s = r & ribi_t::south, e = r & ribi_t::east, w = r & ribi_t::west;
	// For example, with north in the direction and road arms to the south and east, right-hand
	// placement shows image 8 + 4 = 12 in front.
	auto L = [&](uint16 i) { return desc->get_image_id((uint16)(base + i)); };
	image_id back = NO_IMAGE, front = NO_IMAGE;
	if(!left) {
		if(s && e) {
			front = L(4);
		}
		else if(s) {
			front = L(0);
		}
		else if(e) {
			front = L(2);
		}
		if(w && n) {
			back = L(5);
		}
		else if(w) {
			back = L(3);
		}
		else if(n) {
			back = L(1);
		}
		set_xoff(0);
	}
	else {
		const sint8 o = desc->get_offset_left();
		// Two arms on one side share an image made for the left, which needs no shift. A single
		// arm reuses the image of the right-hand placement, moved across by the left offset.
		if(n && e) {
			front = L(6);
		}
		else if(n) {
			front = L(1);
			front_xoffset = (sint8)(front_xoffset + 2 * o);
			front_yoffset = (sint8)(front_yoffset + o);
		}
		else if(e) {
			front = L(2);
			front_xoffset = (sint8)(front_xoffset - 2 * o);
			front_yoffset = (sint8)(front_yoffset + o);
		}
		sint16 x = 0;
		if(w && s) {
			back = L(7);
		}
		else if(w) {
			back = L(3);
			x = 2 * o;
			set_yoff((sint8)(get_yoff() - o));
		}
		else if(s) {
			back = L(0);
			x = -2 * o;
			set_yoff((sint8)(get_yoff() - o));
		}
		set_xoff((sint8)x);
	}
	image = back;
	foreground_image = front;
}


void roadsign_t::calc_image()
{
	set_flag(obj_t::dirty);
	const grund_t *gr = ground_at(pos);
	if(!gr || !desc) {
		return;
	}
	const bool left = is_left_placed(false);
	// This resets the front offsets and sets the vertical one anew, so the shifts added further
	// down do not pile up over repeated calls.
	place_on_slope(gr, left);

	if(desc->is_private_way()) {
		const slope_t::type slope = gr->get_weg_hang();
		// The same choice as in sync_step(); the two must agree, or the image would jump at the
		// next frame.
		const uint16 index = (uint16)(((dir & ribi_t::north) ? 0 : 1) +
			(karte_t::world && ((phase_ns | (phase_ew << 8)) & (1u << (karte_t::world->get_active_player_nr() & 15))) ? 2 : 0));
		image = desc->get_image_id(index);
		foreground_image = NO_IMAGE;
		if(slope != slope_t::flat) {
			const sint16 h = (slope_t::flags[slope] & slope_t::doubles) ? 2 : 1;
			// The single image is raised by half the rise of the slope: step 16 on a double slope
			// gives -16.
			set_yoff((sint8)(-(h * env_t::pak_tile_height_step) / 2));
		}
		else {
			set_yoff((sint8)-gr->get_weg_yoff());
		}
		set_xoff(0);
		return;
	}
	if(stepped) {
		calc_trafficlight_image(gr, left);
		return;
	}

	const ribi_t::ribi draw = tunnel_mouth_dirs(gr, (ribi_t::ribi)dir);
	const image_id img[4] = { desc->get_image_id(0), desc->get_image_id(1), desc->get_image_id(2), desc->get_image_id(3) };
	place_images(draw, left, img);
	// Such a kind has nothing drawn in front of vehicles, so a front image moves to the back slot
	// and replaces what was there.
	if((desc->get_flags() & roadsign_desc_t::ONLY_BACKIMAGE) && foreground_image != NO_IMAGE) {
		image = foreground_image;
		foreground_image = NO_IMAGE;
	}
	KEL_ASSERT(state == 0, "a sign that is not stepped has no state");
}


void roadsign_t::display_after(int xpos, int ypos, sint8 clip_num) const
{
	if(foreground_image == NO_IMAGE) {
		return;
	}
	const sint16 raster = current_tile_raster_width;
	// Offsets are in 64ths of a tile's width: at raster 128 an offset of -8 moves the image by -16
	// pixels.
	const sint16 x = (sint16)(xpos + ((raster * front_xoffset) >> 6));
	const sint16 y = (sint16)(ypos + ((raster * front_yoffset) >> 6));
	const int is_dirty = get_flag(dirty);
	const uint8 owner = get_owner_nr();
	if(owner == PLAYER_UNOWNED) {
		display_normal(foreground_image, x, y, 0, true, is_dirty, clip_num);
	}
	else if(show_owner) {
		const player_t *p = get_owner();
		const uint8 first = p ? p->get_player_color1() : 0;
		display_blend(foreground_image, x, y, (sint8)owner, specialcolormap_all_day[(uint8)(first + 2)] | OUTLINE_FLAG | (3u << TRANSPARENT_SHIFT), false,
			is_dirty, clip_num);
	}
	else {
		display_color(foreground_image, x, y, (sint8)owner, true, is_dirty, clip_num);
	}
}


void roadsign_t::info(cbuffer_t &buf) const
{
	obj_t::info(buf);
	if(desc && desc->is_private_way()) {
		// Room for the window's company buttons.
		for(int i = 0; i < 14; i++) {
			buf.append("\n");
		}
		return;
	}
	buf.append(translator::translate("Roadsign"));
	buf.append("\n");
	if(!desc) {
		return;
	}
	if(desc->is_single_way()) {
		buf.append(translator::translate("\nsingle way"));
	}
	if(desc->get_min_speed() != 0) {
		// Converts the internal speed for display, with 31 added to round to the nearest number:
		// 1024 gives 5151 / 64 = 80.
		buf.printf("%s%d", translator::translate("\nminimum speed:"), (desc->get_min_speed() * 5 + 31) / 64);
	}
	buf.printf("%s%u\n", translator::translate("\ndirection:"), (unsigned)dir);
	if(stepped) {
		buf.append(translator::translate("\nSet phases:"));
		for(int i = 0; i < 6; i++) {
			buf.append("\n");
		}
	}
	if(desc->is_single_way() && junction_ahead != koord3d::invalid) {
		buf.printf("%s(%d,%d,%d)\n", translator::translate("intersection:"), junction_ahead.x, junction_ahead.y, junction_ahead.z);
	}
}


void roadsign_t::show_info()
{
	if(desc && desc->is_single_way()) {
		// The junction is searched again at each opening, since roads may have changed; info()
		// prints the stored result.
		junction_ahead = get_intersection();
		if(junction_ahead == koord3d::invalid) {
			// Without a junction the bits are set to exactly 4, which drops the others; with one,
			// just bit 4 is cleared.
			lane_bits = 4;
		}
		else {
			lane_bits &= (uint8)~4;
		}
	}
	window_services_t &windows = window_services();
	if(desc && desc->is_private_way()) {
		windows.open_sign_window(this, window_services_t::SIGN_PRIVATE_WAY, koord3d::invalid);
	}
	else if(desc && stepped) {
		windows.open_sign_window(this, window_services_t::SIGN_TRAFFIC_LIGHT, koord3d::invalid);
	}
	else if(desc && desc->is_single_way() && junction_ahead != koord3d::invalid) {
		windows.open_sign_window(this, window_services_t::SIGN_ONE_WAY, junction_ahead);
	}
	else {
		obj_t::show_info();
	}
}


// The order of the calls is the save format and must stay the same for reading and writing. Each
// field that came with a later version gets a fixed default when an older save is loaded.
void roadsign_t::rdwr(loadsave_t *file)
{
	file->start_tag("roadsign_t");
	obj_t::rdwr(file);
	const uint32 v = file->get_version();
	const uint8 branch = file->get_branch_version();

	if((env_t::previous_VUNK_data && v > 120005) || branch >= 14) {
		file->rdwr_byte(lane_bits);
	}
	else if(file->is_loading()) {
		lane_bits = 4;
	}

	if(v > 102002) {
		file->rdwr_byte(phase_ns);
		file->rdwr_byte(phase_ew);
	}
	else {
		// Older saves have a single byte in place of the two phases. It must still be read, or all
		// that follows would be out of step.
		uint8 ignored = 0;
		file->rdwr_byte(ignored);
		if(file->is_loading()) {
			phase_ns = 16;
			phase_ew = 16;
		}
	}

	if(v >= 110007) {
		file->rdwr_byte(phase_offset);
	}
	else if(file->is_loading()) {
		phase_offset = 0;
	}

	if((env_t::previous_VUNK_data && v > 120006) || branch >= 14) {
		file->rdwr_byte(open_dirs);
	}
	else if(file->is_loading()) {
		open_dirs = 165;
	}

	// Bit-fields cannot be passed by reference, so state and direction go through local copies and
	// are cut to their width afterwards.
	uint8 s = state;
	file->rdwr_byte(s);
	state = (uint8)(s & 3);
	uint8 d = dir;
	file->rdwr_byte(d);
	d &= ribi_t::all;
	if(file->is_loading() && v <= 88999) {
		// Saves up to this version hold the opposite facing.
		d = ribi_t::backwards[d];
	}
	dir = d;

	if(file->is_saving()) {
		const char *name = desc ? desc->get_name() : "";
		file->rdwr_str(name);
	}
	else {
		char buf[128];
		buf[0] = 0;
		file->rdwr_str(buf, sizeof(buf));
		desc = desc_table.get(buf);
		if(!desc) {
			// The name is tried as saved first and through the compatibility names second. If both
			// fail the sign stays without a kind and the name is noted as missing.
			desc = desc_table.get(translator::compatibility_name(buf));
			if(desc) {
				dbg->warning("roadsign_t::rwdr", "roadsign/signal %s at %d,%d replaced by %s", buf, pos.x, pos.y, desc->get_name());
			}
			else {
				dbg->warning("roadsign_t::rwdr", "description %s for roadsign/signal at %d,%d not found! (may be ignored)", buf,
					pos.x, pos.y);
				karte_t::add_missing_paks(buf, karte_t::MISSING_SIGN);
			}
		}
		// This needs the kind, so it comes after the lookup. Saves this old hold no company mask.
		if(desc && desc->is_private_way() && v <= 110006) {
			// Every company but the public service.
			phase_ns = 253;
			phase_ew = 255;
		}
		// Private-way signs are left out because 0 is a valid mask for them: none of those eight
		// companies may pass.
		if(!desc || !desc->is_private_way()) {
			// Two phases of 0 would never let the light switch; a phase is at
			// least 1024 ticks long.
			phase_ns = std::max<uint8>(phase_ns, 1);
			phase_ew = std::max<uint8>(phase_ew, 1);
		}
	}
	file->end_tag("roadsign_t");
}


// The way has to be in place before the sign can set its mask, so this is not done while reading.
void roadsign_t::finish_rd()
{
	grund_t *gr = ground_at(pos);
	weg_t *way = get_own_way(gr);
	if(!way) {
		dbg->error("roadsign_t::finish_rd", "roadsing: way/ground missing at %i,%i => ignore", pos.x, pos.y);
		return;
	}
	set_dir(dir);
	// set_dir() skips the count for plain signs on track, monorail, maglev and narrow gauge, so it
	// is made up for here.
	way->count_sign();
}


bool roadsign_t::successfully_loaded()
{
	if(desc_table.empty()) {
		dbg->message("roadsign_t", "No signs found - feature disabled");
	}
	return true;
}


const roadsign_desc_t *roadsign_t::roadsign_search(roadsign_desc_t::types flags, waytype_t wt, uint16 date)
{
	for(const auto &entry : desc_table) {
		const roadsign_desc_t *desc = entry.value;
		// The flags must match exactly: a kind that carries a further flag is not found by one of
		// its flags alone.
		if(desc->get_waytype() == wt && desc->get_flags() == (uint16)flags && (date == 0 || desc->is_available(date))) {
			return desc;
		}
	}
	return nullptr;
}


const vector_tpl<const roadsign_desc_t *> &roadsign_t::get_available_signs(waytype_t wt)
{
	// All calls share this one list, so a caller that needs the result beyond the next call, even
	// for another waytype, must copy it.
	static vector_tpl<const roadsign_desc_t *> list;
	list.clear();
	karte_t *welt = karte_t::world;
	const uint16 date = welt ? welt->get_timeline_year_month() : 0;
	for(const auto &entry : desc_table) {
		const roadsign_desc_t *desc = entry.value;
		if(desc->get_waytype() == wt && (date == 0 || desc->is_available(date))) {
			list.append(desc);
		}
	}
	return list;
}
