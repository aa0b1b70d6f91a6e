// A ground: its tile text, its stop, its objects, rotation, the neighbour
// search and the ground record shared by all kinds.

#include "grund.h"
#include "boden.h"
#include "grund_neighbour.h"
#include "wasser.h"

#include <string.h>

#include "wege/weg.h"
#include "../kelmem.h"
#include "../kelhalt.h"
#include "../kelmap_rebuild.h"
#include "../kelplan.h"
#include "../kelseason.h"
#include "../kelworld.h"
#include "../dataobj/environment.h"
#include "../dataobj/loadsave.h"
#include "../dataobj/translator.h"
#include "../descriptor/ground_desc.h"
#include "../ifc/window_services.h"
#include "../obj/baum.h"
#include "../obj/label.h"
#include "../utils/cbuffer.h"
#include "../utils/freelist.h"
#include "../utils/kelassert.h"
#include "../utils/log.h"

uint8 grund_t::underground_mode = grund_t::ugm_none;
sint8 grund_t::underground_level = 127;
bool grund_t::show_grid = false;
const uint8 grund_t::offsets[4] = { 0, 1, 2, 2 };
grund_t::text_table_t grund_t::ground_texts;


namespace {

// The corners of every slope value (a map's load asks them of every ground).
struct corner_table_t
{
	sint8 c[256][4];
	constexpr corner_table_t() : c()
	{
		for(int s = 0; s < 256; s++) {
			c[s][0] = (sint8)(s % 3);
			c[s][1] = (sint8)((s / 3) % 3);
			c[s][2] = (sint8)((s / 9) % 3);
			c[s][3] = (sint8)(s / 27);
		}
	}
};
constexpr corner_table_t corner_table;

// Every slope value with its raised corners taken one step up only, as a
// pakset without double heights has them: the slope value after [256] and
// its corners [256][4].
struct single_height_table_t
{
	uint8 slope[256];
	sint8 c[256][4];
	constexpr single_height_table_t() : slope(), c()
	{
		for(int s = 0; s < 256; s++) {
			int v = 0, weight = 1;
			for(int i = 0; i < 4; i++) {
				c[s][i] = corner_table.c[s][i] > 0 ? 1 : 0;
				v += c[s][i] * weight;
				weight *= 3;
			}
			slope[s] = (uint8)v;
		}
	}
};
constexpr single_height_table_t single_height_table;

// The corners of a slope: south-west, south-east, north-east, north-west.
void slope_corners(uint8 s, sint8 c[4])
{
	memcpy(c, corner_table.c[s], 4);
}


koord3d decode_text_key(sint64 key)
{
	return koord3d((sint16)(key & 0x7FFF), (sint16)((key >> 16) & 0x7FFF), (sint8)(key >> 32));
}


// Files each text of the table again under the key f gives its position.
template<class F> void refile_texts(grund_t::text_table_t &table, F f)
{
	grund_t::text_table_t moved;
	while(!table.empty()) {
		grund_t::text_table_t::node_t node = table.remove_first();
		const koord3d pos = f(decode_text_key(node.key));
		char *old = moved.set(grund_t::get_ground_text_key(pos), node.value);
		guarded_free(old);
	}
	while(!moved.empty()) {
		grund_t::text_table_t::node_t node = moved.remove_first();
		table.put(node.key, node.value);
	}
}

} // namespace


grund_t::grund_t(koord3d pos_) :
	image(NO_IMAGE),
	pos(pos_),
	slope(slope_t::flat),
	back_image(0),
	flags(dirty)
{
	// A new ground may take the place, even the address, of one the season
	// pass summed up.
	if(!map_rebuild_t::season_table_empty) {
		season_square_changed(pos_.get_2d());
	}
}


grund_t::~grund_t()
{
	if(!map_rebuild_t::tearing_down) {
		window_services().close_windows_of(this);
	}
	// Most grounds have no text: no call for them (a map goes ground by ground).
	if(flags & has_text) {
		set_text(nullptr);
	}
	if(flags & is_halt_flag) {
		if(this_halt.is_bound()) {
			this_halt->rem_grund(this);
		}
	}
	// The object list deletes the objects as it goes.
}


void grund_t::clear_ground_texts()
{
	while(!ground_texts.empty()) {
		guarded_free(ground_texts.remove_first().value);
	}
}


void grund_t::set_text(const char *text)
{
	if(!text && !(flags & has_text)) {
		return;
	}
	const sint64 key = get_ground_text_key(pos);
	if(text) {
		const size_t n = strlen(text) + 1;
		char *copy = static_cast<char *>(xmalloc(n));
		memcpy(copy, text, n);
		char *old = ground_texts.set(key, copy);
		guarded_free(old);
		set_flag(has_text);
	}
	else {
		if(char **old = ground_texts.access(key)) {
			guarded_free(*old);
			ground_texts.remove(key);
		}
		clear_flag(has_text);
	}
	set_flag(dirty);
	if(karte_t::world) {
		karte_t::world->set_dirty();
	}
}


const char *grund_t::get_text() const
{
	if(!(flags & has_text)) {
		return nullptr;
	}
	const char *t = ground_texts.get(get_ground_text_key(pos));
	return t ? t : "undef";
}


void grund_t::finish_rotate90()
{
	const sint16 y_size = karte_t::world ? (sint16)(karte_t::world->get_size().y - 1) : 0;
	refile_texts(ground_texts, [y_size](koord3d k) {
		k.rotate90(y_size);
		return k;
	});
}


void grund_t::enlarge_map(sint16, sint16)
{
	refile_texts(ground_texts, [](koord3d k) { return k; });
}


void grund_t::set_halt(halthandle_t halt)
{
	bool link = halt.is_bound();
	if(link) {
		const koord k = pos.get_2d();
		const bool water_place = get_weg_ribi(water_wt) != ribi_t::none || is_water() ||
			(ist_karten_boden() && (karte_t::world ? karte_t::world->get_climate(k) : water_climate) == water_climate);
		if(water_place && !(halt->get_station_type() & haltestelle_t::dock)) {
			link = false;
		}
	}
	if(link) {
		this_halt = halt;
		set_flag(is_halt_flag);
	}
	else {
		this_halt = halthandle_t();
		clear_flag(is_halt_flag);
	}
	set_flag(dirty);
}


void grund_t::take_obj_from(grund_t *other)
{
	while(obj_t *obj = other->objlist.remove_last()) {
		if(!objlist.add(obj)) {
			dbg->error("grund_t::take_obj_from()", "too many objects at (%s); one is lost", pos.get_str());
			delete obj;
		}
	}
	if(other->flags & has_way1) {
		set_flag(has_way1);
		other->clear_flag(has_way1);
	}
	if(other->flags & has_way2) {
		set_flag(has_way2);
		other->clear_flag(has_way2);
	}
}


void grund_t::sort_trees_always()
{
	uint8 trees = 0;
	uint8 last = 0;
	for(uint8 i = 0; i < objlist.get_top(); i++) {
		if(objlist.bei(i)->get_typ() == obj_t::baum) {
			trees++;
			last = i;
		}
	}
	if(trees > 1) {
		objlist.sort_trees((uint8)(last - trees + 1), trees);
	}
}


void grund_t::sort_trees()
{
	if(get_typ() == boden) {
		sort_trees_always();
	}
}


void grund_t::info(cbuffer_t &buf) const
{
	if(!is_water() && hat_wege()) {
		const obj_t *way = obj_bei(0);
		if(way) {
			if(!ist_tunnel() && !ist_bruecke()) {
				buf.append(translator::translate(way->get_name()));
				buf.append("\n");
			}
			way->info(buf);
			buf.append("\n");
		}
		if(has_two_ways()) {
			if(const obj_t *second = obj_bei(1)) {
				buf.append(translator::translate(second->get_name()));
				buf.append("\n");
				second->info(buf);
				buf.append("\n");
				if(second->get_waytype() != tram_wt) {
					if(const obj_t *crossing = objlist.suche(obj_t::crossing, 2)) {
						buf.append(translator::translate(crossing->get_name()));
						buf.append("\n");
						crossing->info(buf);
						buf.append("\n");
					}
				}
			}
		}
	}
	const climate cl = karte_t::world ? karte_t::world->get_climate(pos.get_2d()) : water_climate;
	const char *cname = ground_desc_t::get_climate_name_from_bit(cl);
	buf.printf("%s\n%s", get_name(), cname ? translator::translate(cname) : "");
}


void grund_t::rotate90()
{
	const sint16 y_size = karte_t::world ? (sint16)(karte_t::world->get_size().y - 1) : 0;
	pos.rotate90(y_size);
	slope = slope_t::rotate90(slope);
	if(objlist.get_top() == objlist_t::MAX_CAPACITY) {
		dbg->warning("grund_t::rotate90()", "Too many stuff on (%s)", pos.get_str());
	}
	for(uint8 i = 0; i < objlist.get_top(); i++) {
		objlist.bei(i)->rotate90();
	}
	sort_trees_always();
}


image_id grund_t::get_back_image(bool leftback) const
{
	if(back_image == 0) {
		return NO_IMAGE;
	}
	const sint32 a = back_image < 0 ? -(sint32)back_image : back_image;
	const ground_desc_t *list = back_image < 0 ? ground_desc_t::fundament : ground_desc_t::slopes;
	if(!list) {
		return NO_IMAGE;
	}
	return list->get_image_id((uint16)(leftback ? a / 11 + 11 : a % 11), 0);
}


namespace {

// The height of a ground's edge towards a direction: the north-east corner
// of its way slope for north and east, the south-west one for south and
// west; a bridge ramp whose deck and ground slope differ lies higher.
sint16 edge_height(const grund_t *gr, ribi_t::ribi towards)
{
	sint16 h = gr->get_hoehe();
	const uint8 s = gr->get_weg_hang();
	if(s != slope_t::flat) {
		h += (towards == ribi_t::north || towards == ribi_t::east) ? (s / 9) % 3 : s % 3;
	}
	if(gr->ist_bruecke() && s != gr->get_grund_hang() && gr->get_grund_hang() != slope_t::flat) {
		h += (gr->get_grund_hang() & 7) ? 1 : 2;
	}
	return h;
}

} // namespace


bool grund_t::get_neighbour(grund_t *&to, waytype_t wt, ribi_t::ribi dir) const
{
	KEL_ASSERT(ribi_t::is_single(dir), "ribi_t::is_single(ribi)");
	if(wt != invalid_wt && !(get_weg_ribi_unmasked(wt) & dir)) {
		return false;
	}
	ribi_t::ribi there;
	return find_neighbour(to, wt, dir, there);
}


bool grund_t::find_neighbour(grund_t *&to, waytype_t wt, ribi_t::ribi dir, ribi_t::ribi &to_dirs) const
{
	KEL_ASSERT(ribi_t::is_single(dir), "ribi_t::is_single(ribi)");
	const karte_t *welt = karte_t::world;
	if(!welt) {
		return false;
	}
	const planquadrat_t *square = welt->access(pos.get_2d() + koord::from_ribi[dir]);
	return square && find_neighbour_on(square, to, wt, dir, to_dirs);
}


// Out of line: the common flat case in find_neighbour_on keeps few
// registers.
[[gnu::noinline]] bool grund_t::find_by_edges(const planquadrat_t *square, grund_t *&to, waytype_t wt, ribi_t::ribi dir,
	ribi_t::ribi &to_dirs) const
{
	const ribi_t::ribi back = ribi_t::backwards[dir];
	const sint16 h = edge_height(this, dir);
	for(uint8 i = 0; i < square->get_boden_count(); i++) {
		grund_t *gr = square->get_boden_bei(i);
		if(edge_height(gr, back) != h) {
			continue;
		}
		const ribi_t::ribi there = wt == invalid_wt ? (ribi_t::ribi)ribi_t::none : gr->get_weg_ribi_unmasked(wt);
		if(wt == invalid_wt || (there & back)) {
			to = gr;
			to_dirs = there;
			return true;
		}
	}
	return false;
}


void grund_t::calc_image()
{
	objlist.calc_image();
	calc_image_internal(false);
}


// Inline in both paths of the ground record's reading.
[[gnu::always_inline]] inline void grund_t::settle_read_slope(karte_t *welt, koord size, koord k, sint8 z, sint8 w,
	bool water, sint8 *grid_at, sint8 *water_at)
{
	if(slope > slope_t::max_number) {
		dbg->fatal("grund_t::rdwr()", "Error while loading game: invalid slope %i at (%i,%i)", slope, k.x, k.y);
	}
	// The corners once: a pakset without double heights takes every
	// raised corner one step up, and the slope of those corners has them.
	sint8 corner[4];
	if(!ground_desc_t::double_grounds) {
		memcpy(corner, single_height_table.c[slope], 4);
		slope = single_height_table.slope[slope];
	}
	else {
		slope_corners(slope, corner);
	}

	// The height grid is kept by the grounds in the files.
	const bool flooded = water && z > w;
	auto grid = [&](sint8 add) { return flooded ? w : (sint8)(z + add); };
	if(grid_at) {
		// The square's own cells, as the setters below write them.
		const sint32 row = (sint32)size.x + 1;
		if(k.x == size.x - 1 && k.y == size.y - 1) {
			grid_at[row + 1] = grid(corner[1]);
		}
		if(k.x == size.x - 1) {
			grid_at[1] = grid(corner[2]);
		}
		if(k.y == size.y - 1) {
			grid_at[row] = grid(corner[0]);
		}
		grid_at[0] = grid(corner[3]);
		*water_at = w;
		if(season_reports_wanted) {
			season_square_changed(k);
		}
		return;
	}
	if(k.x == size.x - 1 && k.y == size.y - 1) {
		welt->set_grid_hgt(k + koord(1, 1), grid(corner[1]));
	}
	if(k.x == size.x - 1) {
		welt->set_grid_hgt(k + koord(1, 0), grid(corner[2]));
	}
	if(k.y == size.y - 1) {
		welt->set_grid_hgt(k + koord(0, 1), grid(corner[0]));
	}
	welt->set_grid_hgt(k, grid(corner[3]));
	welt->set_water_hgt(k, w);
}


bool grund_t::save_plain(loadsave_t *file, const planquadrat_t &square, bool ends_square)
{
	const typ kind = get_typ();
	if((kind != boden && kind != wasser) || (flags & (has_text | has_way1 | has_way2)) || file->get_version() < 112007) {
		return false;
	}
	karte_t *welt = karte_t::world;
	uint8 *p = nullptr;
	const size_t room = file->wr_window(p);
	if(!welt || room < 8) {
		return false;
	}
	const koord k = pos.get_2d();
	// The values as rdwr generates them for land and water.
	sint8 z = welt->lookup_hgt_nocheck(k);
	const sint8 w = welt->get_water_hgt_nocheck(k);
	if(pos.z > w || z > w) {
		z = pos.z;
	}
	// The type number, then heights and climate, no text, the slope and
	// the end of the ways.
	p[0] = (uint8)kind;
	p[1] = (uint8)z;
	p[2] = (uint8)w;
	p[3] = (uint8)(square.get_climate_data() & ~8);
	p[4] = 0;
	p[5] = 0;
	p[6] = slope;
	p[7] = 0xFF;
	// Land ends its record with the end of the trees of the short form
	// (see boden_t::rdwr), of which a current file holds none; the
	// square's end mark may follow. Both are end marks of one byte.
	const size_t marks = (kind == boden ? 1 : 0) + (ends_square ? 1 : 0);
	// Most lists hold nothing but trees: their count and records follow
	// in the same piece when they fit with room for both marks (a mark
	// not needed is overwritten by what follows).
	if(room >= 8 + 1 + 2) {
		const uint8 top = objlist.get_top();
		size_t used = 9;
		if(top > 0) {
			const size_t n = baum_t::put_trees(p + 9, room - 9 - 2, objlist.objects(), top, pos);
			used = n ? used + n : 0;
		}
		if(used) {
			p[8] = top;
			p[used] = 0xFF;
			p[used + 1] = 0xFF;
			file->wr_skip(used + marks);
			return true;
		}
	}
	file->wr_skip(8);
	objlist.rdwr(file, pos);
	if(kind == boden) {
		file->wr_obj_id(-1);
	}
	if(ends_square) {
		file->wr_obj_id(-1);
	}
	return true;
}


[[gnu::always_inline]] inline grund_t *grund_t::read_plain_surface_inline(loadsave_t *file, planquadrat_t *square, koord k,
	koord size, sint8 *grid_at, sint8 *water_at)
{
	// The world, the file and the square's state are the caller's tests
	// (the world's loop over the squares makes them once for the map).
	karte_t *welt = karte_t::world;
	KEL_ASSERT(welt && file->get_version() >= 112007 && file->is_loading() && square->get_boden_count() == 0,
		"a plain surface is read into an empty square of a current file being loaded");
	// The type number, then the plain record of rdwr: heights, climate, no
	// text, the slope and no way.
	const uint8 *p = nullptr;
	if(file->rd_window(p) < 8 || (p[0] != boden && p[0] != wasser) || p[4] != 0 || p[5] != 0 || p[7] != 0xFF) {
		return nullptr;
	}
	const bool water = p[0] == wasser;
	// The ground is made before the record's values are taken, so that
	// they need not be kept across the node's taking from the pool.
	grund_t *gr = water ? static_cast<grund_t *>(new wasser_t(koord3d(k, 0))) : new boden_t(koord3d(k, 0));
	const sint8 z = (sint8)p[1];
	const sint8 w = (sint8)p[2];
	const uint8 c = p[3];
	const uint8 plain_slope = p[6];
	file->rd_skip(8);
	// What rdwr does with such a record for the square's first ground.
	const sint8 height = water || z < w ? w : z;
	gr->pos.z = height;
	square->set_climate_data((uint8)((c & ~8) | (square->get_climate_data() & 8)));
	gr->slope = plain_slope;
	gr->settle_read_slope(welt, size, k, z, w, water, grid_at, water_at);
	gr->set_flag(dirty);
	const uint8 *q = nullptr;
	if(file->rd_window(q) >= 1 && q[0] == 0) {
		file->rd_skip(1);
	}
	else {
		gr->objlist.rdwr(file, k, height);
	}
	if(gr->has_two_ways()) {
		gr->add_loaded_crossing();
	}
	if(!water) {
		// Land's end of the short-form trees, as boden_t::rdwr reads it.
		const uint8 *e = nullptr;
		if(file->rd_window(e) >= 1 && e[0] == 0xFF) {
			file->rd_skip(1);
		}
		else {
			static_cast<boden_t *>(gr)->rd_short_trees(file);
		}
	}
	return gr;
}


grund_t *grund_t::read_plain_surface(loadsave_t *file, planquadrat_t *square, koord k, sint8 *grid_at, sint8 *water_at)
{
	return read_plain_surface_inline(file, square, k, karte_t::world->get_size(), grid_at, water_at);
}


// The square's reading of a single plain ground lies here, beside the
// ground's, so that the ground's reading is inline in it.
[[gnu::always_inline]] inline bool planquadrat_t::rd_single_plain(loadsave_t *file, koord pos, koord size,
	sint8 *grid_at, sint8 *water_at)
{
	if(ground_size != 0) {
		return false;
	}
	grund_t *gr = grund_t::read_plain_surface_inline(file, this, pos, size, grid_at, water_at);
	if(!gr) {
		return false;
	}
	data.one = gr;
	ground_size = 1;
	gr->set_flag(grund_t::is_kartenboden);
	// The end mark, as rd_grounds reads it; anything else is a further
	// ground or a mark across the buffer's end.
	const uint8 *p = nullptr;
	if(file->rd_window(p) >= 1 && p[0] == 0xFF) {
		file->rd_skip(1);
	}
	else {
		rd_grounds(file, pos, true);
	}
	return true;
}


void planquadrat_t::rd_row(loadsave_t *file, planquadrat_t *square, sint16 y, sint16 count, sint8 *grid_at,
	sint8 *water_at)
{
	// The map's size stays as it is while its squares are read.
	const koord size = karte_t::world->get_size();
	// A row makes a ground for each square, an array for most lists and a
	// node for each tree, each a take of the pool's lock (a full fence)
	// unless the row holds the pool. The reading waits for no thread that
	// makes objects (a compressed stream's thread inflates into buffers of
	// its own), and the loading screen runs between the rows.
	freelist_t::hold_t pool;
	for(sint16 x = 0; x < count; x++, square++, grid_at++, water_at++) {
		if(!square->rd_single_plain(file, koord(x, y), size, grid_at, water_at)) {
			square->rdwr(file, koord(x, y));
		}
	}
}


void grund_t::rdwr(loadsave_t *file)
{
	karte_t *welt = karte_t::world;
	KEL_ASSERT(welt, "grounds are saved and loaded with a world");
	const koord k = pos.get_2d();
	const uint8 F = env_t::pak_height_conversion_factor;
	planquadrat_t *square = welt->access(k);

	const bool water = is_water();
	const uint32 v = file->get_version();

	// Nearly every ground of a current file is plain: heights and climate,
	// no text, its slope and no way. Where the stream's buffer holds those
	// seven bytes whole they are taken at once (the values one by one below
	// read the same); anything else reads value by value.
	sint8 z = 0, w = 0;
	uint8 c = 0;
	bool plain = false;
	uint8 plain_slope = 0;
	if(v >= 112007 && file->is_loading()) {
		const uint8 *p = nullptr;
		if(file->rd_window(p) >= 7 && p[3] == 0 && p[4] == 0 && p[6] == 0xFF) {
			z = (sint8)p[0];
			w = (sint8)p[1];
			c = p[2];
			plain_slope = p[5];
			file->rd_skip(7);
			plain = true;
		}
	}
	if(plain) {
		// What the values one by one below do with such a record.
		if(!water && square && !square->get_kartenboden() && z < w) {
			pos.z = w;
		}
		else {
			pos.z = water ? w : z;
		}
		if(square) {
			square->set_climate_data((uint8)((c & ~8) | (square->get_climate_data() & 8)));
		}
		slope = plain_slope;
		settle_read_slope(welt, welt->get_size(), pos.get_2d(), z, w, water);
		set_flag(dirty);
		// An empty object list, as many grounds have, is its count alone.
		const uint8 *q = nullptr;
		if(file->rd_window(q) >= 1 && q[0] == 0) {
			file->rd_skip(1);
		}
		else {
			objlist.rdwr(file, pos);
		}
		add_loaded_crossing();
		return;
	}
	// The kind asked once: a map reads or writes one record per ground.
	const typ kind = get_typ();
	{
		// A square of the map lies within its height grid as well.
		z = square ? welt->lookup_hgt_nocheck(k) : welt->lookup_hgt(k);
		w = square ? welt->get_water_hgt_nocheck(k) : welt->get_water_hgt(k);
		if((kind != boden && kind != wasser) || pos.z > w || z > w) {
			z = pos.z;
		}
		c = square ? (uint8)(square->get_climate_data() & ~8) : 0;
	}

	file->start_tag("grund_t");

	if(v < 101000) {
		pos.rdwr(file);
		w = welt->get_groundwater();
	}
	else if(v < 112007) {
		file->rdwr_byte(z);
		if(file->is_loading()) {
			pos.z = water ? welt->get_groundwater() : z;
		}
		w = welt->get_groundwater();
	}
	else {
		if(!plain) {
			// Height, water height and climate lie side by side: one bounds
			// check for the three.
			loadsave_t::record_t record(*file, 3);
			record.rdwr_byte(z);
			record.rdwr_byte(w);
			record.rdwr_byte(c);
		}
		if(file->is_loading()) {
			if(!water && square && !square->get_kartenboden() && z < w) {
				pos.z = w;
			}
			else {
				pos.z = water ? w : z;
			}
		}
		if(file->is_loading() && square) {
			square->set_climate_data((uint8)((c & ~8) | (square->get_climate_data() & 8)));
		}
	}
	if(file->is_loading() && v < 112007) {
		if(!water) {
			pos.z = (sint8)(pos.z * F);
		}
		z = (sint8)(z * F);
	}

	// The text.
	if(file->is_saving()) {
		const char *text = get_text();
		file->rdwr_str(text);
	}
	else if(!plain) {
		const char *text = nullptr;
		file->rdwr_str(text);
		if(text) {
			set_text(text);
			guarded_free(const_cast<char *>(text));
		}
	}

	if(v < 99007) {
		// Old files mark labels by a flag; the label shows this ground's
		// text, which was read above. It belongs to the first company.
		bool label = false;
		file->rdwr_bool(label);
		if(label && file->is_loading()) {
			label_t *marker = new label_t(pos, nullptr, nullptr);
			marker->set_owner_nr(0);
			// The object list is read later: it is still empty here.
			obj_add(marker);
		}
	}

	sint8 way_owner = -1;
	if(v < 99005) {
		file->rdwr_byte(way_owner);
	}

	if(v >= 88009) {
		uint8 s = slope;
		if(file->is_saving() && v < 112007) {
			sint8 corner[4];
			slope_corners(slope, corner);
			s = (uint8)((corner[0] > 0 ? 1 : 0) | (corner[1] > 0 ? 2 : 0) | (corner[2] > 0 ? 4 : 0) | (corner[3] > 0 ? 8 : 0));
		}
		file->rdwr_byte(s);
		slope = s;
	}
	else if(file->is_loading()) {
		slope = slope_t::flat;
	}

	if(file->is_loading()) {
		if(v < 112007) {
			const uint8 b = slope;
			slope = (uint8)(((b >> 3) * 27 + (b & 1) + ((b & 2) ? 3 : 0) + ((b & 4) ? 9 : 0)) * F);
		}
		settle_read_slope(welt, welt->get_size(), pos.get_2d(), z, w, water);
	}

	// The ways, each after its waytype; -1 ends the list.
	if(file->is_saving()) {
		for(uint8 i = 0; i < offsets[flags / has_way1]; i++) {
			obj_t *way = obj_bei(i);
			file->wr_obj_id((sint16)way->get_waytype());
			way->rdwr(file);
		}
		file->wr_obj_id(-1);
	}
	else {
		for(int n = 0; !plain; n++) {
			const sint16 id = file->rd_obj_id();
			if(id == -1) {
				break;
			}
			// A ground holds at most two ways, and every way record has a
			// length only its class knows: anything else means the file is
			// corrupt, and reading on would take way data for objects.
			if(n >= 2) {
				dbg->fatal("grund_t::rdwr()", "Error while loading game: more than two ways at (%i,%i)", k.x, k.y);
			}
			weg_t *weg = load_way(file, id);
			if(!weg) {
				continue;
			}
			if(kind == fundament) {
				dbg->error("grund_t::rdwr()", "removing way from foundation at %i,%i", k.x, k.y);
				discard_way(weg);
				continue;
			}
			weg->set_pos(pos);
			if(way_owner != -1) {
				// The companies are read after the map: keep the number.
				weg->set_owner_nr((uint8)way_owner);
			}
			obj_add(weg);
			if(flags & has_way1) {
				set_flag(has_way2);
			}
			set_flag(has_way1);
		}
		set_flag(dirty);
	}

	objlist.rdwr(file, pos);

	if(file->is_loading()) {
		add_loaded_crossing();
	}

	file->end_tag("grund_t");
}
