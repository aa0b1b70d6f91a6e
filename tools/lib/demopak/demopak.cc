// The demo pakset: its nodes built from the painters' pictures, its
// configuration files and its English texts.

#include "demopak.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sys/stat.h>

#include "gui.h"
#include "iso.h"
#include "kelsys.h"
#include "objects.h"
#include "theme.h"
#include "pakwriter/building_nodes.h"
#include "pakwriter/crossing_sign_vehicle_nodes.h"
#include "pakwriter/goods_ground_nodes.h"
#include "pakwriter/nature_nodes.h"
#include "pakwriter/way_nodes.h"

namespace {

// Builds a complete demo pakset in memory and writes it to a folder. The *_root and *_skins
// functions turn the painters' pictures into node trees, demo_pak_files() gathers these into named
// pak files, and demo_text_files() adds the configuration and texts. write_demo_pakset() makes the
// folders, then writes the paks, then the texts, and stops at the first failure. The parts are
// tied together by object names and by table positions: the configuration refers to ways by name
// and to icons and cursors by number, so a renamed object or a reordered table needs the matching
// change in the text.
const char *const CREDIT = "Kelvadore demo pakset, drawn by its generator";

// Packs the pictures in the order given. That order is part of the data, since icons, slopes and
// directions are told apart by their position in the list.
pak_node_t image_list(const std::vector<rle_image_t> &images, bool zoomable)
{
	std::vector<pak_node_t> nodes;
	for(const rle_image_t &img : images) {
		nodes.push_back(pak_image_node(img, zoomable));
	}
	return pak_imagelist_node(std::move(nodes));
}

// Wraps the pictures as one named skin with the common credit. Tool icons and symbols keep the
// default for zoomable, while the cursors and the other pictures that lie on the map pass true.
pak_node_t skin(uint32 tag, const char *name, const std::vector<rle_image_t> &images, bool zoomable = false)
{
	return pak_skin_node(tag, name, image_list(images, zoomable), CREDIT);
}


// --- tool icons -------------------------------------------------------------------

struct icon_spec_t
{
	pictogram_t pic;
	// Tells apart tools that share a pictogram, such as the three removal tools with "", "WAY" and
	// "OBJ"; empty where the picture is enough.
	const char *label;
};

// Side length in pixels handed to tool_icon() for the icons of all four tool groups.
const int ICON_SIZE = 32;

// By general tool number.
const icon_spec_t general_icons[41] = {
	{ PIC_QUERY, "" }, { PIC_REMOVE, "" }, { PIC_RAISE, "" }, { PIC_LOWER, "" }, { PIC_SLOPE, "" },
	{ PIC_SLOPE, "NAT" }, { PIC_MARKER, "" }, { PIC_SIGNAL, "FREE" }, { PIC_POWER, "" }, { PIC_CITY, "NEW" },
	{ PIC_CITY, "+-" }, { PIC_TREE, "" }, { PIC_LIST, "ADD" }, { PIC_LIST, "INS" }, { PIC_ROAD, "" },
	{ PIC_BRIDGE, "" }, { PIC_TUNNEL, "" }, { PIC_REMOVE, "WAY" }, { PIC_POWER, "OBJ" }, { PIC_STOP, "" },
	{ PIC_SIGNAL, "" }, { PIC_DEPOT, "" }, { PIC_HOUSE, "" }, { PIC_FACTORY, "LAND" }, { PIC_FACTORY, "CITY" },
	{ PIC_FACTORY, "NEW" }, { PIC_FACTORY, "LINK" }, { PIC_HOUSE, "HQ" }, { PIC_LOCK, "" }, { PIC_CAR, "" },
	{ PIC_TREE, "WOOD" }, { PIC_STOP, "MOVE" }, { PIC_MONEY, "PUB" }, { PIC_REMOVE, "OBJ" }, { PIC_EYE, "UG" },
	{ PIC_HOUSE, "BUY" }, { PIC_ROAD, "CITY" }, { PIC_HELP, "" }, { PIC_WATER, "" }, { PIC_CLIMATE, "" },
	{ PIC_ROTATE, "" },
};

// By simple tool number (27 has no tool; 24 to 33 are commands without icons).
const icon_spec_t simple_icons[39] = {
	{ PIC_PAUSE, "" }, { PIC_FAST, "" }, { PIC_CAMERA, "" }, { PIC_FACTORY, "+" }, { PIC_UNDO, "" },
	{ PIC_PLAYER, "" }, { PIC_FAST, "YEAR" }, { PIC_FAST, "SPD" }, { PIC_ZOOM_IN, "" }, { PIC_ZOOM_OUT, "" },
	{ PIC_STOP, "COV" }, { PIC_EYE, "NAME" }, { PIC_GRID, "" }, { PIC_TREE, "SHOW" }, { PIC_HOUSE, "SHOW" },
	{ PIC_EYE, "UG" }, { PIC_ROTATE, "" }, { PIC_QUIT, "" }, { PIC_TREE, "FILL" }, { PIC_EYE, "DAY" },
	{ PIC_CAR, "TIP" }, { PIC_STOP, "PAX" }, { PIC_PLAYER, "PED" }, { PIC_CAR, "LVL" }, { PIC_NONE, "24" },
	{ PIC_NONE, "25" }, { PIC_NONE, "26" }, { PIC_NONE, "27" }, { PIC_NONE, "28" }, { PIC_NONE, "29" },
	{ PIC_NONE, "30" }, { PIC_NONE, "31" }, { PIC_NONE, "32" }, { PIC_NONE, "33" }, { PIC_SIGNAL, "RES" },
	{ PIC_PLAYER, "OWN" }, { PIC_EYE, "HIDE" }, { PIC_ROAD, "DIR" }, { PIC_MONEY, "MSG" },
};

// By dialog tool number.
const icon_spec_t dialog_icons[32] = {
	{ PIC_HELP, "" }, { PIC_OPTIONS, "" }, { PIC_MAP, "" }, { PIC_LIST, "LINE" }, { PIC_MAIL, "" },
	{ PIC_MONEY, "" }, { PIC_PLAYER, "ALL" }, { PIC_EYE, "OPT" }, { PIC_OPTIONS, "SND" }, { PIC_NONE, "LANG" },
	{ PIC_PLAYER, "COL" }, { PIC_MAP, "GO" }, { PIC_LOAD, "" }, { PIC_DISK, "" }, { PIC_STOP, "LIST" },
	{ PIC_CAR, "LIST" }, { PIC_HOUSE, "LIST" }, { PIC_LIST, "GDS" }, { PIC_FACTORY, "LIST" }, { PIC_SIGHT, "LIST" },
	{ PIC_FACTORY, "EDIT" }, { PIC_HOUSE, "EDIT" }, { PIC_HOUSE, "ED" }, { PIC_TREE, "EDIT" }, { PIC_MAP, "+" },
	{ PIC_MARKER, "LIST" }, { PIC_CLIMATE, "" }, { PIC_OPTIONS, "SET" }, { PIC_HELP, "INFO" }, { PIC_OPTIONS, "THM" },
	{ PIC_MAP, "SCN" }, { PIC_HELP, "SCN" },
};

// The toolbars of the menu configuration, by toolbar number; 0 is the menu
// bar, the last the toolbar of the last used tools.
const icon_spec_t toolbar_icons[] = {
	{ PIC_NONE, "MENU" }, { PIC_RAISE, "" }, { PIC_ROAD, "" }, { PIC_RAIL, "" }, { PIC_CITY, "" },
	{ PIC_LIST, "" }, { PIC_UNDO, "LAST" },
};

// Draws one icon per table row, keeping the row number as the icon number. n must not exceed the
// table's length, because the pointer carries no size. The accent colour is common to the whole
// group.
std::vector<rle_image_t> icons(const icon_spec_t *specs, size_t n, uint16 accent)
{
	std::vector<rle_image_t> out;
	for(size_t i = 0; i < n; i++) {
		out.push_back(tool_icon(specs[i].pic, specs[i].label, accent, ICON_SIZE));
	}
	return out;
}

// The four icon sets, each with an accent colour of its own. menuconf_text() writes the icon
// number n for tool n, so a row's place in its table decides which tool shows it. The literal
// counts 41, 39 and 32 have to follow the table sizes and the loops in menuconf_text().
std::vector<pak_node_t> tool_skins()
{
	std::vector<pak_node_t> out;
	out.push_back(skin(obj_menu, "GeneralTools", icons(general_icons, 41, rgb(200, 60, 40))));
	out.push_back(skin(obj_menu, "SimpleTools", icons(simple_icons, 39, rgb(40, 120, 200))));
	out.push_back(skin(obj_menu, "DialogeTools", icons(dialog_icons, 32, rgb(40, 150, 70))));
	// Entries 1 to 6 are the icon numbers that the toolbar entries of the menu bar name in their
	// second field; entry 0 holds the place of the menu bar itself.
	out.push_back(skin(obj_menu, "BarTools", icons(toolbar_icons, sizeof(toolbar_icons) / sizeof(toolbar_icons[0]),
		rgb(120, 80, 160))));
	return out;
}


// --- cursors, symbols and map-side skins ----------------------------------------

std::vector<pak_node_t> cursor_skins(const iso_t &iso)
{
	std::vector<pak_node_t> out;
	// the marks of the tiles a tool will build on: a yellow tile outline
	out.push_back(skin(obj_cursor, "Builder", { tile_outline(iso, 0, rgb(250, 220, 40)) }, true));

	// one cursor per general tool: the tile outline with the tool's
	// pictogram floating over the tile
	std::vector<rle_image_t> cursors;
	// Walks the same table as the general icons, so cursor n belongs to general tool n, and
	// menuconf_text() can write n for both. The pictogram is used here without its label.
	for(int n = 0; n < 41; n++) {
		cursors.push_back(tool_cursor_picture(iso, general_icons[n].pic, rgb(200, 60, 40)));
	}
	out.push_back(skin(obj_cursor, "GeneralTools", cursors, true));

	// an occupied (reserved) tile: a red outline
	out.push_back(skin(obj_cursor, "Marked", { tile_outline(iso, 0, rgb(230, 40, 30)) }, true));
	return out;
}


std::vector<pak_node_t> symbol_skins()
{
	std::vector<pak_node_t> out;
	std::vector<rle_image_t> seasons;
	// Five symbols, numbered 0 to 4, as many as the seasons the trees get in nature_root().
	for(int s = 0; s < 5; s++) {
		seasons.push_back(season_symbol(s, 12));
	}
	// From here on each skin is found by its name, and except for the seasons each holds a single
	// picture.
	out.push_back(skin(obj_symbol, "Seasons", seasons));
	out.push_back(skin(obj_symbol, "MessageOptions", { caption_picture(PIC_MAIL, "NEWS", 64, 48, rgb(60, 80, 160)) }));
	out.push_back(skin(obj_symbol, "ColorOptions", { company_colour_picture(64, 24) }));
	out.push_back(skin(obj_symbol, "Logo", { caption_picture(PIC_RAIL, "KELVADORE", 64, 56, rgb(150, 40, 40)) }));
	out.push_back(skin(obj_symbol, "NewYear", { caption_picture(PIC_FAST, "NEW YEAR", 48, 48, rgb(200, 140, 20)) }));
	out.push_back(skin(obj_symbol, "NewWorld", { caption_picture(PIC_MAP, "NEW MAP", 48, 48, rgb(40, 120, 60)) }));
	out.push_back(skin(obj_symbol, "Flags", { caption_picture(PIC_MARKER, "EN", 24, 24, rgb(40, 60, 160)) }));
	out.push_back(skin(obj_symbol, "Message", { caption_picture(PIC_MAIL, "NEWS", 48, 40, rgb(60, 80, 160)) }));
	out.push_back(skin(obj_symbol, "Electricity", { symbol_image(PIC_POWER, 0, 9, false) }));
	out.push_back(skin(obj_symbol, "InTown", { symbol_image(PIC_HOUSE, 0, 9, false) }));
	out.push_back(skin(obj_symbol, "Passagiere", { symbol_image(PIC_PLAYER, rgb(40, 90, 200), 9, false) }));
	out.push_back(skin(obj_symbol, "Post", { symbol_image(PIC_MAIL, 0, 9, false) }));
	out.push_back(skin(obj_symbol, "Waren", { symbol_image(PIC_DEPOT, 0, 9, false) }));
	return out;
}


// The slope of a light-map index (the inverse of the ground's slope table).
const int single_slopes[15] = { 0, 1, 3, 4, 9, 10, 12, 13, 27, 28, 30, 31, 36, 37, 39 };

// Pictures for the map that belong to no object: the construction site, the pavement and the
// tunnel floor. The last two share one numbering of 27 slopes and must keep it the same.
std::vector<pak_node_t> misc_skins(const iso_t &iso)
{
	std::vector<pak_node_t> out;
	{
		// a construction site: bare earth, a fence round it, a heap of sand
		canvas_t c = iso.tile_canvas(24);
		paint_ground(iso, c, 0, rgb(150, 110, 70));
		const uint16 fence = rgb(230, 190, 60);
		// The fence corners stand a tenth of a tile inside the edges, listed in order round the
		// tile so that the outline below does not cross itself.
		const point_t nw = iso.at(0.1, 0.1), ne = iso.at(0.9, 0.1), se = iso.at(0.9, 0.9), sw = iso.at(0.1, 0.9);
		// y grows downwards, so subtracting goes up: posts are 6 pixels high and the rail runs at
		// 4, leaving the post tops above it.
		for(const point_t &p : { nw, ne, se, sw }) {
			c.line(p.x, p.y, p.x, p.y - 6, rgb(90, 60, 30));
		}
		c.outline({ { nw.x, nw.y - 4 }, { ne.x, ne.y - 4 }, { se.x, se.y - 4 }, { sw.x, sw.y - 4 } }, fence);
		const point_t heap = iso.at(0.45, 0.55);
		// The ellipse is centred 3 pixels above the spot on the ground, so that most of the heap
		// rises from it.
		c.fill_ellipse(heap.x, heap.y - 3, 8, 5, rgb(220, 190, 120));
		// a crane's mast and jib
		const point_t mast = iso.at(0.3, 0.3);
		// The mast covers the 22 rows above its foot. The jib lies on its top row, reaching 6
		// pixels to one side and 18 to the other.
		c.fill_rect((int)mast.x, (int)mast.y - 22, 2, 22, rgb(240, 170, 20));
		c.line(mast.x - 6, mast.y - 22, mast.x + 18, mast.y - 22, rgb(240, 170, 20));
		// The dark line is the cable, hanging 10 pixels down from the jib near its long end.
		c.line(mast.x + 14, mast.y - 22, mast.x + 14, mast.y - 12, rgb(40, 40, 40));
		out.push_back(skin(obj_miscimages, "Construction", { c.encode() }, true));
	}
	{
		// pavement under roads with a sidewalk: images 0..14 for the slopes
		// of one height level, 12 + i for the double slopes
		std::vector<rle_image_t> walk;
		const uint16 paving = rgb(176, 172, 164);
		for(int i = 0; i < 27; i++) {
			// Doubling a slope value doubles each of its base-three corner heights. Index 14 is
			// slope 39; index 15 takes single_slopes[3] = 4 and becomes 8, and index 26 becomes
			// 78. The entries 0 to 2 of the table have no doubled form here, which is why the
			// offset is 12 and not 15.
			const int slope = i < 15 ? single_slopes[i] : 2 * single_slopes[i - 12];
			// Extra room for corners raised by two height steps, with 2 pixels to spare.
			canvas_t c = iso.tile_canvas(2 * iso.get_step() + 2);
			paint_ground(iso, c, slope, paving);
			// joints of the paving slabs
			for(double t = 0.25; t < 1.0; t += 0.25) {
				// t takes 0.25, 0.5 and 0.75, which are exact in binary, so there are three joints
				// in each direction. They follow the slope and stop 0.02 short of the tile's
				// edges.
				const point_t a = iso.on_slope(slope, t, 0.02), b = iso.on_slope(slope, t, 0.98);
				c.line(a.x, a.y, b.x, b.y, shade(paving, 85));
				const point_t p = iso.on_slope(slope, 0.02, t), q = iso.on_slope(slope, 0.98, t);
				c.line(p.x, p.y, q.x, q.y, shade(paving, 85));
			}
			// One picture is added per index whatever its shape, since a skipped one would shift
			// the slopes after it.
			walk.push_back(c.encode());
		}
		out.push_back(skin(obj_miscimages, "Sidewalk", walk, true));
	}
	{
		// the floor of tunnels seen from below the surface: rock with a
		// lighter rim, by the same slope index as the pavement
		std::vector<rle_image_t> floor;
		const uint16 rock = rgb(96, 84, 72);
		for(int i = 0; i < 27; i++) {
			// The same index rule as for the pavement above; a change to one has to be made to
			// both.
			const int slope = i < 15 ? single_slopes[i] : 2 * single_slopes[i - 12];
			canvas_t c = iso.tile_canvas(2 * iso.get_step() + 2);
			paint_ground(iso, c, slope, rock);
			// The corners go round the tile in order, north, east, south, west, so the rim follows
			// the edges and not the diagonals.
			const point_t n = iso.on_slope(slope, 0.0, 0.0), e = iso.on_slope(slope, 1.0, 0.0),
				s = iso.on_slope(slope, 1.0, 1.0), w = iso.on_slope(slope, 0.0, 1.0);
			// A percentage above 100 lightens: the rock's channels 12, 10 and 9 become 16, 14 and
			// 12.
			c.outline({ n, e, s, w }, shade(rock, 140));
			floor.push_back(c.encode());
		}
		out.push_back(skin(obj_miscimages, "TunnelTexture", floor, true));
	}
	return out;
}

// --- goods ------------------------------------------------------------------------

// The three special goods every pakset has, and the freight of the goods
// chain (a forest delivering wood to a sawmill).
pak_node_t goods_root()
{
	// Other nodes refer to these goods by name: the vehicles carry "Passagiere" and "Wood", and
	// the factories exchange "Wood". The spelling must match exactly; english_text() supplies
	// display names for the first two.
	pak_node_t root = pak_root_node();
	const pak_goods_t goods[] = {
		{ "Passagiere", 100, 0, 20, 80, 255, CREDIT },
		{ "Post", 140, 0, 30, 1, 255, CREDIT },
		{ "None", 0, 0, 0, 0, 255, CREDIT },
		{ "Wood", 70, 1, 5, 1000, 255, CREDIT },
	};
	for(const pak_goods_t &g : goods) {
		root.add_child(pak_goods_node(g));
	}
	return root;
}

// --- grounds -----------------------------------------------------------------------

pak_node_t ground(const char *name, const std::vector<std::vector<rle_image_t>> &lists)
{
	// The outer vector holds the lists, the inner ones the images of a list. Water uses both
	// levels; the other grounds need one image per list.
	return pak_ground_node(name, lists, CREDIT);
}

// One image per list: the grounds whose pictures are read as image 0 of
// list n.
std::vector<std::vector<rle_image_t>> one_per_list(const std::vector<rle_image_t> &images)
{
	// Image n becomes the sole entry of list n, so five pictures give five lists. The inner braces
	// are what make a list of one.
	std::vector<std::vector<rle_image_t>> lists;
	for(const rle_image_t &img : images) {
		lists.push_back({ img });
	}
	return lists;
}

// Wall images by index: 0..10 west walls for the parts 0..10, 11..21 the
// north walls, 22 and 23 one and two levels below a west wall, 24 and 25
// below a north wall. A part is a + 3 b (front and back end heights); 9
// rises from the front to the back, 10 falls.
std::vector<rle_image_t> walls(const iso_t &iso, uint16 colour, bool masonry)
{
	std::vector<rle_image_t> out;
	for(int edge = 0; edge < 2; edge++) {
		for(int part = 0; part <= 10; part++) {
			// Undoes part = a + 3 b: part 5 gives a = 2 and b = 1.
			int a = part % 3, b = part / 3;
			// The formula would give b = 3 for parts 9 and 10, a height that does not exist, so
			// both are set by hand to a difference of one level.
			if(part == 9) {
				a = 0;
				b = 1;
			}
			else if(part == 10) {
				a = 1;
				b = 0;
			}
			// Part 0, with both heights zero, is drawn too, because leaving it out would move the
			// indices of the walls after it.
			out.push_back(wall_image(iso, edge == 1, a, b, colour, masonry));
		}
	}
	// Four more images with both ends equally high, one level and then two, bring the total to 26.
	for(int edge = 0; edge < 2; edge++) {
		out.push_back(wall_image(iso, edge == 1, 1, 1, colour, masonry));
		out.push_back(wall_image(iso, edge == 1, 2, 2, colour, masonry));
	}
	return out;
}

// Packs the four corner heights as base-three digits, so heights from 0 to 2 stay distinct.
// South-west and north-east raised by one give 1 + 9 = 10; all four raised by one give 40.
int slope_of(int sw, int se, int ne, int nw)
{
	return sw + 3 * se + 9 * ne + 27 * nw;
}

// Makes the ground nodes apart from the outside one. In most of them the list number is the lookup
// key, computed from a slope, a corner set or a climate, so the order in which pictures are pushed
// must not change.
std::vector<pak_node_t> ground_nodes(const iso_t &iso)
{
	std::vector<pak_node_t> out;

	// climate textures: water, desert, tropic, mediterranean, temperate,
	// tundra, rocky, arctic (the arctic one also serves for snow)
	const uint16 climate_colours[7] = { rgb(222, 200, 130), rgb(54, 150, 60), rgb(150, 160, 80), rgb(92, 164, 62),
		rgb(140, 150, 112), rgb(142, 136, 128), rgb(236, 240, 246) };
	// Water takes list 0, so climate_colours[k] ends up in list k + 1, and the arctic colour, k =
	// 6, in list 7.
	std::vector<rle_image_t> textures = { water_texture(iso, 0) };
	for(int k = 0; k < 7; k++) {
		// The arctic texture gets 3 where the others get 8, and the last argument differs for each
		// climate, from 100 to 106.
		textures.push_back(ground_texture(iso, climate_colours[k], k == 6 ? 3 : 8, 100 + (uint32)k));
	}
	out.push_back(ground("ClimateTexture", one_per_list(textures)));

	// light maps of the fifteen slopes of one height level
	std::vector<rle_image_t> lights;
	// The lights follow the order of single_slopes, so light n is for the slope single_slopes[n].
	for(int slope : single_slopes) {
		lights.push_back(light_map(iso, slope));
	}
	out.push_back(ground("LightTexture", one_per_list(lights)));

	// masks of the transitions: two adjacent corners, three corners, one
	// corner, two opposite corners (mask corners: 1 south-west, 2 north-west,
	// 4 north-east, 8 south-east)
	std::vector<rle_image_t> masks, shore_masks;
	// 6 is 2 + 4, the two northern corners; 14 adds the south-east; 4 is the north-east alone; 10
	// is north-west and south-east. The complement within 15 gives 9, 1, 11 and 5 for the shore.
	// Both vectors are filled in the same pass, so equal list numbers describe the same
	// transition.
	for(int corners : { 6, 14, 4, 10 }) {
		masks.push_back(transition_mask(iso, corners));
		// A shore mask is looked up by the corners that stay dry and must
		// let the water through at the others: the same transition seen
		// from the water's side. Sharing the climate masks put the water
		// on the high side of every sloped coast tile.
		shore_masks.push_back(transition_mask(iso, 15 & ~corners));
	}
	out.push_back(ground("SlopeTrans", one_per_list(masks)));
	out.push_back(ground("ShoreTrans", one_per_list(shore_masks)));

	// Both wall sets come from the same function and so share one index scheme; they differ in
	// colour and in the masonry flag.
	out.push_back(ground("Basement", one_per_list(walls(iso, rgb(160, 150, 136), true))));
	out.push_back(ground("Slopes", one_per_list(walls(iso, rgb(134, 100, 64), false))));

	// fences: west, north, both; then the same for foundations
	std::vector<rle_image_t> fences;
	// The first pass fills lists 0 to 2 with the wooden fence, the second lists 3 to 5 with the
	// grey one.
	for(int set = 0; set < 2; set++) {
		const uint16 wood = set == 0 ? rgb(150, 110, 60) : rgb(120, 120, 126);
		fences.push_back(fence_image(iso, 8, wood));
		fences.push_back(fence_image(iso, 1, wood));
		// 9 is 8 + 1, the west and the north side in one picture.
		fences.push_back(fence_image(iso, 9, wood));
	}
	out.push_back(ground("Fence", one_per_list(fences)));

	// markers: 0..7 the front edges by the corners south-west, south-east and
	// north-east; 8..15 the back edges by south-west, north-east, north-west
	std::vector<rle_image_t> markers;
	const uint16 mark = rgb(250, 230, 40);
	// The bits of f are the raised corners, lowest first: south-west, south-east, north-east. f =
	// 5 raises the first and the last, which is slope 10. The north-west corner touches neither
	// front edge and is passed as 0.
	for(int f = 0; f < 8; f++) {
		markers.push_back(tile_outline(iso, slope_of(f & 1, (f >> 1) & 1, (f >> 2) & 1, 0), mark, 4 | 2));
	}
	// Here the bits mean south-west, north-east, north-west, and the south-east corner is left at
	// 0 because no back edge meets it. g = 6 gives slope 9 + 27 = 36 and lands in list 8 + 6 = 14.
	for(int g = 0; g < 8; g++) {
		markers.push_back(tile_outline(iso, slope_of(g & 1, 0, (g >> 1) & 1, (g >> 2) & 1), mark, 8 | 1));
	}
	out.push_back(ground("Marker", one_per_list(markers)));

	// grid lines on the back edges, by the corners south-west, north-east,
	// north-west
	std::vector<rle_image_t> borders;
	// The same corner coding as for the back markers, but without the eight front entries before
	// it, so g is the list number itself.
	for(int g = 0; g < 8; g++) {
		borders.push_back(tile_outline(iso, slope_of(g & 1, 0, (g >> 1) & 1, (g >> 2) & 1), rgb(60, 80, 60), 8 | 1));
	}
	out.push_back(ground("Borders", one_per_list(borders)));

	// water by depth (lists), each with four stages of its waves
	std::vector<std::vector<rle_image_t>> water;
	// Depth chooses the list and the wave stage the image within it: four lists of four.
	for(int depth = 0; depth < 4; depth++) {
		std::vector<rle_image_t> stages;
		for(int stage = 0; stage < 4; stage++) {
			stages.push_back(water_tile(iso, depth, stage));
		}
		water.push_back(stages);
	}
	out.push_back(ground("Water", water));
	return out;
}

// One flat tile in one list. demo_pak_files() puts this node into a file of its own instead of
// among the other grounds.
pak_node_t outside_node(const iso_t &iso)
{
	canvas_t c = iso.tile_canvas();
	paint_ground(iso, c, 0, rgb(40, 44, 52), false);
	return ground("Outside", { { c.encode() } });
}

// --- buildings and factories ---------------------------------------------------

const uint16 INTRO = pak_month(1900, 1);
// The dated objects of the pakset share INTRO and RETIRE, so within that span none of them appears
// or disappears before the others.
const uint16 RETIRE = pak_month(2999, 1);

// Fills the fields that the pakset's buildings have in common. For depots and stops, extra holds
// the way type, which the toolbar entries repeat: buildings(33,1) matches type 33 with extra 1.
// Capacity and flags keep their defaults, so stops have to set them afterwards.
pak_building_t building_fields(const char *name, uint8 type, uint16 level, uint32 extra, uint8 layouts, uint8 enables)
{
	pak_building_t b;
	b.name = name;
	b.credit = CREDIT;
	b.type = type;
	b.level = level;
	b.extra_data = extra;
	b.layouts = layouts;
	b.enables = enables;
	b.intro_date = INTRO;
	b.retire_date = RETIRE;
	return b;
}

// A one-tile building with a picture for each layout.
pak_node_t one_tile_building(const iso_t &iso, const pak_building_t &b, building_look_t look,
	std::optional<pak_node_t> cursor = std::nullopt)
{
	std::vector<pak_node_t> tiles;
	// Draws as many pictures as b.layouts says and numbers the tiles by layout, so the count in
	// the node and the number of tiles cannot disagree.
	for(int layout = 0; layout < b.layouts; layout++) {
		tiles.push_back(pak_simple_tile_node((uint16)layout, building_picture(iso, look, layout)));
	}
	// The tiles and the cursor are moved into the node. Town buildings, the stone circle and the
	// factories pass no cursor.
	return pak_building_node(b, std::move(tiles), std::move(cursor));
}

pak_node_t building_cursor(const iso_t &iso, const char *name, pictogram_t pic, const char *label)
{
	// The picture function returns a list, of which the building node takes the first two entries
	// separately; it has to hold at least two.
	const std::vector<rle_image_t> c = tool_cursor_pictures(iso, pic, label, rgb(200, 60, 40));
	return pak_building_cursor_node(name, c[0], c[1]);
}

pak_node_t buildings_root(const iso_t &iso)
{
	pak_node_t root = pak_root_node();
	// the city buildings of the three kinds, for every climate on land
	struct city_t { const char *name; uint8 type; uint16 level; building_look_t look; };
	// The types 37, 38 and 39 are the three kinds of town building, with two entries each that
	// differ in level and look.
	const city_t city[] = {
		{ "Cottage", 37, 1, LOOK_COTTAGE }, { "Terraced house", 37, 3, LOOK_TERRACE },
		{ "Corner shop", 38, 1, LOOK_SHOP }, { "Office block", 38, 4, LOOK_OFFICE },
		{ "Workshop", 39, 1, LOOK_WORKSHOP }, { "Warehouse", 39, 2, LOOK_WAREHOUSE },
	};
	for(const city_t &c : city) {
		// One layout, no extra data and nothing enabled: these buildings look the same whichever
		// way they stand.
		root.add_child(one_tile_building(iso, building_fields(c.name, c.type, c.level, 0, 1, 0), c.look));
	}
	root.add_child(one_tile_building(iso, building_fields("Town hall", 5, 1, 0, 1, 0), LOOK_TOWNHALL));
	// a sight out in the country, placed only from the map editor
	root.add_child(one_tile_building(iso, building_fields("Stone circle", 2, 2, 0, 1, 0), LOOK_STONE_CIRCLE));

	// depots face the way they open to (south, east, north, west); stops
	// run along their way (north-south, east-west)
	pak_building_t road_depot = building_fields("RoadDepot", 33, 1, 1, 4, 0);
	// Four layouts make four pictures, one per opening direction. The cursor carries the same name
	// as the depot.
	root.add_child(one_tile_building(iso, road_depot, LOOK_ROAD_DEPOT, building_cursor(iso, "RoadDepot", PIC_DEPOT, "ROAD")));
	pak_building_t rail_depot = building_fields("RailDepot", 33, 1, 2, 4, 0);
	root.add_child(one_tile_building(iso, rail_depot, LOOK_RAIL_DEPOT, building_cursor(iso, "RailDepot", PIC_DEPOT, "RAIL")));

	pak_building_t bus_stop = building_fields("BusStop", 34, 1, 1, 2, 1);
	// The fields are set before the building is passed on, because one_tile_building() builds the
	// finished node from what it receives.
	bus_stop.capacity = 32;
	bus_stop.flags = 4;
	root.add_child(one_tile_building(iso, bus_stop, LOOK_BUS_STOP, building_cursor(iso, "BusStop", PIC_STOP, "BUS")));
	pak_building_t lorry_stop = building_fields("LorryStop", 34, 1, 1, 2, 4);
	lorry_stop.capacity = 64;
	lorry_stop.flags = 4;
	root.add_child(one_tile_building(iso, lorry_stop, LOOK_LORRY_STOP, building_cursor(iso, "LorryStop", PIC_STOP, "LOAD")));
	// The last argument is a set of bits: the station combines the 1 of the bus stop with the 4 of
	// the lorry stop. The extra value 2 makes it appear under buildings(34,2) in the rail toolbar.
	pak_building_t station = building_fields("TrainStation", 34, 2, 2, 2, 1 | 4);
	station.capacity = 96;
	station.flags = 4;
	root.add_child(one_tile_building(iso, station, LOOK_STATION, building_cursor(iso, "TrainStation", PIC_STOP, "RAIL")));
	// a goods shed to extend railway stations, placed in the direction
	// chosen for it
	pak_building_t shed = building_fields("FreightShed", 35, 1, 2, 4, 4);
	// Type 35 keeps the shed apart from the stops of type 34, so the rail toolbar lists it with an
	// entry of its own, buildings(35,2).
	shed.capacity = 64;
	shed.flags = 4;
	root.add_child(one_tile_building(iso, shed, LOOK_FREIGHT_SHED, building_cursor(iso, "FreightShed", PIC_STOP, "SHED")));

	// a harbour on a shore slope facing the water (south, east, north,
	// west), and an air stop at a taxiway's end
	pak_building_t harbour = building_fields("Harbour", 11, 1, water_wt, 4, 1 | 4);
	// The harbour needs four layouts because it faces one of four shores, whereas the stops that
	// run along a way manage with two.
	harbour.capacity = 64;
	harbour.flags = 4;
	root.add_child(one_tile_building(iso, harbour, LOOK_HARBOUR, building_cursor(iso, "Harbour", PIC_STOP, "PORT")));
	pak_building_t air_stop = building_fields("AirStop", 34, 1, air_wt, 2, 1);
	// Shares type 34 with the land stops; the way type in the extra data is what separates them.
	air_stop.capacity = 48;
	air_stop.flags = 4;
	root.add_child(one_tile_building(iso, air_stop, LOOK_AIR_STOP, building_cursor(iso, "AirStop", PIC_STOP, "AIR")));

	// the foundation under elevated ways
	canvas_t pillar = iso.tile_canvas(16);
	// The block stands on the middle of the tile, from 0.35 to 0.65 both ways, and is one height
	// step tall, so that it reaches the level of the way above.
	paint_block(iso, pillar, { 0.35, 0.35, 0.65, 0.65, (double)iso.get_step(), rgb(170, 170, 164), rgb(190, 190, 184), false, 0 });
	// A single picture serves the whole building, so the layout loop of one_tile_building() is not
	// needed.
	root.add_child(pak_uniform_building_node(building_fields("MonorailGround", 6, 1, 0, 1, 0), pillar.encode()));
	return root;
}

// The goods chain: a forest whose wood a sawmill takes in.
pak_node_t factories_root(const iso_t &iso)
{
	// Both ends of the chain name "Wood" as in goods_root(). The forest has a product and no
	// supplier, the sawmill a supplier and no product, so the chain begins and ends here.
	pak_node_t root = pak_root_node();
	{
		pak_factory_t f;
		f.placement = 0;
		f.productivity = 16;
		f.range = 12;
		f.map_colour = 80;
		pak_building_t b = building_fields("Timber forest", 4, 1, 0, 1, 0);
		// The empty braces are the supplier list and the last argument the product list; swapping
		// them would turn the forest into a consumer.
		root.add_child(pak_factory_node(f, one_tile_building(iso, b, LOOK_FOREST), pak_factory_smoke_node(0, 0, 0, 0, ""),
			{}, { pak_factory_product_node("Wood", 100) }));
	}
	{
		pak_factory_t f;
		f.placement = 0;
		f.productivity = 16;
		f.range = 12;
		f.map_colour = 120;
		pak_building_t b = building_fields("Sawmill", 4, 1, 0, 1, 0);
		// The reverse of the forest: one supplier entry for wood and an empty product list. As
		// there, the building comes without a cursor.
		root.add_child(pak_factory_node(f, one_tile_building(iso, b, LOOK_SAWMILL), pak_factory_smoke_node(0, 0, 0, 0, ""),
			{ pak_factory_supplier_node("Wood", 200, 0, 256) }, {}));
	}
	return root;
}


// --- scenery --------------------------------------------------------------------

std::vector<pak_node_t> image_nodes(const std::vector<rle_image_t> &images)
{
	// Unlike image_list() this returns the bare image nodes, for the tree and traffic structures
	// that keep their pictures in vectors. All of them are zoomable.
	std::vector<pak_node_t> out;
	for(const rle_image_t &img : images) {
		out.push_back(pak_image_node(img, true));
	}
	return out;
}

pak_node_t nature_root(const iso_t &iso)
{
	pak_node_t root = pak_root_node();
	// trees: five ages in the five seasons
	struct tree_spec_t { const char *name; int shape; uint16 climates; };
	// The climates are bits and may overlap: both trees grow in the temperate climate, while the
	// tropic one has the oak alone and the arctic one the spruce.
	const tree_spec_t trees[] = {
		{ "Oak", 0, mediterran_climate_bit | temperate_climate_bit | tropic_climate_bit },
		{ "Spruce", 1, temperate_climate_bit | tundra_climate_bit | rocky_climate_bit | arctic_climate_bit },
	};
	for(const tree_spec_t &t : trees) {
		pak_tree_t tree;
		tree.name = t.name;
		tree.credit = CREDIT;
		tree.climates = t.climates;
		tree.chance = 50;
		// Must equal the number of pictures in each age that tree_pictures() returns.
		tree.seasons = 5;
		// The outer list runs over the ages and the inner one over the seasons, so five of each
		// make 25 pictures per tree.
		for(const std::vector<rle_image_t> &age : tree_pictures(iso, t.shape)) {
			tree.images.push_back(image_nodes(age));
		}
		root.add_child(pak_tree_node(tree));
	}

	struct car_spec_t { const char *name; vehicle_look_t look; int kmh; };
	for(const car_spec_t &c : { car_spec_t { "Red saloon", LOOK_CAR_RED, 70 }, car_spec_t { "Blue estate", LOOK_CAR_BLUE, 60 } }) {
		pak_citycar_t car;
		car.name = c.name;
		car.credit = CREDIT;
		// The speed is stored in sixteenths of a km/h: 70 becomes 1120 and 60 becomes 960. The
		// 16-bit word holds speeds up to 4095.
		car.speed_word = (uint16)(c.kmh * 16);
		car.intro_month = INTRO;
		car.retire_month = RETIRE;
		car.images = image_nodes(vehicle_pictures(iso, c.look, false));
		root.add_child(pak_citycar_node(car));
	}

	struct walker_spec_t { const char *name; uint16 coat; };
	for(const walker_spec_t &w : { walker_spec_t { "Walker in red", rgb(190, 40, 40) }, walker_spec_t { "Walker in blue", rgb(40, 70, 170) } }) {
		pak_pedestrian_t p;
		p.name = w.name;
		p.credit = CREDIT;
		// Walkers differ by the colour of the coat alone and get no dates, unlike the cars above.
		p.images = image_nodes(pedestrian_pictures(iso, w.coat));
		root.add_child(pak_pedestrian_node(p));
	}

	// a few boulders on flat land
	pak_groundobj_t rocks;
	rocks.name = "Boulders";
	rocks.credit = CREDIT;
	rocks.climates = all_but_water_climate;
	rocks.chance = 20;
	canvas_t c = iso.tile_canvas(8);
	for(const auto &r : { std::pair<double, double> { 0.4, 0.5 }, { 0.6, 0.45 }, { 0.5, 0.62 } }) {
		const point_t p = iso.at(r.first, r.second);
		// Each boulder is a dark ellipse with a smaller light one shifted up and to the left,
		// which makes it look lit from there.
		c.fill_ellipse(p.x, p.y - 2, 5, 3.5, rgb(128, 124, 118));
		c.fill_ellipse(p.x - 1, p.y - 3, 3, 2, rgb(170, 166, 160));
	}
	// Has to come after all three boulders are drawn. It recolours their edge pixels, so the
	// shapes do not grow, and boulders that touch get one common outline.
	c.outline_visible(rgb(70, 68, 64));
	// One list with one picture: the boulders have neither directions nor seasons.
	rocks.images = { { pak_image_node(c.encode(), true) } };
	root.add_child(pak_groundobj_node(rocks));

	// deer roaming the open land and the woods, one picture per direction
	// all year
	pak_groundobj_t deer;
	deer.name = "Deer";
	deer.credit = CREDIT;
	deer.climates = mediterran_climate_bit | temperate_climate_bit | tundra_climate_bit;
	deer.chance = 50;
	// The speed is set for the deer but not for the boulders, which keep the default.
	deer.speed_kmh = 12;
	deer.trees_on_top = true;
	for(int dir = 0; dir < 8; dir++) {
		// The outer entry is the direction, 0 to 7, and the inner list has one picture because the
		// deer do not change with the seasons.
		deer.images.push_back({ pak_image_node(animal_image(iso, dir), true) });
	}
	root.add_child(pak_groundobj_node(deer));
	return root;
}

// --- vehicles -------------------------------------------------------------------

pak_node_t vehicles_root(const iso_t &iso)
{
	// Turns a table of seven vehicles into nodes. A new vehicle needs a row here, a look the
	// painter knows and, if it carries anything, goods that goods_root() defines.
	pak_node_t root = pak_root_node();
	struct spec_t
	{
		const char *name;
		uint8 waytype;
		// Name of the goods carried, spelled as in goods_root(); null for the locomotive, whose
		// capacity is 0.
		const char *freight;
		uint16 capacity, topspeed;
		// A power of 0 marks a vehicle that cannot move by itself: the coach and the timber wagon
		// depend on the locomotive.
		uint32 power, weight, price;
		uint16 running_cost;
		uint8 engine_type;
		vehicle_look_t look;
		bool loaded_look; // the loaded pictures show the load
	};
	const spec_t specs[] = {
		{ "Bus", road_wt, "Passagiere", 30, 60, 90, 8000, 40000, 25, 1, LOOK_BUS, false },
		{ "Timber lorry", road_wt, "Wood", 12, 50, 110, 7000, 45000, 30, 1, LOOK_LORRY, true },
		{ "Steam locomotive", track_wt, nullptr, 0, 90, 600, 60000, 150000, 120, 0, LOOK_LOCOMOTIVE, false },
		{ "Coach", track_wt, "Passagiere", 40, 100, 0, 20000, 40000, 15, 1, LOOK_COACH, false },
		// a flat car for logs, drawn by the steam locomotive
		{ "Timber wagon", track_wt, "Wood", 20, 90, 0, 9000, 30000, 12, 1, LOOK_TIMBER_WAGON, true },
		{ "Ferry", water_wt, "Passagiere", 60, 40, 300, 60000, 120000, 60, 1, LOOK_FERRY, false },
		{ "Propliner", air_wt, "Passagiere", 40, 350, 1200, 14000, 300000, 150, 1, LOOK_AIRCRAFT, false },
	};
	for(const spec_t &sp : specs) {
		pak_vehicle_t v;
		v.name = sp.name;
		v.credit = CREDIT;
		v.price = sp.price;
		v.capacity = sp.capacity;
		v.topspeed = sp.topspeed;
		v.weight = sp.weight;
		v.power = sp.power;
		v.running_cost = sp.running_cost;
		v.intro_date = INTRO;
		v.retire_date = RETIRE;
		v.waytype = sp.waytype;
		v.engine_type = sp.engine_type;
		v.freight = sp.freight;
		// The empty pictures are asked for without a load whatever the row says.
		v.empty_images = image_list(vehicle_pictures(iso, sp.look, false), true);
		// With loaded_look false this is the same request as the line above, so bus, coach, ferry
		// and the like look alike full or empty. The lorry and the timber wagon show their logs.
		v.loaded_images = image_list(vehicle_pictures(iso, sp.look, sp.loaded_look), true);
		root.add_child(pak_vehicle_node(v));
	}
	return root;
}

// --- ways ---------------------------------------------------------------------------

pak_node_t ways_root(const iso_t &iso)
{
	// Ways come first, then bridges and tunnels, the overhead line and the river. Their names are
	// also used outside this tree: kelvconf_text() picks the city roads and the river by name, and
	// english_text() translates several of them.
	pak_node_t root = pak_root_node();
	struct spec_t
	{
		const char *name;
		way_look_t look;
		uint8 waytype;
		uint32 topspeed, price, maintenance, max_weight;
		// Pictogram and label of the build tool's cursor; the way's own pictures come from look.
		pictogram_t pic;
		const char *label;
	};
	// the country road the cities link up with, the road cities build, and
	// the railway track
	const spec_t specs[] = {
		{ "country_road", LOOK_COUNTRY_ROAD, road_wt, 80, 12000, 600, 40, PIC_ROAD, "ROAD" },
		{ "city_road", LOOK_CITY_ROAD, road_wt, 50, 15000, 700, 40, PIC_ROAD, "CITY" },
		{ "track", LOOK_TRACK, track_wt, 120, 20000, 900, 200, PIC_RAIL, "RAIL" },
		{ "taxiway", LOOK_TAXIWAY, air_wt, 60, 10000, 300, 200, PIC_ROAD, "TAXI" },
		{ "runway", LOOK_RUNWAY, air_wt, 400, 25000, 800, 200, PIC_ROAD, "RUNW" },
	};
	for(const spec_t &sp : specs) {
		pak_way_t way;
		way.name = sp.name;
		way.credit = CREDIT;
		way.fields.waytype = sp.waytype;
		way.fields.topspeed = sp.topspeed;
		way.fields.price = sp.price;
		way.fields.maintenance = sp.maintenance;
		way.fields.max_weight = sp.max_weight;
		// The taxiway and the runway have the same way type, so this field is what sets the runway
		// apart.
		way.fields.styp = sp.look == LOOK_RUNWAY ? type_runway : type_flat;
		way.fields.intro_date = INTRO;
		way.fields.retire_date = RETIRE;
		// One call draws the whole set, which is then divided into flat, sloped and diagonal
		// pieces. They go into the back layer; the front layer is not filled here.
		const way_images_t pictures = way_pictures(iso, way_look(sp.look));
		way.back.flat = image_list(pictures.flat, true);
		way.back.slopes = image_list(pictures.slopes, true);
		way.back.diagonals = image_list(pictures.diagonals, true);
		way.cursor_images = image_list(tool_cursor_pictures(iso, sp.pic, sp.label, rgb(200, 60, 40)), true);
		root.add_child(pak_way_node(way));
	}

	// bridges and tunnels for the country road and the track
	struct crossing_way_t { const char *bridge, *tunnel; way_look_t look; uint8 waytype; uint16 speed; };
	// Each row describes a bridge and a tunnel that share way type and speed. The speeds equal
	// those of the country road and the track above, so a crossing does not slow the traffic down.
	const crossing_way_t crossings[] = {
		{ "Road bridge", "Road tunnel", LOOK_COUNTRY_ROAD, road_wt, 80 },
		{ "Rail bridge", "Rail tunnel", LOOK_TRACK, track_wt, 120 },
	};
	for(const crossing_way_t &cw : crossings) {
		pak_bridge_t bridge;
		bridge.name = cw.bridge;
		bridge.credit = CREDIT;
		bridge.fields.waytype = cw.waytype;
		bridge.fields.topspeed = cw.speed;
		bridge.fields.pillars_every = 2;
		bridge.fields.max_length = 12;
		bridge.fields.intro_date = INTRO;
		bridge.fields.retire_date = RETIRE;
		// The bridge is drawn with the look of the way it carries, so the road or track runs on
		// across it without a break.
		bridge.back = image_list(bridge_pictures(iso, way_look(cw.look)), true);
		// The label knows two cases: whatever is not a road is marked "RAIL". A third way type
		// would need a case of its own here and for the tunnel below.
		bridge.cursor_images = image_list(tool_cursor_pictures(iso, PIC_BRIDGE, cw.waytype == road_wt ? "ROAD" : "RAIL",
			rgb(200, 60, 40)), true);
		root.add_child(pak_bridge_node(bridge));

		pak_tunnel_t tunnel;
		tunnel.name = cw.tunnel;
		tunnel.credit = CREDIT;
		tunnel.fields.waytype = cw.waytype;
		tunnel.fields.topspeed = cw.speed;
		tunnel.fields.intro_date = INTRO;
		tunnel.fields.retire_date = RETIRE;
		// The tunnel pictures do not depend on the way, so the road and the rail tunnel look the
		// same and differ in name, way type, speed and cursor.
		tunnel.back = image_list(tunnel_pictures(iso), true);
		tunnel.cursor_images = image_list(tool_cursor_pictures(iso, PIC_TUNNEL, cw.waytype == road_wt ? "ROAD" : "RAIL",
			rgb(200, 60, 40)), true);
		root.add_child(pak_tunnel_node(tunnel));
	}

	// overhead wires for electric trains
	pak_way_obj_t line;
	line.name = "overhead_line";
	line.credit = CREDIT;
	// The two types differ on purpose: the wire is built on track, and its own type says what it
	// adds to that track.
	line.fields.waytype = track_wt;
	line.fields.own_wtype = overheadlines_wt;
	line.fields.topspeed = 160;
	line.fields.intro_date = INTRO;
	line.fields.retire_date = RETIRE;
	// Wires come in the same three groups as the ways, so that they can follow flat, sloped and
	// diagonal track.
	const way_images_t wires = overhead_line_pictures(iso);
	line.back.flat = image_list(wires.flat, true);
	line.back.slopes = image_list(wires.slopes, true);
	line.back.diagonals = image_list(wires.diagonals, true);
	line.cursor_images = image_list(tool_cursor_pictures(iso, PIC_POWER, "WIRE", rgb(200, 60, 40)), true);
	root.add_child(pak_way_obj_node(line));

	// the river new maps lay from the hills to the sea: a water way without
	// a build tool
	{
		pak_way_t river;
		// kelvconf_text() names this way in river_type[0]; the two spellings have to agree.
		river.name = "River";
		river.credit = CREDIT;
		river.fields.waytype = water_wt;
		river.fields.topspeed = 20;
		river.fields.price = 0;
		river.fields.maintenance = 0;
		river.fields.intro_date = INTRO;
		river.fields.retire_date = RETIRE;
		// Drawn by the same painter as the roads. No cursor images are set afterwards, in contrast
		// to the ways built by a tool.
		const way_images_t pictures = way_pictures(iso, way_look(LOOK_RIVER));
		river.back.flat = image_list(pictures.flat, true);
		river.back.slopes = image_list(pictures.slopes, true);
		river.back.diagonals = image_list(pictures.diagonals, true);
		root.add_child(pak_way_node(river));
	}
	return root;
}


// --- crossings and signals ---------------------------------------------------------

pak_node_t way_equipment_root(const iso_t &iso)
{
	// The crossing, the signal and the road signs. The last three kinds are all built from
	// pak_roadsign_t and are told apart by way type and flags.
	pak_node_t root = pak_root_node();
	{
		// the road yields to the track; the waytypes in ascending order
		pak_crossing_t c;
		c.name = "Level crossing";
		c.credit = CREDIT;
		c.waytype1 = road_wt;
		c.waytype2 = track_wt;
		// The speeds go by number with the way types: 50 for the road and 80 for the track, both
		// below what these ways allow elsewhere.
		c.maxspeed1 = 50;
		c.maxspeed2 = 80;
		c.open_animation_time = 500;
		c.closed_animation_time = 500;
		c.intro_date = INTRO;
		c.retire_date = RETIRE;
		// Each picture is wrapped in a list of its own, so the position in image_lists is the
		// position in what crossing_pictures() returns.
		for(const rle_image_t &img : crossing_pictures(iso)) {
			// one picture for summer and winter alike
			c.image_lists.push_back(image_list({ img }, true));
		}
		root.add_child(pak_crossing_node(c));
	}
	{
		pak_roadsign_t s;
		s.name = "Block signal";
		s.credit = CREDIT;
		s.price = 5000;
		// The flags decide the kind of sign: 8 for this signal, and 0, 1 and 4 for the three road
		// signs below.
		s.flags = 8;
		s.waytype = track_wt;
		s.intro_date = INTRO;
		s.retire_date = RETIRE;
		s.images = image_list(signal_pictures(iso), true);
		const std::vector<rle_image_t> cursor = tool_cursor_pictures(iso, PIC_SIGNAL, "SIG", rgb(200, 60, 40));
		// The cursor is a skin of its own inside the sign and bears the same name as the sign.
		s.cursor = pak_skin_node(obj_cursor, "Block signal", image_list(cursor, true), CREDIT);
		root.add_child(pak_roadsign_node(s));
	}
	// road signs: a traffic light (a plain sign of sixteen images, which
	// makes it a light that changes phases) and a one-way sign
	auto road_sign = [&](const char *name, uint16 flags, uint32 price, std::vector<rle_image_t> looks, const char *mark,
		uint16 colour) {
		// The lambda holds what the road signs share and adds the finished node to root itself, so
		// the order of the calls is the order in the file. It captures iso and root by reference
		// and is used within this function alone.
		pak_roadsign_t s;
		s.name = name;
		s.credit = CREDIT;
		s.price = price;
		s.flags = flags;
		s.waytype = road_wt;
		s.intro_date = INTRO;
		s.retire_date = RETIRE;
		s.images = image_list(looks, true);
		const std::vector<rle_image_t> cursor = tool_cursor_pictures(iso, PIC_SIGNAL, mark, colour);
		s.cursor = pak_skin_node(obj_cursor, name, image_list(cursor, true), CREDIT);
		root.add_child(pak_roadsign_node(s));
	};
	road_sign("Traffic light", 0, 8000, traffic_light_pictures(iso), "TL", rgb(60, 160, 60));
	std::vector<rle_image_t> one_way = signal_pictures(iso);
	// The sign reuses the signal's pictures but takes the first four, since the number of images
	// has a meaning, as with the sixteen of the traffic light.
	one_way.resize(4);
	road_sign("One-way sign", 1, 2000, one_way, "ONE", rgb(60, 60, 200));
	{
		// a private-way sign: only the companies it names may pass
		std::vector<rle_image_t> private_way = signal_pictures(iso);
		// Cut to four for the same reason as the one-way sign. The two look alike on the map and
		// differ in flags, name and cursor.
		private_way.resize(4);
		road_sign("Private-way sign", 4, 2000, private_way, "PRV", rgb(200, 140, 40));
	}
	return root;
}

std::string number_text(long v)
{
	// Large enough for a 64-bit long, which needs at most 20 characters and the closing zero.
	char buf[32];
	snprintf(buf, sizeof(buf), "%ld", v);
	return buf;
}

} // namespace


// Assembles the pak files. One iso_t with the demo's raster and tile height serves all map
// painters, so their pictures fit together; kelvconf_text() writes the same tile height into the
// configuration.
std::vector<demo_pak_file_t> demo_pak_files()
{
	const iso_t iso(DEMO_RASTER, DEMO_TILE_HEIGHT);
	std::vector<demo_pak_file_t> files;

	pak_node_t skins = pak_root_node();
	// The group is taken by value because the elements of a braced list are const. The copy can be
	// changed, and its nodes can therefore be moved into the tree.
	for(std::vector<pak_node_t> group : { gui_skin_nodes(), tool_skins(), cursor_skins(iso), symbol_skins(), misc_skins(iso) }) {
		for(pak_node_t &node : group) {
			skins.add_child(std::move(node));
		}
	}
	files.push_back({ "skins.pak", std::move(skins) });
	files.push_back({ "goods.pak", goods_root() });
	// the Outside ground in a file of its own, which the loader reads first
	// for the tile size
	pak_node_t outside = pak_root_node();
	outside.add_child(outside_node(iso));
	files.push_back({ "ground.Outside.pak", std::move(outside) });
	// the loading screen's logo, which the loader also reads first
	pak_node_t big_logo = pak_root_node();
	// The logo is delivered as quarters, which become the images of one symbol.
	big_logo.add_child(skin(obj_symbol, "BigLogo", big_logo_quarters(120, 60)));
	files.push_back({ "symbol.BigLogo.pak", std::move(big_logo) });
	pak_node_t grounds = pak_root_node();
	// The returned vector lives until the loop ends, so its nodes can be moved out instead of
	// copied.
	for(pak_node_t &node : ground_nodes(iso)) {
		grounds.add_child(std::move(node));
	}
	files.push_back({ "ground.pak", std::move(grounds) });
	files.push_back({ "ways.pak", ways_root(iso) });
	files.push_back({ "buildings.pak", buildings_root(iso) });
	files.push_back({ "factories.pak", factories_root(iso) });
	files.push_back({ "nature.pak", nature_root(iso) });
	files.push_back({ "vehicles.pak", vehicles_root(iso) });
	files.push_back({ "signals.pak", way_equipment_root(iso) });
	return files;
}


// --- configuration and texts ------------------------------------------------------

namespace {

std::string kelvconf_text()
{
	std::string t;
	t += "# Settings of the demo pakset. The program's and the user's\n";
	t += "# configuration may override all but the geometry.\n";
	t += "\n# geometry of the graphics\n";
	// Taken from the constant the pictures are drawn with. A number typed here could drift away
	// from the graphics, and slopes would no longer meet.
	t += "tile_height=" + number_text(DEMO_TILE_HEIGHT) + "\n";
	t += "height_conversion_factor=2\n";
	t += "diagonal_multiplier=724\n";
	t += "way_height_clearance=1\n";
	t += "\n# the roads cities build\n";
	// This and the next name must be those of ways in ways_root(); the river's name below
	// likewise.
	t += "city_road_type=city_road\n";
	t += "intercity_road_type=country_road\n";
	t += "\n# a new game\n";
	t += "starting_year=1950\n";
	t += "starting_month=1\n";
	t += "use_timeline=1\n";
	t += "station_coverage=2\n";
	t += "\n# the river of new maps\n";
	t += "river_type[0]=River\n";
	return t;
}

// Writes the tool tables and the toolbars. The numbers are positions in the icon tables above, so
// the three tool loops have to cover the same ranges as tool_skins().
std::string menuconf_text()
{
	std::string t;
	t += "# Tools, their icons, cursors and keys, and the toolbars of the demo pakset.\n";
	t += "# general_tool[n]=icon,cursor,sound,key  simple_tool[n] and dialog_tool[n]=icon,key\n";
	static const char *const general_keys[41] = {
		"?", "^R", "+", "-", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
		"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""
	};
	for(int n = 0; n < 41; n++) {
		// Icon and cursor both have the tool's own number, the sound is 0, and the key may be
		// empty. Tool 1 becomes "general_tool[1]=1,1,0,^R", and tool 4 ends in a comma.
		t += "general_tool[" + number_text(n) + "]=" + number_text(n) + "," + number_text(n) + ",0," + general_keys[n] + "\n";
	}
	static const char *const simple_keys[39] = {
		"P", "F", "^C", "", "^Z", "", "", "", "", "", "v", "!", "#", "%", "=", "U", "R", "^X", "", "",
		"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""
	};
	for(int n = 0; n < 39; n++) {
		// Both the icon table and the key table keep a slot for 27, so the numbers after it still
		// fit; the line is left out here alone.
		if(n == 27) {
			continue; // there is no simple tool 27
		}
		t += "simple_tool[" + number_text(n) + "]=" + number_text(n) + "," + simple_keys[n] + "\n";
	}
	for(int n = 0; n < 32; n++) {
		// Dialog tools have no keys in this pakset, so the line ends with the comma before the
		// empty field.
		t += "dialog_tool[" + number_text(n) + "]=" + number_text(n) + ",\n";
	}
	t += "\n# the menu bar\n";
	// An entry is a tool, a separator "-", or a toolbar with its number, its icon, an empty field,
	// its title and its help file. The toolbars numbered here are the ones filled further down.
	const char *const menu[] = {
		"dialog_tool[1]", "dialog_tool[13]", "dialog_tool[12]", "dialog_tool[2]", "dialog_tool[3]", "dialog_tool[4]",
		"dialog_tool[5]", "dialog_tool[6]", "dialog_tool[10]", "dialog_tool[27]", "-", "general_tool[0]", "general_tool[1]",
		"toolbar[1],1,,Landscaping tools,slopetools.txt",
		"toolbar[2],2,,Road tools,roadtools.txt",
		"toolbar[3],3,,Rail tools,railtools.txt",
		"toolbar[4],4,,Special tools,edittools.txt",
		"toolbar[5],5,,Lists,list.txt",
		"toolbar[LAST_USED],6",
		"-", "simple_tool[0]", "simple_tool[1]", "simple_tool[8]", "simple_tool[9]", "simple_tool[16]", "dialog_tool[0]",
		"dialog_tool[28]",
	};
	int i = 0;
	for(const char *e : menu) {
		// The position is counted and not written in the table, so entries can be inserted freely.
		// "toolbar[1],1,,Landscaping tools,slopetools.txt" is the fourteenth entry and gets
		// toolbar[0][13].
		t += "toolbar[0][" + number_text(i++) + "]=" + e + "\n";
	}
	struct bar_t { int nr; std::vector<const char *> entries; };
	// nr must match a toolbar[n] entry of the menu bar. Besides single tools there are entries
	// such as bridges(1) or signs(2), which stand for the objects of a way type: 1 in the road
	// toolbar, 2 in the rail toolbar.
	const bar_t bars[] = {
		{ 1, { "general_tool[2]", "general_tool[3]", "general_tool[5]", "general_tool[6]", "general_tool[11]", "general_tool[30]" } },
		{ 2, { "ways(1,0)", "general_tool[36]", "bridges(1)", "tunnels(1)", "signs(1)", "buildings(34,1)", "buildings(33,1)",
			"general_tool[17],,,1" } },
		{ 3, { "ways(2,0)", "bridges(2)", "tunnels(2)", "signs(2)", "wayobjs(2)", "buildings(34,2)", "buildings(35,2)", "buildings(33,2)", "general_tool[17],,,2" } },
		{ 4, { "general_tool[9]", "general_tool[10]", "general_tool[22]", "general_tool[23]", "general_tool[24]",
			"general_tool[26]", "general_tool[27]", "general_tool[29]", "dialog_tool[26]", "dialog_tool[24]",
			"dialog_tool[20]", "dialog_tool[21]", "dialog_tool[22]", "dialog_tool[23]" } },
		{ 5, { "dialog_tool[14]", "dialog_tool[15]", "dialog_tool[16]", "dialog_tool[17]", "dialog_tool[18]", "dialog_tool[19]",
			"dialog_tool[25]" } },
	};
	for(const bar_t &bar : bars) {
		t += "\n";
		// Counting starts again for each toolbar, since the second index is a position within that
		// bar.
		int k = 0;
		for(const char *e : bar.entries) {
			t += "toolbar[" + number_text(bar.nr) + "][" + number_text(k++) + "]=" + e + "\n";
		}
	}
	return t;
}

std::string cityrules_text()
{
	// A rule is a square with an odd side, so that it has a centre. In house_1 the s lies directly
	// beside the centre; house_3 needs a 5 by 5 square because its road is two squares away, with
	// a house between. The literals join into one string, so each line has to bring its own line
	// break.
	return
		"# How the cities of the demo pakset grow. Each rule is a square of\n"
		"# rows separated by a blank; the centre is the square to build on.\n"
		"# s road, S no road, n natural ground, h house, H no house, . any\n"
		"cluster_factor=10\n"
		"renovation_percentage=25\n"
		"minimum_building_density=25\n"
		"\n"
		"ind_start_score=0\n"
		"ind_near_res=-8\n"
		"ind_near_com=0\n"
		"ind_near_ind=8\n"
		"com_start_score=-10\n"
		"com_near_res=1\n"
		"com_near_com=8\n"
		"com_near_ind=1\n"
		"res_start_score=0\n"
		"res_near_res=8\n"
		"res_near_com=0\n"
		"res_near_ind=-8\n"
		"\n"
		"# a house beside a road\n"
		"house_1.chance=0\n"
		"house_1=.s. ... ...\n"
		"# a house on a corner between two roads\n"
		"house_2.chance=2\n"
		"house_2=ss. s.. ...\n"
		"# a house behind a house on the road\n"
		"house_3.chance=6\n"
		"house_3=..s.. ..h.. ..... ..... .....\n"
		"\n"
		"# a road leading on from a road's end into open land\n"
		"road_1.chance=0\n"
		"road_1=.s. S.S .n.\n"
		"# a side road from a street lined with houses\n"
		"road_2.chance=4\n"
		"road_2=hsh ... .n.\n"
		"# a crossing a block further on\n"
		"road_3.chance=10\n"
		"road_3=..s.. ..s.. ..... ..n.. .....\n";
}

std::string speedbonus_text()
{
	// After the name come pairs of year and speed in rising order of years: the road has 50 from
	// 1930, 80 from 1960 and 110 from 2000. The maglev line has a single pair.
	return
		"# Reference speeds (km/h) by year for each way type: year,speed[,year,speed]\n"
		"road=1930,50,1960,80,2000,110\n"
		"track=1930,70,1960,110,2000,160\n"
		"water=1930,20,2000,35\n"
		"air=1930,200,2000,700\n"
		"monorail_track=1960,150,2000,250\n"
		"maglev_track=1990,300\n"
		"tram_track=1930,35,2000,60\n"
		"narrowgauge_track=1930,45,2000,70\n";
}

// The pakset's English texts: the display names of its objects. The file
// starts with the paragraph sign that marks it as UTF-8.
std::string english_text()
{
	// The two bytes are one character in UTF-8. No line break follows, so the heading appended
	// below shares the first line with the mark.
	std::string t = "\xC2\xA7";
	// The left side is the key and must be spelled as the object or word is in the program or the
	// nodes above; the right side is what players read.
	const char *const pairs[][2] = {
		{ "Passagiere", "Passengers" },
		{ "Post", "Mail" },
		{ "mediterran", "Mediterranean" },
		{ "tropic", "Tropical" },
		{ "Oktober", "October" },
		{ "country_road", "Country road" },
		{ "city_road", "City road" },
		{ "track", "Railway track" },
		{ "overhead_line", "Overhead line" },
		{ "RoadDepot", "Road depot" },
		{ "RailDepot", "Railway depot" },
		{ "BusStop", "Bus stop" },
		{ "LorryStop", "Lorry loading bay" },
		{ "TrainStation", "Railway station" },
		{ "FreightShed", "Goods shed" },
		{ "MonorailGround", "Elevated way foundation" },
		{ "Harbour", "Harbour" },
		{ "AirStop", "Air stop" },
		{ "taxiway", "Taxiway" },
		{ "runway", "Runway" },
		{ "Propliner", "Propeller airliner" },
	};
	t += "# English names of the demo pakset's objects\n";
	for(const auto &p : pairs) {
		// Key and text take one line each, giving "Post" and then "Mail". A missing line would
		// shift all pairs after it. The first operand is made a string because two character
		// pointers cannot be added.
		t += std::string(p[0]) + "\n" + p[1] + "\n";
	}
	return t;
}

// Names for the cities of a new map, one a line.
std::string city_names_text()
{
	static const char *const names[] = {
		"Ashford Vale", "Brindlemoor", "Caxton Bay", "Dunmere", "Elderbridge", "Fallowmead", "Glenhollow",
		"Harrowgate End", "Ivybank", "Juniper Cross", "Kestrel Down", "Larkspur", "Millbrook", "Northwick",
		"Oakhurst", "Pebblestone", "Quarry Hill", "Rushford", "Saltmarsh", "Thornbury", "Upperfield",
		"Valemont", "Westerleigh", "Yarrowby", "Zephyr Point",
	};
	// The heading begins with #, like the comment lines of the other text files.
	std::string t = "# City names of the demo pakset\n";
	for(const char *n : names) {
		t += std::string(n) + "\n";
	}
	return t;
}

bool make_folder(const std::string &path, std::string &error)
{
	// An existing folder counts as success, so the pakset can be written again over an earlier
	// one. Only the last part of the path is made, so the folder above must exist.
	if(mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
		error = "cannot make the folder " + path + ": " + strerror(errno);
		return false;
	}
	return true;
}

bool write_text(const std::string &path, const std::string &text, std::string &error)
{
	// a failed run leaves no half-written file
	if(dr_replace_file(path.c_str(), text.data(), text.size()) != 0) {
		error = "cannot write " + path + ": " + strerror(errno);
		return false;
	}
	return true;
}

} // namespace


std::vector<demo_text_file_t> demo_text_files()
{
	// The names are relative to the pakset's folder. write_demo_pakset() makes "config" and "text"
	// and no other subfolder, so a file in a new one needs a make_folder() call there.
	return {
		{ "config/kelvconf.tab", kelvconf_text() },
		{ "config/menuconf.tab", menuconf_text() },
		{ "config/cityrules.tab", cityrules_text() },
		{ "config/speedbonus.tab", speedbonus_text() },
		{ "text/en.tab", english_text() },
		{ "text/citylist_en.txt", city_names_text() },
	};
}


bool write_demo_pakset(const std::string &folder, std::string &error)
{
	std::string base = folder;
	// Drops trailing slashes, so "demo//" becomes "demo" and the joined paths have one slash. The
	// size test keeps a plain "/" from becoming empty.
	while(base.size() > 1 && base.back() == '/') {
		base.pop_back();
	}
	// The base folder has to come first, as the others lie inside it. Evaluation stops at the
	// first failure, so error holds the reason for that one.
	if(!make_folder(base, error) || !make_folder(base + "/config", error) || !make_folder(base + "/text", error)) {
		return false;
	}
	// The whole set is built before the first file is written, so its nodes are all in memory at
	// once.
	for(const demo_pak_file_t &file : demo_pak_files()) {
		const std::string path = base + "/" + file.name;
		// The writer reports its reason separately, and the message for the caller puts the path
		// in front of it.
		std::string why;
		if(!pak_writer_t::write_file(path, file.root, pak_writer_t::NEWEST_VERSION, &why)) {
			error = "cannot write " + path + ": " + why;
			return false;
		}
	}
	for(const demo_text_file_t &file : demo_text_files()) {
		// write_text() has already filled in error. Files written before a failure stay in the
		// folder.
		if(!write_text(base + "/" + file.name, file.text, error)) {
			return false;
		}
	}
	return true;
}
