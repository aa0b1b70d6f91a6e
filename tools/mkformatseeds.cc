// Writes the seed corpora of the file format fuzzers into OUTROOT/<target>/:
// savegame streams of every mode and version form, settings records, the
// demo pakset's configuration and language files, fonts in the three
// formats, and comma-separated lists. Every seed is written by the
// program's own writers (or, for the text formats, by the demo pakset's
// generator), so that the fuzzers start from inputs the readers accept.
// The image registry's seeds are pictures in the target's own two-byte
// pixel form and images run-length encoded by the pak writer's encoder;
// the height-map loader's are small images in each of its formats; the
// savegame chooser's cache files are written by the chooser's own writer.
//
//     mkformatseeds fuzz/corpus
//
// The savegame stream seeds begin with the selector byte of
// fuzz/format_fuzz_env.h: 0 the file as it stands, 1 and 2 the plain file
// that the fuzzer compresses with gzip or bzip2 before reading, +4 read
// through the double-buffered reader, +8 the settings record alone.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "dataobj/settings.h"
#include "gui/loadsave_frame.h"
#include "demopak/demopak.h"
#include "heightmapimg/height_map_image.h"
#include "pakwriter/rle_image.h"
#include "kelmem.h"
#include "kelversion.h"
#include "utils/csv.h"

namespace {

int status = 0;

bool make_dir(const std::string &dir)
{
	if(mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
		fprintf(stderr, "%s: cannot make the folder\n", dir.c_str());
		status = 1;
		return false;
	}
	return true;
}

void write_seed(const std::string &path, const std::string &bytes)
{
	FILE *fp = fopen(path.c_str(), "wb");
	if(fp == nullptr || fwrite(bytes.data(), 1, bytes.size(), fp) != bytes.size() || fclose(fp) != 0) {
		fprintf(stderr, "%s: cannot write\n", path.c_str());
		status = 1;
	}
}

std::string read_whole(const std::string &path)
{
	std::string bytes;
	if(FILE *fp = fopen(path.c_str(), "rb")) {
		char buf[4096];
		size_t n;
		while((n = fread(buf, 1, sizeof(buf), fp)) > 0) {
			bytes.append(buf, n);
		}
		fclose(fp);
	}
	return bytes;
}

// One primitive of each kind, each behind the byte that names it, in the
// order of the stream fuzzer's reader.
void write_primitives(loadsave_t &f, bool old_names)
{
	auto op = [&](uint8 code) { f.rdwr_byte(code); };
	op(0); { sint8 v = -5; f.rdwr_byte(v); }
	op(1); { sint16 v = -300; f.rdwr_short(v); }
	op(2); { uint32 v = 4000000000u; f.rdwr_long(v); }
	op(3); { sint64 v = -9000000000000ll; f.rdwr_longlong(v); }
	op(4); { double v = 0.1; f.rdwr_double(v); }
	op(5); { bool v = true; f.rdwr_bool(v); }
	op(6); { const char *s = "heap text <&>"; f.rdwr_str(s); }
	op(7); { char buffer[32] = "fixed ]]> text"; f.rdwr_str(buffer, sizeof(buffer)); }
	op(8); { plainstring s("owned text"); f.rdwr_str(s); }
	op(9); f.start_tag("record");
	op(1); { sint16 v = 7; f.rdwr_short(v); }
	op(10); f.end_tag("record");
	op(11); f.wr_obj_id((sint16)12);
	if(old_names) {
		op(12); f.wr_obj_id("name");
	}
}

// Writes a stream with `body` and gives its bytes.
template<class F> std::string stream_bytes(const std::string &tmp, int mode, const char *version, F body)
{
	{
		loadsave_t f;
		if(!f.wr_open(tmp.c_str(), mode, "pak/", version)) {
			fprintf(stderr, "%s: cannot write the stream\n", tmp.c_str());
			status = 1;
			return std::string();
		}
		body(f);
		if(const char *error = f.close()) {
			fprintf(stderr, "%s: %s\n", tmp.c_str(), error);
			status = 1;
		}
	}
	std::string bytes = read_whole(tmp);
	remove(tmp.c_str());
	return bytes;
}

struct mode_name_t { int mode; const char *name; };
const mode_name_t MODES[] = {
	{ loadsave_t::binary, "binary" }, { loadsave_t::xml, "xml" },
	{ loadsave_t::zipped, "zipped" }, { loadsave_t::xml_zipped, "xml_zipped" },
	{ loadsave_t::bzip2, "bzip2" }, { loadsave_t::xml_bzip2, "xml_bzip2" },
};

// The seeds of a stream target: every mode as written, the two plain modes
// to be compressed by the fuzzer, and one buffered reading.
template<class F> void stream_seeds(const std::string &dir, const char *version, const char *tag, uint8 extra, F body)
{
	const std::string tmp = dir + "/.writing";
	for(const mode_name_t &m : MODES) {
		const std::string bytes = stream_bytes(tmp, m.mode, version, body);
		write_seed(dir + "/" + tag + "_" + m.name, std::string(1, (char)(0 | extra)) + bytes);
		if(m.mode == loadsave_t::binary || m.mode == loadsave_t::xml) {
			write_seed(dir + "/" + tag + "_" + m.name + "_by_gzip", std::string(1, (char)(1 | extra)) + bytes);
			write_seed(dir + "/" + tag + "_" + m.name + "_by_bzip2", std::string(1, (char)(2 | extra)) + bytes);
		}
		if(m.mode == loadsave_t::zipped) {
			write_seed(dir + "/" + tag + "_" + m.name + "_buffered", std::string(1, (char)(4 | extra)) + bytes);
		}
	}
}

void loadsave_seeds(const std::string &dir)
{
	stream_seeds(dir, KEL_SAVEGAME_VER_STR, "current", 0, [](loadsave_t &f) { write_primitives(f, false); });
	// Very old files keep name markers and shorter numbers.
	stream_seeds(dir, "0.99.17", "old", 0, [](loadsave_t &f) { write_primitives(f, true); });
}

void settings_seeds(const std::string &dir)
{
	settings_t s;
	s.set_locality_factor_entry(0, 1900, 100);
	s.set_locality_factor_entry(1, 1950, 300);
	auto both = [&s](loadsave_t &f) {
		env_t::rdwr(&f);
		(void)s.rdwr(&f);
	};
	stream_seeds(dir, KEL_SAVEGAME_VER_STR, "settings_file", 0, both);
	auto alone = [&s](loadsave_t &f) { (void)s.rdwr(&f); };
	// Savegames of several ages hold the settings record in its forms.
	for(const char *version : { "0.99.17", "0.102.2", "0.110.7", "0.111.4", "0.120.1", KEL_SAVEGAME_VER_STR }) {
		const std::string tmp = dir + "/.writing";
		for(int mode : { (int)loadsave_t::binary, (int)loadsave_t::xml }) {
			const std::string bytes = stream_bytes(tmp, mode, version, alone);
			write_seed(dir + "/record_" + version + (mode == loadsave_t::xml ? "_xml" : "_binary"),
			           std::string(1, (char)8) + bytes);
		}
	}
}

// The demo pakset's text files that the target reads.
void text_seeds(const std::string &dir, const std::vector<std::string> &names)
{
	for(const demo_text_file_t &file : demo_text_files()) {
		for(const std::string &name : names) {
			if(file.name == name) {
				const size_t slash = name.rfind('/');
				write_seed(dir + "/" + name.substr(slash + 1), file.text);
			}
		}
	}
}

void tabfile_seeds(const std::string &dir)
{
	text_seeds(dir, { "config/menuconf.tab", "config/cityrules.tab", "config/speedbonus.tab" });
	write_seed(dir + "/expansions.tab",
		"# bracket parameters, direction words and expressions\n"
		"obj=building\n"
		"name=Sample\n"
		"BackImage[0-3][n,s,e,w][0]=> images.<$0>.<$0*2+1>\n"
		"cost[0,2-4,-1]=<$0*100/(1+$0)%7>\n"
		"pair=3,4\n"
		"color=#FF8000\n"
		"-----\n"
		"obj=way\n"
		"waytype=road\n"
		"value=<(2+3)*(4-1)>\n");
	// One short line that would make 262,144 keys. (A line of the most keys
	// a line may make is left to the tests: each such input takes a second
	// of a sanitizer build, and the fuzzer would spend its time on them.)
	write_seed(dir + "/too_many_keys.tab", "k[0-255][0-255][0-3]=v\n");
}

void kelvconf_seeds(const std::string &dir)
{
	text_seeds(dir, { "config/kelvconf.tab" });
	write_seed(dir + "/year_tables.tab",
		"starting_money[0]=1930,20000000\n"
		"starting_money[1]=1990,50000000,1\n"
		"locality_factor[0]=1900,100\n"
		"locality_factor[1]=2000,500\n"
		"locality_factor[2]=3000,10\n"
		"city_road[0]=city_road,1930,2000\n"
		"intercity_road[0]=asphalt_road,1920,0\n"
		"river_type[0]=river\n"
		"-----\n"
		"gui_titlebar_color=#203040\n");
	// Every key the settings reader knows, with values of the forms keys
	// take: numbers, pairs, colours, names.
	static const char *const keys[] = {
		"special_color", "water_animation_ms", "random_grounds_probability", "random_wildlife_probability",
		"straight_way_without_control", "pedes_and_car_info", "tree_info", "ground_info", "townhall_info",
		"only_single_info", "compass_map_position", "compass_screen_position", "window_snap_distance",
		"window_buttons_right", "left_to_right_graphs", "window_frame_active", "second_open_closes_win",
		"remember_window_positions", "show_tooltips", "tooltip_delay", "tooltip_duration",
		"toolbar_max_width", "toolbar_max_height", "draw_earth_border", "draw_outside_tile", "show_names",
		"show_month", "fast_forward", "frames_per_second", "threads", "simple_drawing_tile_size",
		"simple_drawing_fast_forward", "visualize_schedule", "show_vehicle_states",
		"hide_rail_return_ticket", "show_delete_buttons", "chat_transparency", "hide_keyboard",
		"player_finance_display_account", "server_frames_ahead", "additional_client_frames_behind",
		"server_frames_per_step", "server_frames_between_checks", "pause_server_no_clients",
		"server_save_game_on_quit", "reload_and_save_on_quit", "announce_server", "server_port",
		"server_announce", "server_announce_intervall", "server_announce_interval", "server_dns",
		"server_altdns", "server_name", "server_comments", "server_email", "server_pakurl",
		"server_infurl", "server_admin_pw", "nickname", "server_motd_filename", "drive_left",
		"signals_on_left", "allow_underground_transformers", "disable_make_way_public", "city_road_type",
		"intercity_road_type", "autosave", "max_route_steps", "max_choose_route_steps", "max_hops",
		"max_transfers", "bonus_basefactor", "special_building_distance", "minimum_city_distance",
		"industry_increase_every", "passenger_factor", "factory_worker_percentage",
		"factory_worker_radius", "factory_worker_minimum_towns", "factory_worker_maximum_towns",
		"factory_arrival_periods", "factory_enforce_demand", "maximum_intransit_percentage",
		"tourist_percentage", "seperate_halt_capacities", "separate_halt_capacities",
		"pay_for_total_distance", "avoid_overcrowding", "no_routing_over_overcrowded",
		"passenger_multiplier", "mail_multiplier", "goods_multiplier", "electricity_multiplier",
		"growthfactor_villages", "growthfactor_cities", "growthfactor_capitals", "random_pedestrians",
		"stop_pedestrians", "citycar_level", "default_citycar_life", "allow_buying_obsolete_vehicles",
		"used_vehicle_reduction", "remove_dummy_player_months", "unprotect_abondoned_player_months",
		"unprotect_abandoned_player_months", "random_player_colors", "ai_construction_speed",
		"maintenance_building", "numbered_stations", "station_coverage", "bits_per_month", "use_timeline",
		"starting_year", "starting_month", "new_height_map_conversion", "river_number", "river_min_length",
		"river_max_length", "forest_base_size", "forest_map_size_divisor", "forest_count_divisor",
		"forest_inverse_spare_tree_density", "max_no_of_trees_on_square", "tree_climates",
		"no_tree_climates", "no_trees", "no_lakes", "diagonal_multiplier", "tile_height",
		"height_conversion_factor", "way_height_clearance", "factory_spacing", "min_factory_spacing",
		"max_factory_spacing", "max_factory_spacing_percentage", "crossconnect_factories",
		"crossconnect_factories_percentage", "electric_promille", "just_in_time", "beginner_price_factor",
		"first_beginner", "toll_runningcost_percentage", "toll_waycost_percentage",
		"cost_make_public_months", "way_straight", "way_curve", "way_double_curve", "way_90_curve",
		"way_slope", "way_tunnel", "way_max_bridge_len", "way_leaving_road", "saveformat",
		"autosaveformat", "display_width", "display_height", "fullscreen", "with_private_paks",
		"max_rail_convoi_length", "max_road_convoi_length", "max_ship_convoi_length",
		"max_air_convoi_length", "stop_at_intersection_without_traffic_light", "citycar_max_look_forward",
		"citycar_route_weight_crowded", "citycar_route_weight_vacant", "citycar_route_weight_speed",
		"world_maximum_height", "world_minimum_height"
	};
	static const char *const values[] = { "1", "-3", "200,5", "#102030", "name", "0x7FFFFFFF" };
	std::string every = "starting_money[0]=1900,100000\nlocality_factor[0]=1900,100\n"
		"river_type[0]=river\nplayer_color[0]=1,2\n";
	for(size_t i = 0; i < sizeof(keys) / sizeof(keys[0]); i++) {
		every += std::string(keys[i]) + "=" + values[i % (sizeof(values) / sizeof(values[0]))] + "\n";
	}
	write_seed(dir + "/every_key.tab", every);
	// Years so far apart that the interpolation's exponentials overflow.
	write_seed(dir + "/far_years.tab", "locality_factor[0]=19301,1\nlocality_factor[1]=2,5\n");
}

void translator_seeds(const std::string &dir)
{
	text_seeds(dir, { "text/en.tab" });
	// Positional conversions, every argument type, and a single-byte file.
	write_seed(dir + "/formats.tab",
		"\xEF\xBB\xBF" "English\n"
		"%s has %d trains\n%2$d trains has %1$s\n"
		"%ld of %s\n%1$ld von %2$s\n"
		"%.1f%% of %c\n%.2f%% von %c\n"
		"%p %Lf %ls\n%p %Lf %ls\n"
		"%lld %hhu %zx\n%lli %hhd %zu\n"
		"Close\nSchliessen\n"
		"%A_CITY_SYLL\nBad \n");
	write_seed(dir + "/latin1.tab", "Deutsch\n%s f\xFCr %d\n%s f\xFCr %d Z\xFCge\n");
	// Translations the C library reads otherwise than they look: the check
	// must refuse them.
	write_seed(dir + "/refused.tab",
		"English\n"
		"%s\n%s%0$%s\n"
		"%s %d\n%0$%n%s\n"
		"%ld %s\n%hld%s\n"
		"%d\n%d %l\n"
		"%s %s\n%1$s %2$\n");
}

// A BDF font of a few drawn glyphs, the last code above 255.
std::string bdf_font(int chars)
{
	std::string t = "STARTFONT 2.1\nFONT -seed-test\nSIZE 10 72 72\nFONTBOUNDINGBOX 9 12 0 -2\n";
	t += "CHARS " + std::to_string(chars) + "\n";
	const int codes[] = { 32, 65, 66, 300 };
	for(int code : codes) {
		t += "STARTCHAR c" + std::to_string(code) + "\nENCODING " + std::to_string(code) + "\n";
		t += "SWIDTH 500 0\nDWIDTH " + std::to_string(code == 32 ? 4 : 8) + " 0\n";
		if(code == 300) {
			t += "BBX 12 9 -1 0\nBITMAP\n";
			for(int r = 0; r < 9; r++) {
				t += r % 2 ? "F0F0\n" : "0FF0\n";
			}
		}
		else {
			t += "BBX 6 8 1 0\nBITMAP\n";
			for(int r = 0; r < 8; r++) {
				t += code == 32 ? "00\n" : (r == 0 || r == 7) ? "FC\n" : "84\n";
			}
		}
		t += "ENDCHAR\n";
	}
	return t + "ENDFONT\n";
}

void font_seeds(const std::string &dir)
{
	// The selector byte picks the file name: 0 ".bdf", 1 ".fnt", 2 ".hex".
	write_seed(dir + "/bdf_wide", std::string(1, '\0') + bdf_font(400));
	write_seed(dir + "/bdf_small", std::string(1, '\0') + bdf_font(3));
	// A second CHARS line that makes the tables small again.
	std::string twice = bdf_font(400);
	twice.insert(twice.find("STARTCHAR c65"), "CHARS 1\n");
	write_seed(dir + "/bdf_second_chars", std::string(1, '\0') + twice);
	// The old proportional format: widths, screen widths and 10 rows per code.
	std::string fnt(3072, '\0');
	for(int c = 33; c < 128; c++) {
		fnt[c] = 6;
		fnt[256 + c] = 7;
		for(int r = 2; r < 9; r++) {
			fnt[512 + c * 10 + r] = (char)(r % 2 ? 0x78 : 0x48);
		}
	}
	fnt[0] = 1;
	write_seed(dir + "/fnt", std::string(1, '\1') + fnt);
	std::string hex;
	for(int c = 0x20; c < 0x80; c += 7) {
		char line[40];
		snprintf(line, sizeof(line), "%04X:70888888F8888800\n", c);
		hex += line;
	}
	write_seed(dir + "/hex", std::string(1, '\2') + hex);
}

void csv_seeds(const std::string &dir)
{
	CSV_t servers;
	servers.add_field("Server, the first");
	servers.add_field("192.0.2.1:13353");
	servers.add_field(" padded ");
	servers.add_field("");
	servers.add_field(-17);
	servers.new_line();
	servers.add_field("say \"hello\"");
	servers.add_field("two\r\nlines");
	servers.add_field("plain");
	write_seed(dir + "/servers.csv", servers.get_str());
	write_seed(dir + "/crlf.csv", "a,\"b\"\r\n,c,\r\n\"x\"\"y\",\"\"\n");
}

// The seven header bytes of an image registry input: mode, x and y offsets
// (times 130), width and height bytes, the width to fit to, the company.
std::string image_header(uint8 mode, sint8 x, sint8 y, uint8 w, uint8 h, uint8 fit, uint8 player)
{
	const char bytes[7] = { (char)mode, (char)x, (char)y, (char)w, (char)h, (char)fit, (char)player };
	return std::string(bytes, 7);
}

// A picture for the target's picture mode: two bytes a pixel, the top two
// bits of the first choosing clear, colour, company or light colour, or
// translucent. `kind_of` gives the kind of each pixel.
std::string image_picture(int w, int h, int (*kind_of)(int x, int y))
{
	std::string px;
	for(int y = 0; y < h; y++) {
		for(int x = 0; x < w; x++) {
			const int kind = kind_of(x, y);
			px += (char)((kind << 6) | ((x * 7 + y * 3) & 0x3F));
			px += (char)(x * 16 + y);
		}
	}
	return px;
}

// The run-length words of an encoded picture, low byte first.
std::string image_words(const rle_image_t &img)
{
	std::string bytes;
	for(uint16 word : img.data) {
		bytes += (char)(word & 0xFF);
		bytes += (char)(word >> 8);
	}
	return bytes;
}

void image_registry_seeds(const std::string &dir)
{
	// Pictures: an opaque square, a ring of every pixel kind around a clear
	// middle, and stripes of colour and translucent pixels (zoomable, at
	// night, fitted narrower).
	write_seed(dir + "/picture_square", image_header(1, 0, 0, 15, 15, 16, 0) + image_picture(16, 16, [](int, int) { return 1; }));
	write_seed(dir + "/picture_ring", image_header(3, -1, 1, 23, 11, 8, 5) + image_picture(24, 12, [](int x, int y) {
		const bool edge = x < 3 || y < 3 || x >= 21 || y >= 9;
		return edge ? 1 + (x + y) % 3 : 0;
	}));
	write_seed(dir + "/picture_stripes_night", image_header(0x10 | 0x40 | 3, 0, 0, 31, 7, 5, 15)
		+ image_picture(32, 8, [](int x, int) { return x % 4 == 0 ? 0 : x % 4 == 3 ? 3 : 1; }));
	// Run-length data as a pak image holds it: a whole 12 x 8 picture with a
	// clear hole and a translucent run beside an opaque one, and the same
	// picture trimmed to its visible box at an offset.
	std::vector<uint32> pixels(12 * 8);
	for(int y = 0; y < 8; y++) {
		for(int x = 0; x < 12; x++) {
			const bool hole = x >= 4 && x < 7 && y >= 2 && y < 5;
			pixels[(size_t)y * 12 + x] = hole || y == 7 ? RLE_TRANSPARENT : x >= 9 ? RLE_FIRST_TRANSLUCENT + (uint32)(x * 40 + y)
				: (uint32)(x * 2048 + y * 64 + 31) & 0x7FFF;
		}
	}
	const rle_image_t whole = rle_encode(pixels, 12, 8, false);
	write_seed(dir + "/words_whole", image_header(0, 0, 0, 4, 8, 12, 1) + image_words(whole));
	const rle_image_t trimmed = rle_encode(pixels, 12, 8, true);
	write_seed(dir + "/words_trimmed_zoomable", image_header(2, (sint8)trimmed.x, (sint8)trimmed.y, (uint8)(trimmed.w / 3),
		(uint8)trimmed.h, 6, 2) + image_words(trimmed));
}

void height_map_seeds(const std::string &dir)
{
	// One small gradient image in every format the height-map loader reads:
	// P6 with a comment, 8-bit bitmaps bottom-up and top-down, RLE8 with
	// runs, a literal, a move and an early end, and 24-bit bitmaps.
	namespace hmi = height_map_image;
	const int w = 5, h = 3;
	std::vector<uint32> rgb;
	std::vector<uint8> indices;
	std::vector<uint32> palette;
	for(int i = 0; i < 16; i++) {
		palette.push_back((uint32)(i * 17) * 0x010101u);
	}
	for(int y = 0; y < h; y++) {
		for(int x = 0; x < w; x++) {
			indices.push_back((uint8)((x + 4 * y) & 15));
			rgb.push_back((uint32)(x * 60) << 16 | (uint32)(y * 120) << 8 | (uint32)((x + y) * 30));
		}
	}
	write_seed(dir + "/ppm", hmi::ppm(w, h, rgb, "\n# height map\n5 3\n255\n"));
	write_seed(dir + "/bmp8", hmi::bmp8(w, h, palette, indices));
	write_seed(dir + "/bmp8_top_down", hmi::bmp8(w, h, palette, indices, true));
	write_seed(dir + "/bmp_rle8", hmi::bmp_rle8(w, h, palette, hmi::rle8_encode(w, h, indices)));
	write_seed(dir + "/bmp_rle8_escapes", hmi::bmp_rle8(w, h, palette, std::string("\2\7\0\3\1\2\3\0\0\2\1\1\3\11\0\1", 16)));
	write_seed(dir + "/bmp24", hmi::bmp24(w, h, rgb));
	write_seed(dir + "/bmp24_top_down", hmi::bmp24(w, h, rgb, true));
}

// The savegame chooser's cache as the chooser writes it: no record, a few
// records (one with a text the stream splits), and the selector byte 0.
void savegame_cache_seeds(const std::string &dir)
{
	const std::string file = dir + "/.cache_scratch.xml";
	struct
	{
		const char *name;
		std::vector<std::pair<const char *, sve_info_t>> records;
	} seeds[] = {
		{ "empty", {} },
		{ "three_games",
		  { { "save/Northport 1950.sve", sve_info_t("pak.demo", 1780000000, 412345) },
		    { "save/autosave.sve", sve_info_t("pak.demo", 1780003600, 98304) },
		    { "save/other.sve", sve_info_t("pak.other", 1, 0) } } },
		{ "split_texts", { { "save/a]]>b.sve", sve_info_t("p]]>q", -1, 2147483647) } } },
	};
	for(auto &seed : seeds) {
		loadsave_frame_t::cache_t table;
		for(auto &r : seed.records) {
			table.put(r.first, new sve_info_t(r.second));
		}
		if(!loadsave_frame_t::write_cache_file(file.c_str(), table, false)) {
			fprintf(stderr, "%s: cannot write\n", file.c_str());
			status = 1;
		}
		loadsave_frame_t::free_records(table);
		write_seed(dir + "/" + seed.name, std::string(1, '\0') + read_whole(file));
		remove(file.c_str());
	}
}

} // namespace

int main(int argc, char **argv)
{
	if(argc != 2) {
		fprintf(stderr, "usage: %s OUTROOT\n", argc > 0 ? argv[0] : "mkformatseeds");
		return 2;
	}
	env_t::init();
	const std::string root = argv[1];
	struct { const char *target; void (*write)(const std::string &); } targets[] = {
		{ "loadsave_fuzz", loadsave_seeds },
		{ "settings_records_fuzz", settings_seeds },
		{ "tabfile_fuzz", tabfile_seeds },
		{ "kelvconf_fuzz", kelvconf_seeds },
		{ "translator_fuzz", translator_seeds },
		{ "font_fuzz", font_seeds },
		{ "csv_fuzz", csv_seeds },
		{ "image_registry_fuzz", image_registry_seeds },
		{ "height_map_fuzz", height_map_seeds },
		{ "savegame_cache_fuzz", savegame_cache_seeds },
	};
	if(!make_dir(root)) {
		return 1;
	}
	for(const auto &t : targets) {
		const std::string dir = root + "/" + t.target;
		if(make_dir(dir)) {
			t.write(dir);
		}
	}
	return status;
}
