// Reading the whole game from a savegame: the file around it, the records in
// the order they were written, and the passes that rebuild what a savegame
// does not hold.

#include "kelworld.h"

#include <stdio.h>
#include <string.h>
#include <sys/mman.h>

#include <string>
#include <unordered_map>

#include "kelcity.h"
#include "keldepot.h"
#include "kelfab.h"
#include "kelhalt.h"
#include "kelintr.h"
#include "kelloadingscreen.h"
#include "kelmap_rebuild.h"
#include "kelmesg.h"
#include "kelsys.h"
#include "kelmem.h"
#include "kelmenu.h"
#include "kelseason.h"
#include "keltool.h"
#include "bauer/fabrikbauer.h"
#include "obj/zeiger.h"
#include "boden/grund.h"
#include "boden/wasser.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "dataobj/powernet.h"
#include "dataobj/scenario.h"
#include "dataobj/translator.h"
#include "descriptor/ground_desc.h"
#include "display/viewport.h"
#include "ifc/window_services.h"
#include "network/network.h"
#include "network/network_cmd_ingame.h"
#include "network/network_test_hooks.h"
#include "obj/baum.h"
#include "obj/gebaeude.h"
#include "obj/label.h"
#include "obj/leitung2.h"
#include "player/kelplay.h"
#include "utils/kelrandom.h"
#include "tpl/reorder_tpl.h"
#include "utils/kelthread.h"
#include "utils/log.h"


namespace {

// The oldest savegame this program reads.
const uint32 OLDEST_VERSION = 84006;

// The window identities of the help windows a load may open.
const uint32 MAGIC_MISSING_PAKS = 189;
const uint32 MAGIC_MOTD = 192;

pthread_mutex_t height_mutex = PTHREAD_MUTEX_INITIALIZER;

void show(const char *text)
{
	window_services().show_info_window(text, false);
}

// A server's message shown as it stands: no markup and no links. Only the
// entities the help text decodes are used ("&amp;" would show as "&amp;").
std::string plain_text(const char *text)
{
	std::string out;
	for(const char *p = text; *p; p++) {
		switch(*p) {
			case '<': out += "&lt;"; break;
			case '>': out += "&gt;"; break;
			case '&': out += "&#38;"; break;
			default: out += *p;
		}
	}
	return out;
}

}


namespace {
// The last load reached the window section, which reports its own damage.
bool window_section_read = false;
}


bool karte_t::load(const char *filename)
{
	world_ready = false;
	clear_missing_paks();
	load_error.clear();
	dbg->message("karte_t::load", "loading game from '%s'", filename);

	// Reloading the same game (a client after a sync) keeps the view.
	koord keep_view = koord::invalid;
	const char *old_name = settings.get_filename();
	if(old_name && *old_name && strncmp(filename, old_name, strlen(old_name)) == 0 && viewport) {
		keep_view = viewport->get_world_position();
	}

	const std::string given_name = filename;
	char network_name[64];
	bool restore_player_pwd = false;
	if(strncmp(filename, "net:", 4) == 0) {
		if(env_t::networkmode) {
			network_core_shutdown();
		}
		dr_chdir(env_t::user_dir);
		if(const char *err = network_connect(filename + 4, this)) {
			load_error = err;
			show(err);
			step_mode = STEP_MODE_NORMAL;
			return false;
		}
		env_t::networkmode = true;
		snprintf(network_name, sizeof(network_name), "client%i-network.sve", (int)network_get_client_id());
		filename = network_name;
	}
	else if(env_t::networkmode) {
		if(env_t::server) {
			snprintf(network_name, sizeof(network_name), "server%d-network.sve", (int)env_t::server);
			restore_player_pwd = strcmp(filename, network_name) == 0;
			if(!restore_player_pwd) {
				dbg->warning("karte_t::load", "disconnecting all clients");
			}
		}
		else {
			snprintf(network_name, sizeof(network_name), "client%i-network.sve", (int)network_get_client_id());
			if(strcmp(filename, network_name) != 0) {
				dbg->warning("karte_t::load", "finished network mode");
				network_disconnect();
				// play goes on with the file loaded here
				finish_loop = false;
			}
		}
	}

	loadsave_t file;
	const uint32 own_version = (uint32)loadsave_t::int_version(env_t::savegame_version_str, nullptr, nullptr);
	if(!file.rd_open(filename)) {
		const bool unknown = file.get_error() == 4 || file.get_error() == 5 || (file.get_version() > own_version);
		const char *text = unknown ? "WRONGSAVE" : "Kann Spielstand\nnicht laden.\n";
		dbg->warning("karte_t::load", "%s", translator::translate(text));
		load_error = text;
		show(text);
		settings.set_filename(given_name.c_str());
		return false;
	}
	if(file.get_version() < OLDEST_VERSION || file.get_version() > own_version) {
		dbg->warning("karte_t::load", "%s", translator::translate("WRONGSAVE"));
		load_error = "WRONGSAVE";
		show("WRONGSAVE");
		settings.set_filename(given_name.c_str());
		return false;
	}
	dbg->message("karte_t::load", "Savegame version is %d", (int)file.get_version());

	// From here on the previous world is gone: a damaged file ends in an
	// empty world and the error, never in the end of the program.
	const char *error = nullptr;
	std::string trapped;
	window_section_read = false;
	try {
		trap_fatal_errors_t trap;
		error = load(&file);
	}
	catch(const trapped_fatal_error_t &e) {
		trapped = e.what();
		error = trapped.c_str();
	}
	// a short read in the window section has been dealt with there
	const char *close_error = file.close();
	if(error == nullptr && close_error != nullptr && !window_section_read) {
		error = close_error;
	}
	settings.set_filename(given_name.c_str());
	if(error) {
		// The previous world is gone; an empty one of the file's size stays,
		// and the program goes on (the start banner shows the error).
		dbg->error("karte_t::load", "%s", error);
		load_error = error;
		// Nothing the season table learnt of the squares read holds; the
		// world goes as at the start of a load.
		season_squares_t::the_table().prepare(this, 0, 0, 0);
		destroy();
		show(error);
		return false;
	}
	if(env_t::networkmode) {
		// Commands meant for the world before this one are void.
		clear_command_queue();
	}
	if(env_t::server) {
		step_mode = STEP_MODE_FIXED_RATE;
		settings.set_allow_player_change(true);
		if(const translator::lang_info *lang = translator::get_lang()) {
			settings.set_name_language_iso(lang->iso.c_str() ? lang->iso.c_str() : "");
		}
		if(restore_player_pwd) {
			// The hashes stay on the server; the game file it sends holds none.
			char pwd_name[64];
			snprintf(pwd_name, sizeof(pwd_name), "server%d-pwdhash.sve", (int)env_t::server);
			loadsave_t pwd_file;
			if(pwd_file.rd_open(pwd_name)) {
				rdwr_player_password_hashes(&pwd_file);
				nwc_auth_player_t::init_player_lock_server(this);
				pwd_file.close();
			}
		}
		announce_server(0);
	}
	else if(env_t::networkmode) {
		step_mode = STEP_MODE_PAUSED | STEP_MODE_FIXED_RATE;
		switch_active_player(last_active_player_nr, true);
		if(viewport && is_within_limits(keep_view)) {
			viewport->change_world_position(koord3d(keep_view, min_height));
		}
	}
	else {
		step_mode = STEP_MODE_NORMAL;
	}
	if(!(env_t::networkmode && env_t::restore_UI)) {
		if(get_missing_paks_count() > 0) {
			window_services().show_help_text(missing_paks_text().c_str(), MAGIC_MISSING_PAKS);
		}
		window_services().show_info_window("Spielstand wurde\ngeladen!\n", true);
	}
	view_dirty = true;
	reset_timer();
	recalc_average_speed();
	world_ready = true;
	tool_t::update_toolbars();
	return true;
}


namespace {

// What a tree's calc_image and a land ground's tile read of the world, the
// same for every square of the pass.
struct plain_look_t
{
	sint16 snowline;
	uint8 season;
	sint32 month;
};

// What the walls' short way (grund_t::calc_back_image) asks of a
// finished square: the height of its surface ground where that is flat,
// else a value no height has.
constexpr sint16 not_level = 0x7FFF;

inline sint16 level_of(const planquadrat_t &square)
{
	const grund_t *gr = square.get_kartenboden();
	return gr && gr->get_grund_hang() == slope_t::flat ? gr->get_hoehe() : not_level;
}

// The limits along the diagonal of every square of the map, which the
// pass notes as it finishes each square and its walls' look reads for the
// squares before (grund_t::calc_back_image_noted), where the pass's
// set-up readied them. The buffer is kept for the next load.
struct diagonal_notes_t
{
	grund_t::diagonal_limits_t *limits = nullptr;
	size_t capacity = 0;
	bool on = false;

	~diagonal_notes_t() { guarded_free(limits); }

	// Room for the notes of a map of this size.
	void reserve(koord size)
	{
		const size_t n = (size_t)(uint16)size.x * (size_t)(uint16)size.y;
		if(n > capacity) {
			// Nothing noted is kept from one pass to the next.
			guarded_free(limits);
			limits = static_cast<grund_t::diagonal_limits_t *>(xmalloc_huge(n * sizeof(grund_t::diagonal_limits_t)));
			capacity = n;
		}
	}

	void ready(bool apply, koord size)
	{
		on = apply && (size_t)(uint16)size.x * (size_t)(uint16)size.y > 0;
		if(on) {
			reserve(size);
		}
	}
};
diagonal_notes_t diagonal_notes;

// Fresh memory the finishing pass writes from its first chunks on, faulted
// in by one of the pass's workers while the loading thread reads the
// squares: the diagonal notes, then the season table's buffers. The
// kernel clears a huge page at its first touch (a few hundred microseconds,
// several milliseconds where the host has not backed it yet), and in the
// pass the first chunk's touch holds every other chunk. The advice only
// faults pages in; what they hold stays as it is.
struct first_touch_t
{
	void *notes = nullptr;
	size_t notes_bytes = 0;

	static bool step(void *p)
	{
		first_touch_t &t = *static_cast<first_touch_t *>(p);
#ifdef MADV_POPULATE_WRITE
		// Only a block of its own (xmalloc_huge's from a megabyte on, in
		// whole huge pages): its end rounded up to a page lies inside it.
		constexpr size_t huge = 2u << 20;
		if(t.notes && t.notes_bytes >= huge / 2 && ((uintptr_t)t.notes & (huge - 1)) == 0) {
			madvise(t.notes, (t.notes_bytes + 4095) & ~(size_t)4095, MADV_POPULATE_WRITE);
		}
#endif
		t.notes = nullptr;
		return season_squares_t::fault_in_step(&season_squares_t::the_table());
	}
};
first_touch_t first_touch;

// The land tiles of every climate and slope, and the snow's, as
// ground_desc_t gives them for this load's textures: the pass takes one for
// nearly every square of land. Readied before the pass, read only in it.
struct land_tiles_t
{
	image_id climate_tile[8][slope_t::max_number + 1];
	image_id snow_tile[slope_t::max_number + 1];

	void ready()
	{
		for(uint8 slope = 0; slope <= slope_t::max_number; slope++) {
			for(int cl = 0; cl < 8; cl++) {
				climate_tile[cl][slope] = ground_desc_t::get_climate_tile((climate)cl, slope);
			}
			snow_tile[slope] = ground_desc_t::get_snow_tile(slope);
		}
	}
};
land_tiles_t land_tiles;

// A ground's walls where the pass noted the squares around it: none where
// they are all `level` with it (what calc_back_image's short way would
// find reading them again), else calc_back_image's own at hgt and slope;
// with the row's limits along the diagonal (`note_row`), from them, and
// the square's noted (flat at hgt all around: its height at each place);
// `square` is gr's.
inline void back_image_noted(grund_t *gr, bool level, sint8 hgt, slope_t::type slope, const planquadrat_t &square,
	grund_t::diagonal_limits_t *note_row, sint16 x, bool water)
{
	if(level) {
		gr->clear_flag(grund_t::draw_as_obj);
		gr->set_back_image_code(0);
		if(note_row) {
			grund_t::note_level_limits(note_row[x], hgt, env_t::pak_tile_height_step);
		}
	}
	else if(note_row) {
		gr->calc_back_image_noted(hgt, slope, &square, note_row + x, water);
	}
	else {
		gr->calc_back_image(hgt, slope);
	}
}

// The image and walls of land without ways, the only ground of its square
// at the square's place (in column x), in a world whose textures are this
// world's, as boden_t's calc_image_internal makes them: its climate's tile
// of the square's water height (water_hgt) and climate straight away, and
// the walls from what the pass noted around it (`level_around`,
// `note_row`: see finish_plain_land).
template<class around_t>
__attribute__((always_inline)) inline void plain_land_image(sint8 water_hgt, const planquadrat_t &square, grund_t *gr, sint16 x, const plain_look_t &look,
	const around_t &level_around, grund_t::diagonal_limits_t *note_row)
{
	// get_ground_tile: land at or below the water of its tile shows the sea.
	const sint16 h = gr->get_hoehe();
	const slope_t::type slope = gr->get_grund_hang();
	const sint16 w = water_hgt;
	image_id tile;
	if(h < w || (slope == slope_t::flat && h == w)) {
		tile = ground_desc_t::get_ground_tile(gr);
	}
	else if(slope > slope_t::max_number) {
		tile = h >= look.snowline ? ground_desc_t::get_snow_tile(slope) : ground_desc_t::get_climate_tile(square.get_climate(), slope);
	}
	else if(h >= look.snowline) {
		tile = land_tiles.snow_tile[slope];
	}
	else {
		tile = land_tiles.climate_tile[square.get_climate() & 7][slope];
	}
	gr->set_image(tile);
	back_image_noted(gr, slope == slope_t::flat && gr->ist_karten_boden() && level_around(h), gr->get_disp_height(),
		gr->get_disp_slope(), square, note_row, x, false);
}

// The finishing of a square whose only ground gr, at the square's place
// (in column x, the square's water height water_hgt), is land without
// ways, in a world whose textures and trees are this world's, as the
// general loop does it: the objects' finish_rd, then their images, then
// the ground's. Its trees take the season of the ground's height and the
// square's climate, which every one of them would find, and the ground
// takes its climate's tile of the square's water height and climate
// straight away. `level_around(h)` says whether the
// squares the walls' short way looks at hold flat surfaces at height h,
// from what the pass noted of them as it finished them (false where it
// did not note them); such a flat ground has no walls. False, with the
// objects from the first that is no such tree on left unfinished, for the
// general loop.
template<class around_t>
bool finish_plain_land(sint8 water_hgt, const planquadrat_t &square, grund_t *gr, sint16 x, const plain_look_t &look,
	const around_t &level_around, uint8 &done, grund_t::diagonal_limits_t *note_row)
{
	const koord3d at = gr->get_pos();
	const uint8 top = gr->obj_count();
	if(top > 0) {
		obj_t *const *objects = gr->obj_liste().objects();
		const uint8 s = tree_season_in(at.z, square.get_climate(), look.snowline, look.season, look.month);
		for(uint8 n = 0; n < top; n++) {
			obj_t *obj = objects[n];
			if(obj->get_typ() != obj_t::baum || !static_cast<baum_t *>(obj)->finish_loaded_at(at, s)) {
				done = n;
				return false;
			}
		}
	}
	plain_land_image(water_hgt, square, gr, x, look, level_around, note_row);
	return true;
}

} // namespace


void karte_t::plans_finish_rd(sint16 x_min, sint16 x_max, sint16 y_min, sint16 y_max)
{
	// From the chunk's own grounds alone: other threads' chunks change the
	// world's bounds under the lock meanwhile, so they are read only there.
	sint8 band_max = -128;
	sint8 band_min = 127;
	// Plain land takes the short way where the general one would give the
	// same: its trees are in order from the file (older files sort them
	// between the objects' finish_rd and the images), and the ground tiles
	// and the trees read this world.
	const bool plain_ok = load_version > 111000 && ground_desc_t::world == this && karte_t::world == this;
	const plain_look_t look = { get_snowline(), get_season(), get_last_month() };
	// The levels of the finished squares two rows up to this one, from two
	// columns west of the chunk on (rows by y % 3), for the walls' short way
	// outside the sliced and the underground view. Nothing the pass does to
	// a square changes a finished square's surface height or slope.
	constexpr sint16 level_columns = 64;
	const bool use_levels = plain_ok && x_max - x_min <= level_columns && grund_t::underground_mode == grund_t::ugm_none;
	// The squares' limits along the diagonal, where the load readied them:
	// every square of the chunk notes its own.
	grund_t::diagonal_limits_t *const notes = plain_ok && diagonal_notes.on ? diagonal_notes.limits : nullptr;
	const sint32 map_w = get_size().x;
	sint16 levels[3][level_columns + 2];
	// A square's column in its row of levels.
	const int column = 2 - x_min;
	if(use_levels) {
		for(sint16 y = (sint16)(y_min - 2); y < y_min; y++) {
			for(sint16 x = (sint16)(x_min - 2); y >= 0 && x < x_max; x++) {
				if(x >= 0) {
					levels[y % 3][x + column] = level_of(*access_nocheck(koord(x, y)));
				}
			}
		}
	}
	for(sint16 y = y_min; y < y_max; y++) {
		sint16 *const row = levels[y % 3];
		const sint16 *const up = levels[(y + 2) % 3], *const up2 = levels[(y + 1) % 3];
		if(use_levels) {
			for(sint16 x = (sint16)(x_min - 2); x < x_min; x++) {
				if(x >= 0) {
					row[x + column] = level_of(*access_nocheck(koord(x, y)));
				}
			}
		}
		const bool rows_known = use_levels && y >= 2;
		grund_t::diagonal_limits_t *const note_row = notes ? notes + y * map_w : nullptr;
		planquadrat_t *const row_squares = plan + y * map_w;
		const sint8 *const row_waters = water_hgts + y * map_w;
		for(sint16 x = x_min; x < x_max; x++) {
			planquadrat_t *square = row_squares + x;
			// The squares west, north and up to two steps back along the
			// north-west diagonal, as calc_back_image's short way reads them.
			const int c = x + column;
			const auto level_around = [&](sint16 h) {
				return rows_known && x >= 2 && row[c - 1] == h && up[c] == h && up[c - 1] == h && up[c - 2] == h && up2[c - 2] == h &&
					up2[c - 1] == h;
			};
			// Water's image and walls, with the open water the notes of the
			// squares west and north of it (finished before it) tell, and its
			// own noted for the squares after it.
			const auto water_image = [&](grund_t *gr) __attribute__((always_inline)) {
				wasser_t *const water = static_cast<wasser_t *>(gr);
				// (Each unsigned compare tests both edges.)
				const sint8 water_h =
					note_row && (uint32)(x - 1) < (uint32)(map_w - 2) && (uint32)(y - 1) < (uint32)(get_size().y - 2) ?
					water->calc_water_image_inside(*this, grund_t::noted_open_water(note_row[x - 1]),
						grund_t::noted_open_water(note_row[x - map_w])) :
					water->calc_water_image();
				back_image_noted(gr, gr->ist_karten_boden() && level_around(water_h), water_h, slope_t::flat, *square, note_row, x, true);
				if(note_row) {
					grund_t::note_open_water(note_row[x], water_h);
				}
			};
			// The grounds, lists and objects a few squares on are asked for
			// before they are read: the records wrote them long ago.
			const auto lists_ahead = [](const planquadrat_t *two_on) __attribute__((always_inline)) {
				if(const grund_t *gr = two_on->get_kartenboden()) {
					const objlist_t &list = gr->obj_liste();
					if(list.get_capacity() > 1) {
						__builtin_prefetch(list.objects());
					}
				}
			};
			const auto objects_ahead = [](const planquadrat_t *next) __attribute__((always_inline)) {
				if(const grund_t *gr = next->get_kartenboden()) {
					const objlist_t &list = gr->obj_liste();
					obj_t *const *objects = list.objects();
					for(uint8 n = 0; n < list.get_top(); n++) {
						__builtin_prefetch(objects[n]);
					}
				}
			};
			// Away from the row's end, one test for all three.
			if(x + 4 < x_max) {
				__builtin_prefetch(square[4].get_kartenboden());
				lists_ahead(square + 2);
				objects_ahead(square + 1);
			}
			else {
				if(x + 2 < x_max) {
					lists_ahead(square + 2);
				}
				if(x + 1 < x_max) {
					objects_ahead(square + 1);
				}
			}
			// Only a square of two stops or more has an order to restore.
			if(square->get_haltlist_count() > 1) {
				square->sort_haltlist();
			}
			if(square->get_boden_count() == 0 && note_row) {
				grund_t::note_diagonal_limits(note_row[x], square, koord(x, y), map_w);
			}
			for(uint8 i = 0; i < square->get_boden_count(); i++) {
				grund_t *gr = square->get_boden_bei(i);
				const sint8 h = gr->get_hoehe();
				band_max = h > band_max ? h : band_max;
				band_min = h < band_min ? h : band_min;
				uint8 first = 0;
				// Land or water without ways, the square's only ground at its
				// place, whose objects go the general way: its own image and
				// walls still take the short way after them.
				uint8 plain_kind = 0;
				if(plain_ok && square->get_boden_count() == 1 && !gr->hat_wege() && gr->get_pos().get_2d() == koord(x, y)) {
					const grund_t::typ kind = gr->get_typ();
					plain_kind = (uint8)kind;
					if(kind == grund_t::boden &&
						finish_plain_land(row_waters[x], *square, gr, x, look, level_around, first, note_row)) {
						goto only_ground_done;
					}
					if(kind == grund_t::wasser && gr->obj_count() == 0) {
						// Open water without objects: its image, then its walls as
						// calc_image makes them, the short way from the levels
						// noted.
						water_image(gr);
						goto only_ground_done;
					}
				}
				for(uint8 n = first; n < gr->obj_count(); n++) {
					if(obj_t *obj = gr->obj_bei(n)) {
						obj->finish_rd();
						// A bridge piece may have put a missing way in front of
						// itself: go on after the object, wherever it is now.
						if(gr->obj_bei(n) != obj) {
							for(uint8 m = 0; m < gr->obj_count(); m++) {
								if(gr->obj_bei(m) == obj) {
									n = m;
									break;
								}
							}
						}
					}
				}
				if(load_version <= 111000 && gr->ist_natur()) {
					gr->sort_trees();
				}
				// An object's finish_rd may have put a way here (a bridge's
				// missing one).
				if((plain_kind == grund_t::boden || plain_kind == grund_t::wasser) && !gr->hat_wege() &&
					square->get_boden_count() == 1) {
					gr->obj_liste().calc_image();
					if(plain_kind == grund_t::wasser) {
						water_image(gr);
					}
					else {
						plain_land_image(row_waters[x], *square, gr, x, look, level_around, note_row);
					}
					continue;
				}
				gr->calc_image();
				// The square's limits come from the squares before it: its
				// own grounds change nothing of them.
				if(note_row && i == 0) {
					grund_t::note_diagonal_limits(note_row[x], square, koord(x, y), map_w);
				}
			}
			if(use_levels) {
				row[c] = level_of(*square);
			}
			continue;
		// The square's only ground, finished the short way, is its surface.
		only_ground_done:
			if(use_levels) {
				const grund_t *const gr = square->get_boden_bei(0);
				row[c] = gr->get_grund_hang() == slope_t::flat ? gr->get_hoehe() : not_level;
			}
		}
	}
	// The chunk's last row is learnt before the chunks below it may start:
	// their ways make the images of the ways beside them anew, those of
	// this row too. The other rows are learnt in the after-work.
	season_squares_t &table = season_squares_t::the_table();
	if(y_max > y_min && table.learning_in_pass()) {
		table.learn_chunk(x_min, x_max, (sint16)(y_max - 1), y_max);
	}
	pthread_mutex_lock(&height_mutex);
	max_height = band_max > max_height ? band_max : max_height;
	min_height = band_min < min_height ? band_min : min_height;
	pthread_mutex_unlock(&height_mutex);
}


// All the chunk's rows but its last, which plans_finish_rd learnt.
void karte_t::season_learn_chunk(sint16 x_min, sint16 x_max, sint16 y_min, sint16 y_max)
{
	season_squares_t &table = season_squares_t::the_table();
	if(y_max - 1 > y_min && table.learning_in_pass()) {
		table.learn_chunk(x_min, x_max, y_min, (sint16)(y_max - 1));
	}
}


void karte_t::season_learn_band(sint16 x_min, sint16 x_max, sint16 y_min, sint16 y_max)
{
	season_squares_t::the_table().learn_band(x_min, x_max, y_min, y_max);
}


const char *karte_t::load(loadsave_t *file)
{
	intr_disable();
	dbg->message("karte_t::load(loadsave_t *file)", "Prepare for loading");
	for(tool_t *tool : selected_tool) {
		if(two_click_tool_t *two = dynamic_cast<two_click_tool_t *>(tool)) {
			two->cleanup(true);
		}
	}
	window_services().destroy_all_windows();
	clear_random_mode(0xFF);
	set_random_mode(LOADING_RANDOM);

	// Whatever ends the load ends the loading state with it.
	struct loading_state_t
	{
		karte_t *welt;
		loadsave_t *file;
		loadingscreen_t *ls;
		~loading_state_t()
		{
			// Nothing faults the season table's buffers in once the load
			// has ended, whichever way it ended.
			karte_t::world_threads_early_end();
			file->set_wait_work(nullptr, nullptr);
			file->set_buffered(false);
			clear_random_mode(LOADING_RANDOM);
			delete ls;
			intr_enable();
		}
	} state{ this, file, nullptr };

	// The background thread decompresses the first buffer while the
	// previous world is torn down; nothing is read from it before.
	file->set_buffered(true);
	// The season pass forgets the old map before it goes, so that neither
	// the teardown nor the new squares' grounds and objects need to tell it
	// (see map_rebuild_t); the windows were all closed above.
	season_squares_t::the_table().prepare(this, 0, 0, 0);
	struct rebuild_span_t
	{
		rebuild_span_t() { map_rebuild_t::season_table_empty = true; }
		~rebuild_span_t() { end(); }
		void end() { map_rebuild_t::tearing_down = map_rebuild_t::season_table_empty = false; }
	} rebuild_span;
	map_rebuild_t::tearing_down = true;
	destroy();
	map_rebuild_t::tearing_down = false;
	if(toolbar_last_used_t::last_used_tools) {
		toolbar_last_used_t::last_used_tools->clear();
	}

	powernet_t::new_world();
	pumpe_t::new_world();
	senke_t::new_world();
	dbg->warning("karte_t::load(loadsave_t *file)", "Fileversion: %d", (int)file->get_version());

	// 3: the settings; a size or count the game cannot hold refuses the
	// file before anything is allocated for it.
	settings = env_t::default_settings;
	if(const char *err = settings.rdwr(file)) {
		return err;
	}
	if(file->had_short_read()) {
		return "Savegame file mangled (too short)!";
	}
	// Every instance of a network game that loads the same file goes on
	// with the random numbers the file was saved with, a client that joins
	// as well as those that reload.
	if(env_t::networkmode) {
		setkelrand(settings.get_random_counter(), 0xFFFFFFFFu);
	}
	loaded_rotation = settings.get_rotation();
	load_version = file->get_version();
	// The walls' looks along the diagonal read the limits the pass notes of
	// the squares before (the same conditions as its short ways, the normal
	// view).
	const auto diagonal_notes_apply = [this] {
		return load_version > 111000 && ground_desc_t::world == this && karte_t::world == this && grund_t::diagonal_limits_apply();
	};

	groundwater = (sint8)settings.get_groundwater();
	world_maximum_height = settings.get_world_maximum_height();
	world_minimum_height = settings.get_world_minimum_height();
	dbg->message("karte_t::load(loadsave_t *file)", "groundwater %i", (int)groundwater);
	init_height_to_climate();
	snowline = (sint16)(groundwater + settings.get_winter_snowline());
	dbg->message("karte_t::load(loadsave_t *file)", "settings loaded (size %i,%i) timeline=%i beginner=%i",
		(int)settings.get_size_x(), (int)settings.get_size_y(), (int)settings.get_use_timeline(), (int)settings.get_beginner_mode());

	// 7: the map, and a cursor off it.
	init_tiles();
	delete cursor;
	cursor = new zeiger_t(koord3d::invalid, nullptr);
	max_height = groundwater;
	min_height = groundwater;
	const koord size = get_size();
	// The season table's buffers for this map are cleared by the kernel
	// where the loading thread waits for the file's next buffer (a
	// compressed file's reading runs ahead of its decompression), not on
	// the finishing pass's threads; what is left when the squares end, the
	// pass faults in as before.
	season_squares_t::the_table().ready_buffers_for((uint32)size.x, (uint32)size.y);
	// The finishing pass's workers start here, beside the records, and one
	// of them faults in what the pass writes first (the season table's
	// buffers too); the pass ends that work before it begins. Without
	// workers the loading thread faults the table's buffers in where it
	// waits for the file.
	first_touch.notes = nullptr;
	first_touch.notes_bytes = 0;
	if(diagonal_notes_apply()) {
		diagonal_notes.reserve(size);
		first_touch.notes = diagonal_notes.limits;
		first_touch.notes_bytes = diagonal_notes.capacity * sizeof(grund_t::diagonal_limits_t);
	}
	if(!world_threads_early(&first_touch_t::step, &first_touch)) {
		file->set_wait_work(&season_squares_t::fault_in_step, &season_squares_t::the_table());
	}
	state.ls = new loadingscreen_t(translator::translate("Loading map ..."), (uint32)(2 * size.y + 256), true, true);
	dbg->message("karte_t::load(loadsave_t *file)", "init felder ok");

	// 8: the time.
	rdwr_clock(file);
	// The month counter holds month + 12 x year: a year it cannot hold
	// refuses the file before it is combined with anything.
	sint64 full_year = year;
	if(file->get_version() < 86006) {
		full_year += env_t::default_settings.get_starting_year();
	}
	if(full_year < 0 || full_year > (sint64)(0x7FFFFFFF / 12) - 1) {
		return "Savegame file mangled (bad date)!";
	}
	year = (sint32)full_year;
	month = ((month % 12) + 12) % 12;
	ticks_per_month_bits = network_test_hooks_t::month_bits((uint32)settings.get_bits_per_month());
	ticks_per_month = 1u << ticks_per_month_bits;
	current_month = (uint32)(month + 12 * year);
	season = (uint8)((month / 3 + 2) % 4);
	ticks_at_next_month = ((ticks >> ticks_per_month_bits) + 1) << ticks_per_month_bits;
	ticks_at_last_step = ticks;
	steps = 0;
	sync_steps = 0;
	sync_steps_barrier = 0;
	network_frame_count = 0;
	step_mode = STEP_MODE_PAUSED;
	dbg->message("karte_t::load(loadsave_t *file)", "savegame loading at tick count %i", (int)ticks);
	recalc_average_speed();
	koord::locality_factor = (uint32)settings.get_locality_factor((sint16)year);
	dbg->message("karte_t::load(loadsave_t *file)", "init player");

	// 9: the companies the settings name.
	if(file->get_version() >= 101000) {
		for(player_t *&p : company) {
			delete p;
			p = nullptr;
		}
		note_companies();
		for(uint8 i = 0; i < MAX_PLAYER_COUNT; i++) {
			const uint8 kind = settings.get_player_type(i);
			if(kind != 0 && init_new_player(i, kind) != nullptr) {
				return "Savegame names a company kind this program does not have.";
			}
		}
	}
	else {
		for(uint8 i = 0; i < 8; i++) {
			if(company[i] == nullptr && init_new_player(i, i == 3 ? 3 : 2) != nullptr) {
				return "Savegame names a company kind this program does not have.";
			}
			settings.set_player_type(i, company[i]->get_ai_id());
		}
	}
	active_company = company[0];
	active_company_nr = 0;

	// 10, 11: the power payment timer and the rules of network games.
	senke_t::static_rdwr(file);
	if(file->get_version() >= 102003) {
		bool network = false;
		file->rdwr_bool(network);
		if(network) {
			return "Network rules in this savegame cannot be read yet.";
		}
	}

	// 12: the cities.
	dbg->message("karte_t::load(loadsave_t *file)", "init %i cities", (int)settings.get_city_count());
	city_list.clear();
	{
		// More cities than squares is a corrupt file; the records are read
		// one by one and stop at the end of the data.
		const sint32 cities = settings.get_city_count();
		if(cities < 0 || cities > (sint32)size.x * size.y) {
			return "Savegame file mangled (bad city count)!";
		}
		for(sint32 i = 0; i < cities; i++) {
			stadt_t *city = new stadt_t(file);
			const sint32 inhabitants = city->get_inhabitants();
			city_list.append(city, inhabitants > 0 ? (uint32)inhabitants : 0);
			if(file->had_short_read()) {
				return "Savegame file mangled (too short)!";
			}
		}
		loaded_city_weights.clear();
		if(file->get_branch_version() >= 20) {
			for(sint32 i = 0; i < cities; i++) {
				uint32 weight = 0;
				file->rdwr_long(weight);
				loaded_city_weights.append(weight);
			}
			if(file->had_short_read()) {
				return "Savegame file mangled (too short)!";
			}
		}
		loaded_attraction_order.clear();
		if(file->get_branch_version() >= 21) {
			uint32 n = 0;
			file->rdwr_long(n);
			if((sint64)n > (sint64)size.x * size.y) {
				return "Savegame file mangled (bad attraction count)!";
			}
			for(uint32 i = 0; i < n && !file->had_short_read(); i++) {
				koord3d pos = koord3d::invalid;
				pos.rdwr(file);
				loaded_attraction_order.append(pos);
			}
			if(file->had_short_read()) {
				return "Savegame file mangled (too short)!";
			}
		}
	}

	// 14: the squares.
	dbg->message("karte_t::load(loadsave_t *file)", "loading tiles");
	// A square of one plain ground is read on its own only from a current
	// file (older records differ), and only while this is the world.
	const bool plain_squares = karte_t::world != nullptr && file->get_version() >= 112007;
	for(sint16 y = 0; y < size.y; y++) {
		sint8 *grid_row = grid_hgts + (sint32)y * (cached_grid_size.x + 1);
		sint8 *water_row = water_hgts + (sint32)y * cached_grid_size.x;
		if(plain_squares) {
			// A row's squares and their cells lie in a row: taken by
			// pointers that step along it, not looked up again after each
			// call (which the compiler must assume changed the world).
			// Nearly every square is one plain ground, read without the
			// call of the square's whole record; the row in one call.
			planquadrat_t::rd_row(file, access_nocheck(koord(0, y)), y, size.x, grid_row, water_row);
		}
		else {
			for(sint16 x = 0; x < size.x; x++) {
				access_nocheck(koord(x, y))->rdwr(file, koord(x, y));
			}
		}
		if(file->had_short_read() || file->is_eof()) {
			if(file->had_short_read() || y + 1 < size.y) {
				return "Savegame file mangled (too short)!";
			}
		}
		state.ls->set_progress((uint32)(y / 2));
	}
	rebuild_span.end();
	file->set_wait_work(nullptr, nullptr);

	// 15: the corner grid of old files.
	if(file->get_version() < 102002) {
		dbg->message("karte_t::load(loadsave_t *file)", "loading grid for older versions");
		for(sint16 y = 0; y <= size.y; y++) {
			for(sint16 x = 0; x <= size.x; x++) {
				if(file->get_version() < 99005) {
					sint32 h = 0;
					file->rdwr_long(h);
					set_grid_hgt(koord(x, y), (sint8)(h / 16));
				}
				else {
					sint8 h = 0;
					file->rdwr_byte(h);
					set_grid_hgt(koord(x, y), h);
				}
			}
		}
	}
	dbg->message("karte_t::load(loadsave_t *file)", "init relief");

	// 19-22: factories, stops and convoys; counts outside what the map can
	// hold refuse the file.
	const sint64 squares = (sint64)size.x * size.y;
	sint32 fabs = 0;
	file->rdwr_long(fabs);
	dbg->message("karte_t::load(loadsave_t *file)", "prepare for %i factories", (int)fabs);
	if(fabs < 0 || fabs > squares) {
		return "Savegame file mangled (bad factory count)!";
	}
	for(sint32 i = 0; i < fabs; i++) {
		fabrik_t *fab = new fabrik_t(file);
		if(fab->is_corrupt()) {
			delete fab;
			return "Savegame file mangled (bad factory record)!";
		}
		if(fab->get_desc()) {
			factory_list.append(fab);
		}
		else {
			dbg->error("karte_t::load(loadsave_t *file)", "Unknown factory skipped!");
			delete fab;
		}
		if(i % 8 != 0) {
			state.ls->set_progress((uint32)(size.y / 2 + 128 * (sint64)i / fabs));
		}
	}
	dbg->message("karte_t::load(loadsave_t *file)", "load stops");
	haltestelle_t::start_load_game();
	if(file->get_version() >= 99008) {
		sint32 halts = 0;
		file->rdwr_long(halts);
		if(halts < 0 || halts > squares) {
			return "Savegame file mangled (bad stop count)!";
		}
		dbg->message("karte_t::load(loadsave_t *file)", "%d halts loaded", (int)halts);
		for(sint32 i = 0; i < halts && !file->had_short_read(); i++) {
			halthandle_t halt = haltestelle_t::create(file);
			if(!halt->existiert_in_welt()) {
				dbg->warning("karte_t::load(loadsave_t *file)", "could not restore stop near %i,%i", (int)halt->get_init_pos().x,
					(int)halt->get_init_pos().y);
			}
			state.ls->set_progress((uint32)(size.y / 2 + 128 + (halts ? (sint64)i * (size.y / 2) / halts : 0)));
		}
	}
	if(file->had_short_read()) {
		return "Savegame file mangled (too short)!";
	}

	dbg->message("karte_t::load(loadsave_t *file)", "load convois");
	uint32 convoys_to_read = 0xFFFFFFFFu;
	if(file->get_version() >= 101000) {
		uint16 count = 0;
		file->rdwr_short(count);
		convoys_to_read = count;
	}
	for(uint32 i = 0; i < convoys_to_read; i++) {
		if(file->get_version() < 101000) {
			char name[80];
			file->rd_obj_id(name, 79);
			name[79] = 0;
			if(strcmp(name, "Ende Convois") == 0) {
				break;
			}
			// Old files end the list only with the mark: a file without it
			// would otherwise be read to its end, convoy by convoy.
			if(i >= 0xFFFFu || strcmp(name, "Convoi") != 0) {
				return "Savegame file mangled (bad convoy list)!";
			}
		}
		if(file->had_short_read()) {
			return "Savegame file mangled (too short)!";
		}
		convoi_t *cnv = new convoi_t(file);
		add_convoi(cnv->self_handle());
		if(cnv->get_owner() == nullptr) {
			// Nobody could pay for or steer it.
			dbg->error("karte_t::load(loadsave_t *file)", "convoi %d has no company: removed", (int)cnv->self_handle().get_id());
			cnv->destroy();
		}
		else if(cnv->in_depot()) {
			grund_t *gr = lookup(cnv->get_pos());
			depot_t *dep = gr ? gr->get_depot() : nullptr;
			if(dep) {
				cnv->betrete_depot(dep);
			}
			else {
				dbg->error("karte_t::load(loadsave_t *file)", "no depot for convoi, blocks may now be wrongly reserved!");
				cnv->destroy();
			}
		}
		else {
			sync_list_main.add(cnv);
		}
		if((i & 7) == 0 && convoys_to_read != 0xFFFFFFFFu) {
			state.ls->set_progress((uint32)(size.y + 128 + (sint64)i * (size.y / 2) / convoys_to_read));
		}
	}
	dbg->message("karte_t::load(loadsave_t *file)", "%d convois/trains loaded", (int)convoy_list.get_count());
	loaded_sync_order.clear();
	if(file->get_branch_version() >= 21 && !rdwr_sync_order(file)) {
		return "Savegame file mangled (bad frame list)!";
	}
	if(file->had_short_read()) {
		return "Savegame file mangled (too short)!";
	}

	// 23, 24: the companies and the news.
	for(uint8 i = 0; i < MAX_PLAYER_COUNT; i++) {
		if(company[i]) {
			company[i]->rdwr(file);
			company[i]->set_active(settings.get_player_active(i));
		}
		else {
			settings.set_player_active(i, false);
		}
		state.ls->set_progress((uint32)(3 * size.y / 2 + 128 + 8 * i));
	}
	dbg->message("karte_t::load(loadsave_t *file)", "players loaded");
	if(file->get_version() > 102004) {
		msg->rdwr(file);
	}
	else if(!env_t::networkmode) {
		msg->clear();
	}
	dbg->message("karte_t::load(loadsave_t *file)", "messages loaded");

	// 26, 27: the view, season and snowline.
	sint32 view_x = 0;
	sint32 view_y = 0;
	file->rdwr_long(view_x);
	file->rdwr_long(view_y);
	dbg->message("karte_t::load(loadsave_t *file)", "Setting view to %d,%d", (int)view_x, (int)view_y);
	saved_view = koord((sint16)view_x, (sint16)view_y);
	if(viewport) {
		viewport->change_world_position(koord3d(saved_view, 0));
	}
	recalc_season_snowline(false);
	if(file->had_short_read()) {
		return "Savegame file mangled (too short)!";
	}

	// 28: the finishing pass over all squares.
	state.ls->set_progress((uint32)(3 * size.y / 2 + 256));
	// The buffers faulted in beside the records are the table's again.
	world_threads_early_end();
	season_squares_t::the_table().begin_learning(this);
	diagonal_notes.ready(diagonal_notes_apply(), size);
	land_tiles.ready();
	// The season table learns each chunk's blocks on its thread right after
	// the chunk, while its grounds and trees are still in the cache; the
	// chunks below wait only for its last row's (their ways make the images
	// of the ways beside them anew).
	world_xy_loop(&karte_t::plans_finish_rd, XY_LOOP_CHAINED | XY_LOOP_SHORT_BANDS, &karte_t::season_learn_chunk);
	diagonal_notes.on = false;
	season_squares_t::the_table().learn_rest(this);
	// The loading threads only noted the labels: their tile texts are
	// written here, on the main thread.
	label_t::finish_loaded_labels();
	// The nets were rebuilt by the pass; their ratios hold before the first
	// step.
	powernet_t::step_all(1);
	dbg->message("karte_t::load(loadsave_t *file)", "laden_abschliesen for tiles finished");

	// 29: the cities, now that their buildings have joined them, and the
	// attractions in the order the file holds (those it does not name keep
	// their map order behind).
	restore_attraction_order();
	{
		std::unordered_map<uint64, gebaeude_t *> attraction_at;
		const auto key = [](koord3d k) { return (uint64)(uint16)k.x | (uint64)(uint16)k.y << 16 | (uint64)(uint8)k.z << 32; };
		for(gebaeude_t *gb : attraction_list) {
			attraction_at.emplace(key(gb->get_pos()), gb);
		}
		const auto find_attraction = [&](koord3d k) -> gebaeude_t * {
			const auto found = attraction_at.find(key(k));
			return found == attraction_at.end() ? nullptr : found->second;
		};
		vector_tpl<stadt_t *> cities;
		for(stadt_t *city : city_list) {
			cities.append(city);
		}
		for(stadt_t *city : cities) {
			city->finish_rd();
			if(!city->restore_target_cities()) {
				city->recalc_target_cities();
			}
			if(!city->restore_target_attractions(find_attraction)) {
				city->recalc_target_attractions();
			}
			interrupt_check("karte_t::load()");
		}
		// The weights are the sizes the month began with, as the file holds
		// them; older files give the sizes as loaded.
		city_list.clear();
		uint64 weight_sum = 0;
		for(const uint32 weight : loaded_city_weights) {
			weight_sum += weight;
		}
		// Weights whose sum the list cannot hold come from a damaged file.
		const bool weights_saved = loaded_city_weights.get_count() == cities.get_count() && weight_sum <= 0xFFFFFFFFu;
		for(uint32 i = 0; i < cities.get_count(); i++) {
			const sint32 inhabitants = cities[i]->get_inhabitants();
			city_list.append(cities[i], weights_saved ? loaded_city_weights[i] : inhabitants > 0 ? (uint32)inhabitants : 0);
		}
		loaded_city_weights.clear();
	}
	dbg->message("karte_t::load(loadsave_t *file)", "cities initialized");

	// 30: the factories finish, then their transit limits follow from the
	// complete supplier lists.
	dbg->message("karte_t::load(loadsave_t *file)", "clean up factories");
	for(fabrik_t *fab : factory_list) {
		fab->finish_rd();
	}
	for(fabrik_t *fab : factory_list) {
		fab->rebuild_transit_limits();
	}
	factory_builder_t::init_fab_map(this);
	dbg->message("karte_t::load(loadsave_t *file)", "%d factories loaded", (int)factory_list.get_count());

	// 31: the stops finish; stops without company or tile go.
	{
		const vector_tpl<halthandle_t> all = haltestelle_t::get_alle_haltestellen();
		for(halthandle_t halt : all) {
			if(halt->get_owner() && halt->existiert_in_welt()) {
				halt->finish_rd();
			}
		}
		for(halthandle_t halt : all) {
			if(!halt->get_owner() || !halt->existiert_in_welt()) {
				haltestelle_t::destroy(halt);
			}
		}
	}

	// 32: the convoys finish; one that removes itself leaves its place to
	// the next.
	for(uint32 i = 0; i < convoy_list.get_count();) {
		const convoihandle_t cnv = convoy_list[i];
		cnv->finish_rd();
		if(i < convoy_list.get_count() && convoy_list[i] == cnv) {
			i++;
		}
	}
	haltestelle_t::end_load_game();
	// Every object of the frame list has joined it now.
	restore_sync_order();

	// 33: the companies finish.
	for(player_t *player : company) {
		if(player) {
			player->finish_rd();
		}
	}

	// 34: the stops' connections are rebuilt to the end at once, so that
	// the first packets routed find them.
	{
		const uint32 start = dr_time();
		haltestelle_t::reset_routing();
		// Without stops a slice does nothing, and the state would stay.
		do {
			haltestelle_t::step_all();
		} while(haltestelle_t::get_status_step() == haltestelle_t::RESCHEDULING &&
			!haltestelle_t::get_alle_haltestellen().empty());
		dbg->message("rebuild_destinations()", "for all haltstellen_t took %ld ms", (long)(dr_time() - start));
	}

	// 35: the statistics.
	rdwr_statistics(file);
	if(file->get_version() >= 99018) {
		last_month_citizens = world_history_month[1][WORLD_CITIZENS];
	}

	// 36: the scenario; a scenario that cannot be read leaves an empty one
	// and the game.
	if(file->get_version() >= 99018) {
		if(const char *err = scenario->rdwr(file)) {
			show(err);
		}
	}

	// 38: the server's message of the day, shown as plain text.
	if(file->get_version() >= 112008) {
		static char motd[32766];
		motd[0] = 0;
		file->start_tag("motd_t");
		file->rdwr_str(motd, sizeof(motd));
		file->end_tag("motd_t");
		if(motd[0] != 0 && env_t::server == 0) {
			window_services().show_help_text(plain_text(motd).c_str(), MAGIC_MOTD);
		}
	}

	// 39: the active company and the windows, when they are to come back.
	if(file->get_version() >= 102004 && env_t::restore_UI) {
		uint8 nr = 0;
		file->rdwr_byte(nr);
		if(nr < MAX_PLAYER_COUNT && company[nr]) {
			active_company_nr = nr;
			active_company = company[nr];
		}
	}
	if(file->had_short_read()) {
		return "Savegame file mangled (too short)!";
	}
	if(file->get_version() >= 102004 && env_t::restore_UI) {
		// The windows come last and look after damage in their own section:
		// it costs the windows, not the world. Without a window layer the
		// section stays unread.
		window_section_read = window_services().rdwr_windows(file);
	}

	// The season pass starts knowing the squares the finishing pass made
	// (and learnt).
	season_squares_t::the_table().end_learning(this);
	load_version = (uint32)loadsave_t::int_version(env_t::savegame_version_str, nullptr, nullptr);
	dbg->warning("karte_t::load(loadsave_t *file)", "loaded savegame from %i/%i, next month=%i, ticks=%i (per month=1<<%i)",
		(int)month, (int)year, (int)ticks_at_next_month, (int)ticks, (int)ticks_per_month_bits);
	return nullptr;
}


void karte_t::restore_attraction_order()
{
	const vector_tpl<koord3d> order = std::move(loaded_attraction_order);
	loaded_attraction_order.clear();
	const auto key = [](koord3d k) { return (uint64)(uint16)k.x | (uint64)(uint16)k.y << 16 | (uint64)(uint8)k.z << 32; };
	vector_tpl<uint64> keys(order.get_count());
	for(const koord3d k : order) {
		keys.append(key(k));
	}
	reorder_by_keys(attraction_list, keys, [&](gebaeude_t *gb, uint64 &k) {
		k = key(gb->get_pos());
		return true;
	});
}
