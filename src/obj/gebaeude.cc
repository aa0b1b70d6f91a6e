// Building tiles: the construction pit, animation, season images, hiding,
// rotation, removal, the info text and the savegame record with the
// replacement of buildings the pakset no longer has.

#include "gebaeude.h"

#include <cstdlib>
#include <cstring>

#include "../kelcity.h"
#include "../kelfab.h"
#include "../kelplan.h"
#include "../kelskin.h"
#include "../kelworld.h"
#include "../bauer/hausbauer.h"
#include "../boden/grund.h"
#include "../dataobj/environment.h"
#include "../dataobj/loadsave.h"
#include "../dataobj/translator.h"
#include "../descriptor/factory_desc.h"
#include "../descriptor/text_desc.h"
#include "../display/kelgraph_draw.h"
#include "../ifc/window_services.h"
#include "../player/kelplay.h"
#include "../utils/cbuffer.h"
#include "../utils/kelassert.h"
#include "../utils/kelrandom.h"
#include "../utils/log.h"
#include "../utils/palette.h"

// Held by set_tile() while it changes the world's list of animated buildings, which all buildings
// share.
std::mutex gebaeude_t::sync_mutex;
// Held by finish_rd() while it enters a building into a city, since several buildings may join the
// same city.
std::mutex gebaeude_t::add_to_city_mutex;

namespace {

// Transparent outline drawing (50 %).
const uint32 OUTLINE_TRANSPARENT = 0x480000u;
// The retirement month of a building that never retires.
const uint16 NEVER_RETIRES = 35988;

// Looks for ground at exactly this height. The result is null without a world, without a map
// square or without ground at that height, so every caller has to check it.
grund_t *ground_at(const koord3d &pos)
{
	if(karte_t::world == nullptr) {
		return nullptr;
	}
	const planquadrat_t *plan = karte_t::world->access(pos.get_2d());
	return plan ? plan->get_boden_in_hoehe(pos.z) : nullptr;
}

image_id skin_image(const skin_desc_t *skin, uint16 i)
{
	return skin ? skin->get_image_id(i) : NO_IMAGE;
}

// Stops, depots, harbours and the old station kinds.
bool is_transport_kind(building_desc_t::btype type)
{
	return type >= 8 && type <= 36;
}

// Appends a translated text with single line breaks made blanks, double
// line breaks kept as an empty line and the trailing line breaks dropped.
void append_flowing(cbuffer_t &buf, const char *text)
{
	// "a\nb\n\n\nc\n" becomes "a b", an empty line and "c": a run of two or more breaks counts as
	// one empty line, whatever its length.
	size_t end = strlen(text);
	while(end > 0 && text[end - 1] == '\n') {
		end--;
	}
	for(size_t i = 0; i < end; i++) {
		if(text[i] != '\n') {
			buf.append(text + i, 1);
		}
		else if(i + 1 < end && text[i + 1] == '\n') {
			buf.append("\n\n");
			while(i + 1 < end && text[i + 1] == '\n') {
				i++;
			}
		}
		else {
			buf.append(" ");
		}
	}
}

// The positive number at the start of a text; 0 when there is none.
int leading_number(const char *text)
{
	int n = 0;
	for(; *text >= '0' && *text <= '9'; text++) {
		n = n * 10 + (*text - '0');
		// The limit is tested after each digit, so n is at most 100000 before the next
		// multiplication and cannot overflow. A larger number counts as none.
		if(n > 100000) {
			return 0;
		}
	}
	return n;
}

} // namespace


gebaeude_t::gebaeude_t(loadsave_t *file) : obj_t()
{
	// init() has to run first: rdwr() asks for the factory link and the flags before it has read
	// anything.
	init();
	rdwr(file);
	if(file->get_version() <= 88001) {
		set_yoff(0);
	}
	// rdwr() clears IN_SYNC_LIST, so the building joins the list only after it. A loaded building
	// shows no pit, hence only one with several phases needs the list.
	if(tile && tile->get_phases() > 1 && karte_t::world) {
		karte_t::world->get_sync_list_buildings().add(this);
		set_bit(IN_SYNC_LIST, true);
	}
}


gebaeude_t::gebaeude_t(koord3d pos_, player_t *owner, const building_tile_desc_t *t) : obj_t(pos_)
{
	set_owner(owner);
	init();
	if(t) {
		// A new building starts with its pit unless its kind forbids one. The maintenance booked
		// next is taken back by the destructor.
		set_tile(t, true);
		if(owner && karte_t::world && t->get_desc()) {
			const building_desc_t *desc = t->get_desc();
			owner->add_maintenance(desc->get_maintenance(karte_t::world), desc->get_finance_waytype());
		}
	}
	if(const grund_t *gr = ground_at(pos)) {
		// Where the way's slope differs from the ground's, the building stands at the height of
		// the way. A negative offset means higher, and calc_image() counts it that way for the
		// snowline.
		if(gr->get_weg_hang() != gr->get_grund_hang()) {
			set_yoff((sint8)-gr->get_weg_yoff());
		}
	}
}


void gebaeude_t::init()
{
	tile = nullptr;
	anim_time = 0;
	// No other flag is set, so the building starts without a pit, outside the sync list and bound
	// to no factory; link is then read as a city.
	flags = HIDE_GROUND;
	anim_frame = 0;
	construction_time = 0;
	link.city = nullptr;
}


gebaeude_t::~gebaeude_t()
{
	karte_t *world = karte_t::world;
	// When the whole world goes, the lists, cities and accounts go with it, so the building signs
	// off nowhere.
	if(world == nullptr || world->is_destroying()) {
		return;
	}
	// The building leaves each place that keeps a pointer to it: its city, the sync list and the
	// list of attractions. An entry left behind would point to freed memory.
	if(get_stadt()) {
		get_stadt()->remove_gebaeude_from_stadt(this);
	}
	if(is_in_sync_list()) {
		world->get_sync_list_buildings().remove(this);
		set_bit(IN_SYNC_LIST, false);
	}
	if(tile && tile->get_desc()) {
		const building_desc_t *desc = tile->get_desc();
		if(desc->is_attraction()) {
			world->remove_attraction(this);
		}
		if(player_t *owner = get_owner()) {
			// The counterpart of the booking in the constructor or in finish_rd(), with the sign
			// turned.
			owner->add_maintenance(-(sint64)desc->get_maintenance(world), desc->get_finance_waytype());
		}
	}
}


// The ground may be left out only where the tile has an image of its own to cover it and its kind
// does not ask for the ground to be drawn.
bool gebaeude_t::hides_ground(const building_tile_desc_t *t)
{
	return t && t->has_image() && t->get_desc() && (t->get_desc()->get_flags() & building_desc_t::FLAG_NEED_GROUND) == 0;
}


void gebaeude_t::set_tile(const building_tile_desc_t *new_tile, bool start_with_construction)
{
	KEL_ASSERT(new_tile && new_tile->get_desc(), "a building tile needs a tile descriptor of a building");
	karte_t *world = karte_t::world;
	// The time restarts with every new tile. A caller that wants to keep the building's age must
	// save it and put it back, as rotate90() does.
	construction_time = world ? world->get_ticks() : 0;

	// The old images can be marked only while tile still points to the old descriptor, so this
	// comes before the assignment further down.
	if(!is_pit_shown() && tile) {
		mark_images_dirty();
	}
	const building_desc_t *desc = new_tile->get_desc();
	set_bit(SHOW_PIT, start_with_construction && (desc->get_flags() & building_desc_t::FLAG_NO_PIT) == 0);

	const uint8 phases = new_tile->get_phases();
	if(world) {
		if(is_in_sync_list()) {
			// A single phase needs no steps, but a pit does, since sync_step() is what ends it.
			// Only a building with neither leaves the list.
			if(phases < 2 && !is_pit_shown()) {
				std::lock_guard<std::mutex> lock(sync_mutex);
				world->get_sync_list_buildings().remove(this);
				set_bit(IN_SYNC_LIST, false);
				anim_frame = 0;
			}
		}
		else if(is_pit_shown() || (phases >= 2 && (!is_factory() || (link.fab && link.fab->is_currently_producing())))) {
			// A pit joins whatever the number of phases. Without a pit the tile needs at least
			// two, and a factory's building also has to be producing at this moment.
			std::lock_guard<std::mutex> lock(sync_mutex);
			world->get_sync_list_buildings().add(this);
			set_bit(IN_SYNC_LIST, true);
			// Only drawing depends on the phase, so the free generator.
			anim_frame = (uint8)kel_async_rand(phases);
			anim_time = 0;
		}
	}

	tile = new_tile;
	set_bit(HIDE_GROUND, hides_ground(tile));
	set_flag(dirty);
	// The season pass passes over the square of a settled tile: the new
	// tile's check may change its set, its animation or its ground.
	if(season_reports_wanted) {
		season_objects_changed(pos.get_2d());
	}
}


void gebaeude_t::set_fab(fabrik_t *fab)
{
	if(fab) {
		// A building belongs to a city or to a factory, never to both, and BOUND_TO_FACTORY tells
		// which pointer in link counts. A city therefore has to let go before a factory takes the
		// building.
		if(!is_factory() && link.city) {
			dbg->fatal("gebaeude_t::set_fab()", "building already bound to city!");
		}
		set_bit(BOUND_TO_FACTORY, true);
		link.fab = fab;
	}
	else if(is_factory()) {
		// Only the pointer is cleared. The flag stays, so the building still counts as a factory's
		// until set_stadt() is called.
		link.fab = nullptr;
	}
}


void gebaeude_t::set_stadt(stadt_t *city)
{
	// A building leaves its factory through set_fab(nullptr) before it can join a city. A null
	// city is allowed and leaves the building bound to nothing.
	if(is_factory() && link.fab) {
		dbg->fatal("gebaeude_t::set_stadt()", "building at (%s) already bound to factory!", pos.get_str());
	}
	set_bit(BOUND_TO_FACTORY, false);
	link.city = city;
}


void gebaeude_t::add_alter(uint32 a)
{
	// Ages the building by moving its start back. The time stops at 0, since an unsigned
	// difference below it would wrap to a date far ahead: 3000 less 5000 gives 0.
	construction_time = construction_time > a ? construction_time - a : 0;
}


namespace {

// A building's passenger or mail level from its kind's level: a city
// building's (level + rounding) / 4 scaled by the passenger factor, any
// other's the level times the kind's area; 0 without a kind.
int building_level(const building_tile_desc_t *tile, bool mail, int rounding, bool of_city)
{
	const building_desc_t *desc = tile ? tile->get_desc() : nullptr;
	if(desc == nullptr) {
		return 0;
	}
	const int level = mail ? desc->get_mail_level() : desc->get_level();
	if(of_city) {
		// A factor of 16 leaves the level as it is, and it is used when there is no world. Level
		// 10 with rounding 6 gives 16 / 4 = 4, and a factor of 8 halves that to 2. The division by
		// 4 comes first, so its remainder is lost before scaling.
		const int factor = karte_t::world ? karte_t::world->get_settings().get_passenger_factor() : 16;
		return ((level + rounding) / 4) * factor / 16;
	}
	// The result stands for the whole building, not for one tile: level 3 on 2 by 2 tiles gives 12
	// from each of them.
	return level * desc->get_size().x * desc->get_size().y;
}

} // namespace


int gebaeude_t::get_passagier_level() const
{
	// Passengers round with 6 and mail with 5, so equal levels can differ: level 2 in a city gives
	// 8 / 4 = 2 passengers but 7 / 4 = 1 for mail.
	return building_level(tile, false, 6, !is_factory() && link.city);
}


int gebaeude_t::get_mail_level() const
{
	return building_level(tile, true, 5, !is_factory() && link.city);
}


// Gives one fixed tile for a whole building, whichever tile is asked. It goes back to the
// building's corner through the tile's offset and scans from there, skipping tiles without an
// image. If nothing is found, the tile itself is the answer.
gebaeude_t *gebaeude_t::get_first_tile()
{
	if(tile == nullptr || tile->get_desc() == nullptr) {
		return this;
	}
	const building_desc_t *desc = tile->get_desc();
	const uint8 layout = tile->get_layout();
	const koord size = desc->get_size(layout);
	const koord3d origin = pos - tile->get_offset();
	for(sint16 x = 0; x < size.x; x++) {
		for(sint16 y = 0; y < size.y; y++) {
			const building_tile_desc_t *t = desc->get_tile(layout, x, y);
			if(t == nullptr || !t->has_image()) {
				continue;
			}
			if(grund_t *gr = ground_at(origin + koord(x, y))) {
				for(uint8 i = 0; i < gr->obj_count(); i++) {
					obj_t *o = gr->obj_bei(i);
					// Comparing the descriptor pointer matches kind, layout and offset at once, so
					// a different building on that square is passed over.
					if(o->get_typ() == gebaeude && static_cast<gebaeude_t *>(o)->tile == t) {
						return static_cast<gebaeude_t *>(o);
					}
				}
			}
		}
	}
	return this;
}


bool gebaeude_t::is_same_building(const gebaeude_t *other) const
{
	if(other == nullptr || tile == nullptr || other->tile == nullptr) {
		return false;
	}
	// Two tiles belong together when their offsets lead back to the same corner: (10,5) with
	// offset (0,0) and (11,5) with offset (1,0) both give (10,5). Two equal houses side by side
	// have different corners.
	return tile->get_desc() == other->tile->get_desc() && tile->get_layout() == other->tile->get_layout()
		&& pos - tile->get_offset() == other->pos - other->tile->get_offset();
}


void gebaeude_t::mark_images_dirty() const
{
	if(tile == nullptr) {
		return;
	}
	// City buildings are hidden from setting 1 on, others from 2 on. A hidden building counts here
	// as the construction site image, as get_image() draws it without transparency.
	const bool hidden = !env_t::hide_with_transparency && env_t::hide_buildings > (is_city_building() ? 0 : 1);
	image_id img = (is_pit_shown() || hidden) ? skin_image(skinverwaltung_t::construction_site, 0)
		: tile->get_background(anim_frame, 0, get_season());
	if(img == NO_IMAGE) {
		return;
	}
	mark_image_dirty(img, 0);
	// Each further image stands one raster width higher on the screen. get_image(i) ends the loop
	// with NO_IMAGE, which it gives at once for a pit or while buildings are hidden.
	for(int i = 1; (img = get_image(i)) != NO_IMAGE; i++) {
		mark_image_dirty(img, (sint16)(-i * current_tile_raster_width));
	}
}


sync_result gebaeude_t::sync_step(uint32 delta_t)
{
	if(tile == nullptr) {
		// The returned SYNC_REMOVE takes the building off the list, so the flag is cleared here to
		// match; otherwise set_tile() would think it still listed and never add it again.
		set_bit(IN_SYNC_LIST, false);
		return SYNC_REMOVE;
	}
	if(is_pit_shown()) {
		const uint32 now = karte_t::world ? karte_t::world->get_ticks() : 0;
		// The pit lasts more than 5000 ticks; at exactly 5000 it still stands.
		if(now - construction_time > 5000) {
			set_flag(dirty);
			// While SHOW_PIT is set, get_image() gives the picture now on the screen. The flag
			// therefore falls only after the marking.
			mark_image_dirty(get_image(), 0);
			set_bit(SHOW_PIT, false);
			if(tile->get_phases() <= 1) {
				set_bit(IN_SYNC_LIST, false);
				return SYNC_REMOVE;
			}
		}
		return SYNC_OK;
	}

	// An idle factory's buildings stay in the list but stand still, and go on from the same frame
	// when production resumes.
	if(is_factory() && link.fab && !link.fab->is_currently_producing()) {
		return SYNC_OK;
	}

	const uint32 animation_time = tile->get_desc()->get_animation_time();
	// One call moves on by at most one frame and carries the rest over. With 250 collected, a step
	// of 100 and an animation time of 300, the sum of 350 changes the frame and leaves 50.
	uint32 collected = (uint32)anim_time + delta_t;
	if(collected > animation_time) {
		collected -= animation_time;
		const uint8 season = get_season();
		if(is_background_animated()) {
			set_flag(dirty);
			mark_images_dirty();
		}
		else {
			// When only the foreground moves, its old image is marked here and the new one after
			// the change of frame, so both areas are redrawn without touching the background.
			mark_image_dirty(tile->get_foreground(anim_frame, season), 0);
		}
		anim_frame++;
		if(anim_frame >= tile->get_phases()) {
			anim_frame = 0;
		}
		if(!is_background_animated()) {
			mark_image_dirty(tile->get_foreground(anim_frame, season), 0);
		}
	}
	// A frame far longer than the animation time cannot overflow the sum.
	anim_time = (uint16)(collected > 0xFFFF ? 0xFFFF : collected);
	return SYNC_OK;
}


uint8 gebaeude_t::season_for(uint8 seasons, uint8 c)
{
	// The row is the number of image sets less one, the column is c, where 0 to 3 are the seasons
	// and 4 is snow. Two sets mean normal and snow, so season_for(2, 3) gives 0 and season_for(2,
	// 4) gives 1. Four sets have none for snow alone and use set 2.
	static const uint8 table[5][5] = {
		{ 0, 0, 0, 0, 0 },
		{ 0, 0, 0, 0, 1 },
		{ 0, 0, 0, 0, 1 },
		{ 0, 1, 2, 3, 2 },
		{ 0, 1, 2, 3, 4 }
	};
	// Both inputs are clamped to the table: seven sets count as five, and a c above 4 counts as
	// snow.
	if(seasons < 1) {
		seasons = 1;
	}
	if(seasons > 5) {
		seasons = 5;
	}
	return table[seasons - 1][c < 5 ? c : 4];
}


void gebaeude_t::calc_image()
{
	grund_t *gr = ground_at(pos);
	// Only a foundation loses its image, and only under a tile that covers it; other grounds keep
	// theirs. This comes before the test for a tile, so it happens even without one.
	if(gr && get_hide_ground() && gr->get_typ() == grund_t::fundament) {
		gr->set_image(NO_IMAGE);
		gr->set_flag(grund_t::dirty);
	}
	if(tile == nullptr) {
		return;
	}
	karte_t *world = karte_t::world;
	// A tunnel below the surface sees no weather, and a tile with one set has nothing to choose,
	// so both take set 0.
	if((gr && gr->get_typ() == grund_t::tunnelboden && !gr->ist_karten_boden()) || tile->get_seasons() < 2 || world == nullptr) {
		set_season(0);
	}
	else {
		const sint32 step = env_t::pak_tile_height_step;
		// The height counts with the building's offset: at an offset of -16 and a step of 16, a
		// building at height 3 is judged as one at height 4. A step of 0 is kept out of the
		// division.
		const sint32 level = pos.z - (step ? get_yoff() / step : 0);
		const sint32 snowline = world->get_snowline();
		uint8 c;
		if(level >= snowline || world->get_climate(pos.get_2d()) == arctic_climate) {
			c = 4;
		}
		else if(level == snowline - 1 && world->get_season() == 0) {
			// Just below the snowline season 0 is not shown; the season before or after it appears
			// instead, depending on the half of the year.
			c = world->get_last_month() < 6 ? 3 : 1;
		}
		else {
			c = world->get_season();
		}
		set_season(season_for(tile->get_seasons(), c));
	}

	// Whether some row of the background has images beyond phase 0.
	bool animated = false;
	const uint8 phases = tile->get_phases();
	if(phases >= 2) {
		// The list is looked up by the season, so set_season() has to come first. One image beyond
		// phase 0 is enough, and sync_step() then marks the whole background at each frame.
		if(const imagelist2d_desc_t *back = tile->get_child<imagelist2d_desc_t>(2u * get_season())) {
			for(uint16 row = 0; row < back->get_count() && !animated; row++) {
				for(uint16 phase = 1; phase < phases; phase++) {
					if(back->get_image(row, phase) != nullptr) {
						animated = true;
						break;
					}
				}
			}
		}
	}
	set_bit(BACKGROUND_ANIMATED, animated);
}


bool gebaeude_t::check_season(bool)
{
	// A tile of one season set and one phase shows set 0 without animation
	// wherever it stands, so only the ground it hides needs calc_image's
	// work; the pass asks such tiles on every square it walks in full.
	if(tile != nullptr && tile->get_seasons() < 2 && tile->get_phases() < 2) {
		if(get_hide_ground()) {
			grund_t *gr = ground_at(pos);
			if(gr && gr->get_typ() == grund_t::fundament) {
				gr->set_image(NO_IMAGE);
			}
		}
		set_season(0);
		set_bit(BACKGROUND_ANIMATED, false);
		return true;
	}
	calc_image();
	return true;
}


// Gives the layout that shows the same building after a quarter turn of the map. It only computes
// a number; rotate90() checks whether the kind has a tile for it.
uint8 gebaeude_t::rotated_layout(building_desc_t::btype type, uint8 layout, uint8 n)
{
	if(n == 0) {
		return 0;
	}
	if(type == building_desc_t::unknown || n <= 4) {
		// Adding 3 steps back by one within up to four layouts: of four, 0 becomes 3 and 1 becomes
		// 0; of two, they swap.
		return (uint8)(((layout + 3) % n) % 4);
	}
	if(type < building_desc_t::city_residential || n != 8) {
		// Station pieces: the two end bits swap roles with the turn.
		static const uint8 R[16] = { 1, 8, 5, 10, 3, 12, 7, 14, 9, 0, 13, 2, 11, 4, 15, 6 };
		// The table is made for sixteen layouts. The remainder folds its entries onto kinds with
		// fewer, which would otherwise be asked for a layout they lack.
		return (uint8)(R[layout & 15] % n);
	}
	// With eight layouts the lower two bits turn and the bit of value 4 stays, so each group of
	// four turns within itself: 5 becomes 4, and 4 becomes 7.
	return (uint8)(((layout + 3) % 4) + (layout & 4));
}


void gebaeude_t::rotate90()
{
	obj_t::rotate90();
	if(tile == nullptr || tile->get_desc() == nullptr) {
		return;
	}
	const building_desc_t *desc = tile->get_desc();
	const uint8 n = desc->get_all_layouts();
	// A single tile with one layout looks the same after each turn, so the base class's work is
	// enough.
	if(n <= 1 && desc->get_size() == koord(1, 1)) {
		return;
	}
	karte_t *world = karte_t::world;
	const uint8 old_layout = tile->get_layout();
	koord offset = tile->get_offset();
	const uint8 layout = rotated_layout(desc->get_type(), old_layout, n);
	if(desc->can_rotate() || n > 1) {
		// The height of the old layout is needed, as the offset still refers to it. In a building
		// of 2 by 3, offset (1,0) becomes (3 - 1 - 0, 1) = (2,1), which lies within the turned 3
		// by 2.
		const sint16 h = desc->get_size(old_layout).y;
		offset = koord((sint16)(h - 1 - offset.y), offset.x);
	}
	else if(world == nullptr || (world->get_settings().get_rotation() & 1) == 0) {
		// A building with one layout cannot turn its picture. Its offsets are mirrored on turns
		// where the rotation is even and left alone on the others: in 2 by 2, (0,1) becomes (1,0).
		const koord size = desc->get_size();
		offset = koord((sint16)(size.x - 1 - offset.x), (sint16)(size.y - 1 - offset.y));
	}

	const koord new_size = desc->get_size(layout);
	const building_tile_desc_t *new_tile = nullptr;
	// The range is tested before the lookup, since the turned offset can fall outside the new
	// layout when the kind's sizes do not match.
	if(offset.x >= 0 && offset.y >= 0 && offset.x < new_size.x && offset.y < new_size.y) {
		new_tile = desc->get_tile(layout, offset.x, offset.y);
	}
	if(new_tile == nullptr) {
		if(world) {
			// The building keeps its old tile, which no longer fits the turned map, so the world
			// is marked as one not to be saved.
			world->set_nosave();
			world->set_nosave_warning();
		}
		return;
	}
	// set_tile() would restart the construction time, but a turned map does not make a building
	// new.
	const uint32 built = construction_time;
	set_tile(new_tile, false);
	construction_time = built;

	if(desc->get_type() == building_desc_t::harbour || world == nullptr) {
		return;
	}
	if(!new_tile->has_image()) {
		// A factory tile without an image bars saving after the turn. For other buildings it only
		// brings the warning, and only away from the corner tile.
		if(desc->is_factory()) {
			world->set_nosave();
			world->set_nosave_warning();
		}
		else if(new_tile->get_offset() != koord(0, 0)) {
			world->set_nosave_warning();
		}
	}
}


void gebaeude_t::cleanup(player_t *player)
{
	if(tile == nullptr || tile->get_desc() == nullptr || karte_t::world == nullptr) {
		return;
	}
	karte_t *world = karte_t::world;
	const building_desc_t *desc = tile->get_desc();
	sint64 cost = world->get_settings().get_cost_multiply_remove_haus();
	// Removal costs grow with the level, so a house of level 4 costs five times the setting.
	// Transport buildings pay the setting once.
	if(!is_transport_kind(desc->get_type())) {
		cost *= desc->get_level() + 1;
	}
	player_t::book_construction_costs(player, cost, pos.get_2d(), desc->get_finance_waytype());

	// The neighbours of a removed station piece become end pieces.
	if(desc->get_all_layouts() >= 2 && !desc->is_city_building()) {
		const sint32 step = env_t::pak_tile_height_step;
		sint16 h = 0;
		if(const grund_t *gr = ground_at(pos)) {
			h = (sint16)(step ? gr->get_weg_yoff() / step : 0);
		}
		// The lowest bit of the layout tells the direction of the platform, and with it on which
		// sides the next pieces lie.
		const uint8 parity = tile->get_layout() & 1;
		auto neighbour = [&](koord dir) -> gebaeude_t * {
			const planquadrat_t *plan = world->access(pos.get_2d() + dir);
			if(plan == nullptr) {
				return nullptr;
			}
			// The neighbour is searched at the height of the way, not of the ground, so that
			// pieces across a slope still meet.
			grund_t *gr = plan->get_boden_in_hoehe((sint16)(pos.z + h));
			if(gr == nullptr) {
				gr = plan->get_boden_in_hoehe((sint16)(pos.z + h - 1));
				// Ground one level lower counts only if its way rises by exactly one step and so
				// ends at the same height. For height 3 and h = 0, ground at 2 is taken only on
				// this condition.
				if(gr && gr->get_weg_yoff() != step) {
					gr = nullptr;
				}
			}
			return gr ? static_cast<gebaeude_t *>(gr->suche_obj(gebaeude)) : nullptr;
		};
		auto make_end = [&](gebaeude_t *gb, uint8 bit) {
			if(gb == nullptr || gb->tile == nullptr || gb->tile->get_desc() == nullptr) {
				return;
			}
			const building_desc_t *other = gb->tile->get_desc();
			const uint8 l = gb->tile->get_layout();
			// Kinds with fewer than five layouts have no end pieces, and a piece of the other
			// direction belongs to another platform; neither is changed.
			if(other->get_all_layouts() < 5 || (l & 1) != parity) {
				return;
			}
			const uint8 end = other->adjust_layout((uint8)(l | bit));
			const koord at = gb->tile->get_offset();
			const koord size = other->get_size(end);
			// The end layout may have another size, so the neighbour's offset is tested before its
			// tile is looked up. Without a fitting tile the neighbour stays as it is.
			if(at.x < size.x && at.y < size.y) {
				if(const building_tile_desc_t *t = other->get_tile(end, at.x, at.y)) {
					gb->set_tile(t, false);
				}
			}
		};
		// The neighbour on the side of growing x or y gets bit 4, the one opposite bit 2. These
		// bits mark the open end towards the removed piece.
		make_end(neighbour(parity ? koord(1, 0) : koord(0, 1)), 4);
		make_end(neighbour(parity ? koord(-1, 0) : koord(0, -1)), 2);
	}
	mark_images_dirty();
}


const char *gebaeude_t::get_name() const
{
	if(is_factory() && link.fab) {
		return link.fab->get_name();
	}
	switch(kind()) {
		case building_desc_t::attraction_city: return "Besonderes Gebaeude";
		case building_desc_t::attraction_land: return "Sehenswuerdigkeit";
		case building_desc_t::monument: return "Denkmal";
		case building_desc_t::factory: return "Gebaeude";
		case building_desc_t::townhall: return "Rathaus";
		default: return "Gebaeude";
	}
}


waytype_t gebaeude_t::get_waytype() const
{
	switch(kind()) {
		case building_desc_t::depot:
		case building_desc_t::station:
		case building_desc_t::station_extension:
			// Only for these three kinds is the extra value read as a waytype. kind() may name one
			// of them only when tile and its descriptor exist, since neither is tested here.
			return (waytype_t)tile->get_desc()->get_extra();
		default:
			return invalid_wt;
	}
}


image_id gebaeude_t::get_image() const
{
	if(tile == nullptr) {
		return NO_IMAGE;
	}
	const building_desc_t *desc = tile->get_desc();
	// Hiding is decided before the pit, so a hidden building still under construction shows the
	// substitute for hidden ones.
	if(env_t::hide_buildings != 0 && tile->has_image()) {
		if(is_city_building()) {
			return env_t::hide_with_transparency ? skin_image(skinverwaltung_t::fussweg, 0)
				: skin_image(skinverwaltung_t::construction_site, 0);
		}
		if(env_t::hide_buildings == 2 && desc->get_type() <= building_desc_t::townhall) {
			if(!env_t::hide_with_transparency) {
				const skin_desc_t *site = skinverwaltung_t::construction_site;
				const uint16 count = site ? site->get_count() : 0;
				if(count == 0) {
					return NO_IMAGE;
				}
				const uint16 kind_nr = (uint16)desc->get_type();
				// Each kind has its own image as far as the skin goes, and later kinds share the
				// last: with 3 images, kind 5 shows number 2. The test for a count of 0 above
				// keeps the subtraction from wrapping.
				return skin_image(site, kind_nr < count - 1 ? kind_nr : (uint16)(count - 1));
			}
			const fabrik_t *fab = get_fabrik();
			if(desc->is_factory() && fab && fab->get_desc() && fab->get_desc()->get_placement() == factory_desc_t::water) {
				// Buildings in the sea would be pavement in the water.
				return NO_IMAGE;
			}
			// Transparent hiding puts pavement on the tile; the building's outline is drawn over
			// it from get_outline_image().
			return skin_image(skinverwaltung_t::fussweg, 0);
		}
	}
	if(is_pit_shown()) {
		return skin_image(skinverwaltung_t::construction_site, 0);
	}
	return tile->get_background(anim_frame, 0, get_season());
}


image_id gebaeude_t::get_image(int height) const
{
	// The upper images vanish with the pit and at any hiding setting. Loops over the heights, as
	// in mark_images_dirty(), rely on NO_IMAGE to stop.
	if(tile == nullptr || is_pit_shown() || env_t::hide_buildings != 0 || height < 0) {
		return NO_IMAGE;
	}
	return tile->get_background(anim_frame, (uint16)height, get_season());
}


image_id gebaeude_t::get_front_image() const
{
	if(tile == nullptr || is_pit_shown()) {
		return NO_IMAGE;
	}
	if(env_t::hide_buildings != 0 && tile->get_desc()->get_type() < building_desc_t::others) {
		return NO_IMAGE;
	}
	return tile->get_foreground(anim_frame, get_season());
}


image_id gebaeude_t::get_outline_image() const
{
	// The outline is the building's own lowest background image, needed only where get_image() has
	// put something else in its place.
	if(tile == nullptr || env_t::hide_buildings == 0 || !env_t::hide_with_transparency || is_pit_shown()) {
		return NO_IMAGE;
	}
	return tile->get_background(anim_frame, 0, get_season());
}


uint32 gebaeude_t::get_outline_colour() const
{
	static const uint8 colours[6] = { 240, 171, 171, 76, 131, 140 };
	if(env_t::hide_buildings == 0 || tile == nullptr) {
		return 0;
	}
	if(is_city_building()) {
		return specialcolormap_all_day[colours[0]] | OUTLINE_TRANSPARENT;
	}
	const uint32 type = tile->get_desc()->get_type();
	if(env_t::hide_buildings == 2 && type <= building_desc_t::townhall) {
		// The kind's number is the index here, so the array needs an entry for each kind up to the
		// town hall.
		return specialcolormap_all_day[colours[type]] | OUTLINE_TRANSPARENT;
	}
	return 0;
}


void gebaeude_t::finish_rd()
{
	if(tile == nullptr || tile->get_desc() == nullptr || karte_t::world == nullptr) {
		return;
	}
	karte_t *world = karte_t::world;
	const building_desc_t *desc = tile->get_desc();
	// A factory's buildings are not in the file: the factory built them
	// while loading, and their maintenance was booked then.
	if(player_t *owner = get_owner(); owner && !(is_factory() && link.fab)) {
		owner->add_maintenance(desc->get_maintenance(world), desc->get_finance_waytype());
	}
	// Only the corner tile goes on, so a building of several tiles enters its city's list once.
	if(tile->get_offset() != koord(0, 0)) {
		return;
	}
	if(desc->is_connected_with_town()) {
		stadt_t *city = get_stadt();
		// Without a city from the file, the nearest one takes the building.
		if(city == nullptr) {
			city = world->find_nearest_city(pos.get_2d());
		}
		if(city) {
			std::lock_guard<std::mutex> lock(add_to_city_mutex);
			city->add_gebaeude_to_stadt(this, true);
		}
	}
	else if(!is_factory()) {
		link.city = nullptr;
	}
}


void gebaeude_t::show_info()
{
	if(is_factory()) {
		if(link.fab) {
			link.fab->open_info_window();
		}
		return;
	}
	if(tile == nullptr) {
		return;
	}
	// The count is compared further down to learn whether a special window really opened.
	const uint32 old_count = window_services().count_windows();
	bool special = false;
	if(is_townhall()) {
		if(stadt_t *city = get_stadt()) {
			city->open_info_window();
		}
		special = true;
	}
	if(is_headquarter()) {
		if(player_t *owner = get_owner()) {
			window_services().open_finance_window(owner);
		}
		special = true;
	}
	// This test comes after the town hall and headquarters, so their windows open even for a kind
	// that shows no info of its own.
	if(tile->get_desc()->get_flags() & building_desc_t::FLAG_NO_INFO) {
		return;
	}
	// The building's own window follows a special one only if the setting allows it and no new
	// window appeared, for example because it was open before.
	if(special && (!env_t::townhall_info || window_services().count_windows() != old_count)) {
		return;
	}
	// Every tile of a building leads to the same object, so clicking another tile does not ask for
	// a second window. The base method is named to keep the call from coming back here.
	get_first_tile()->obj_t::show_info();
}


void gebaeude_t::info(cbuffer_t &buf) const
{
	obj_t::info(buf);
	if(is_factory() || tile == nullptr) {
		return;
	}
	if(is_pit_shown()) {
		buf.append(translator::translate("Baustelle"));
		buf.append("\n");
		return;
	}
	const building_desc_t *desc = tile->get_desc();
	const char *name = desc->get_name() ? desc->get_name() : "";
	const char *text = translator::translate(name);
	// A text equal to its key means there is no translation. City buildings then get a general
	// description, others show their plain name.
	if(text == nullptr || strcmp(text, name) == 0) {
		switch(desc->get_type()) {
			case building_desc_t::city_residential: text = translator::translate("residential house"); break;
			case building_desc_t::city_commercial: text = translator::translate("shops and stores"); break;
			case building_desc_t::city_industrial: text = translator::translate("industrial building"); break;
			default: text = name; break;
		}
	}
	append_flowing(buf, text);
	buf.append("\n\n");

	if(const stadt_t *city = get_stadt()) {
		buf.printf(translator::translate("Town: %s\n"), city->get_name());
	}
	if(!is_transport_kind(desc->get_type())) {
		buf.printf("%s: %d\n", translator::translate("Passagierrate"), get_passagier_level());
		buf.printf("%s: %d\n", translator::translate("Postrate"), get_mail_level());
	}
	// Dates count months from year 0, so dividing by 12 gives the year: 23160 is 1930.
	buf.printf("%s%u", translator::translate("\nBauzeit von"), (unsigned)(desc->get_intro_date() / 12));
	if(desc->get_retire_date() != NEVER_RETIRES) {
		buf.printf("%s%u", translator::translate("\nBauzeit bis"), (unsigned)(desc->get_retire_date() / 12));
	}
	buf.append("\n");

	if(get_owner() == nullptr && karte_t::world) {
		// The same factor as in cleanup(). The setting is a cost and negative, so the sign is
		// turned: level 4 with -10000 gives 5 * 10000 / 100 = 500.
		const sint64 value = (sint64)(desc->get_level() + 1) * -karte_t::world->get_settings().get_cost_multiply_remove_haus() / 100;
		buf.printf("\n%s: %lld$\n", translator::translate("Wert"), (long long)value);
	}
	const text_desc_t *credit = desc->get_child<text_desc_t>(1);
	if(credit && credit->get_text() && *credit->get_text()) {
		buf.append("\n");
		buf.printf(translator::translate("Constructed by %s"), credit->get_text());
	}
}


// Tries ever looser matches: the saved name, its compatibility name, a general stop building, then
// a city building of the same level. The result is null if all fail, and callers have to cope with
// a building without a tile.
const building_tile_desc_t *gebaeude_t::find_replacement(const char *name, sint16 idx) const
{
	if(const building_tile_desc_t *t = hausbauer_t::find_tile(name, idx)) {
		return t;
	}

	const char *new_name = translator::compatibility_name(name);
	if(const building_tile_desc_t *t = hausbauer_t::find_tile(new_name, idx)) {
		dbg->message("gebaeude_t::rdwr()", "%s replaced by %s, tile %i", name, new_name, (int)idx);
		return t;
	}
	dbg->message("gebaeude_t::rdwr()", "neither %s nor %s, tile %i not found, try other replacement", new_name, name, (int)idx);

	static const char *const stops[] = { "TrainStop", "BusStop", "ShipStop", "PostOffice", "StationBlg" };
	for(const char *stop : stops) {
		if(strstr(name, stop)) {
			const building_desc_t *desc = hausbauer_t::get_desc(stop);
			if(const building_tile_desc_t *t = desc ? desc->get_tile((int)idx) : nullptr) {
				return t;
			}
			// The first matching word decides. If its building lacks this tile number, the search
			// goes on with the city building names below.
			break;
		}
	}

	// Old city buildings: "<level+1>?WOHN...", "<level+1>?FAB..." or any
	// other text for shops, or "c.._.._<level+1>" with the first letter
	// naming the kind.
	enum { NONE, RESIDENTIAL, COMMERCIAL, INDUSTRIAL } kind_of = NONE;
	int n = leading_number(name);
	const size_t len = strlen(name);
	if(n > 0) {
		// The kind is expected from the fourth character on: "05_WOHN_1" has number 5 and "WOHN"
		// there, so it is a residential building of level 4.
		const char *rest = len > 3 ? name + 3 : "";
		kind_of = strncmp(rest, "WOHN", 4) == 0 ? RESIDENTIAL : strncmp(rest, "FAB", 3) == 0 ? INDUSTRIAL : COMMERCIAL;
	}
	else if(len > 3 && name[3] == '_') {
		// name[3] is an underscore, so strrchr() always finds one. "res_00_00_23" gives number 23,
		// and its first letter makes it residential.
		const char *last = strrchr(name, '_');
		n = leading_number(last + 1);
		if(n > 0) {
			switch(name[0]) {
				case 'c': case 'C': kind_of = COMMERCIAL; break;
				case 'i': case 'I': kind_of = INDUSTRIAL; break;
				case 'r': case 'R': kind_of = RESIDENTIAL; break;
				default: break;
			}
		}
	}
	if(kind_of != NONE) {
		karte_t *world = karte_t::world;
		const int level = n - 1;
		const uint16 time = world ? world->get_timeline_year_month() : 0;
		const climate cl = world ? world->get_climate(pos.get_2d()) : temperate_climate;
		const building_desc_t *desc = nullptr;
		const char *format = nullptr;
		switch(kind_of) {
			case RESIDENTIAL:
				// The first search respects the present date and the local climate. The second
				// drops both, since a building out of its time or climate is better than a hole in
				// the city.
				desc = hausbauer_t::get_residential(level, time, cl);
				if(desc == nullptr) {
					desc = hausbauer_t::get_residential(level, 0, MAX_CLIMATES);
				}
				format = "replace unknown building %s with residence level %i by %s";
				break;
			case COMMERCIAL:
				desc = hausbauer_t::get_commercial(level, time, cl);
				if(desc == nullptr) {
					desc = hausbauer_t::get_commercial(level, 0, MAX_CLIMATES);
				}
				format = "replace unknown building %s with commercial level %i by %s";
				break;
			default:
				desc = hausbauer_t::get_industrial(level, time, cl);
				if(desc == nullptr) {
					desc = hausbauer_t::get_industrial(level, 0, MAX_CLIMATES);
				}
				if(desc == nullptr) {
					// Industry has one more fallback: a residential building of the same level.
					desc = hausbauer_t::get_residential(level, 0, MAX_CLIMATES);
				}
				format = "replace unknown building %s with industry level %i by %s";
				break;
		}
		if(desc) {
			dbg->message("gebaeude_t::rwdr", format, name, level, desc->get_name());
			// The saved tile number belonged to the lost building, so the replacement starts with
			// its first tile.
			return desc->get_tile(0);
		}
		return nullptr;
	}

	dbg->warning("gebaeude_t::rwdr", "description %s for building at %d,%d not found (will be removed)!", name, pos.x, pos.y);
	// Only a name that fits none of the patterns gets here and is noted as missing.
	karte_t::add_missing_paks(name, karte_t::MISSING_BUILDING);
	return nullptr;
}


void gebaeude_t::rdwr(loadsave_t *file)
{
	KEL_ASSERT(!(is_factory() && link.fab), "a factory's buildings are saved by the factory");
	file->start_tag("gebaeude_t");
	obj_t::rdwr(file);

	char name[128];
	if(file->is_saving()) {
		// A building without a tile is saved with an empty name and the number -1; on loading, the
		// negative number alone leaves it without a tile.
		const char *saved = tile && tile->get_desc() && tile->get_desc()->get_name() ? tile->get_desc()->get_name() : "";
		file->rdwr_str(saved);
	}
	else {
		name[0] = 0;
		file->rdwr_str(name, sizeof(name));
	}
	sint16 idx = tile ? (sint16)tile->get_index() : -1;
	file->rdwr_short(idx);

	if(file->is_loading()) {
		tile = nullptr;
		if(idx < 0) {
			// No building has a tile of a negative number.
			dbg->warning("gebaeude_t::rdwr()", "%s has no tile %i (will be removed)", name, (int)idx);
		}
		else {
			tile = find_replacement(name, idx);
		}
		if(tile) {
			const building_desc_t *desc = tile->get_desc();
			if(desc->get_type() == building_desc_t::monument) {
				// A monument on the map must not be offered for building a second time.
				hausbauer_t::unbuilt_monuments.remove(desc);
			}
			// Loading does not go through set_tile(), which would restart the construction time,
			// so this flag is set here.
			set_bit(HIDE_GROUND, hides_ground(tile));
		}
	}

	file->rdwr_long(construction_time);
	if(file->get_version() <= 99005) {
		// Older files carry this byte. It is read to keep the following fields in place, but its
		// value is not used.
		uint8 was_in_list = is_in_sync_list() ? 1 : 0;
		file->rdwr_byte(was_in_list);
	}

	if(file->get_version() >= 99014) {
		sint32 city_index = -1;
		karte_t *world = karte_t::world;
		if(file->is_saving()) {
			if(stadt_t *city = get_stadt()) {
				// index_of() is asked only for a city known to be in the list; -1 stands for no
				// city.
				if(world && world->get_cities().is_contained(city)) {
					city_index = (sint32)world->get_cities().index_of(city);
				}
				else {
					// The city went away without its buildings; the tile is
					// saved without one rather than losing the whole save.
					dbg->error("gebaeude_t::rdwr()", "building at %s belongs to no existing city, saved without",
						pos.get_str());
				}
			}
		}
		file->rdwr_long(city_index);
		// A building of a kind that does not belong to towns ignores the saved city. One without a
		// tile keeps it, since its kind is unknown.
		if(file->is_loading() && city_index != -1 && (tile == nullptr || tile->get_desc()->is_connected_with_town())) {
			if(world == nullptr) {
				dbg->fatal("gebaeude_t::rdwr()", "index out of bounds: %i not in 0..%d", (int)city_index, -1);
			}
			// The list checks the index: one beyond it is fatal.
			link.city = world->get_cities()[(uint32)city_index];
			set_bit(BOUND_TO_FACTORY, false);
		}
	}

	if(file->is_loading()) {
		anim_frame = 0;
		anim_time = 0;
		// The constructor that called rdwr() adds the building to the list afterwards if it is
		// animated.
		set_bit(IN_SYNC_LIST, false);
		if(tile && tile->get_desc()->is_attraction() && karte_t::world) {
			// Attractions are registered as soon as they are loaded, and the destructor removes
			// them again.
			karte_t::world->add_attraction(this);
		}
	}
	file->end_tag("gebaeude_t");
}
