// The default GUI theme: its configuration file and its skin pak.

#include "theme.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "gui.h"
#include "kelsys.h"

const char *const DEMO_THEME_FILE = "themes.tab";
const char *const DEMO_THEME_SKIN_PAK = "kelvadore-skin.pak";

namespace {

const char *const CREDIT = "Kelvadore default theme, drawn by its generator";

void append(std::vector<rle_image_t> &to, const std::vector<rle_image_t> &more)
{
	to.insert(to.end(), more.begin(), more.end());
}

pak_node_t skin(uint32 tag, const char *name, const std::vector<rle_image_t> &images)
{
	std::vector<pak_node_t> nodes;
	for(const rle_image_t &img : images) {
		nodes.push_back(pak_image_node(img, false));
	}
	return pak_skin_node(tag, name, pak_imagelist_node(std::move(nodes)), CREDIT);
}

} // namespace


std::vector<pak_node_t> gui_skin_nodes()
{
	std::vector<pak_node_t> out;

	// buttons: three states of nine tiles, then the two states of the
	// coloured button
	std::vector<rle_image_t> button;
	append(button, frame_tiles(TILE_BUTTON));
	append(button, frame_tiles(TILE_BUTTON_PRESSED));
	append(button, frame_tiles(TILE_BUTTON_DISABLED));
	append(button, frame_tiles(TILE_COLOUR_BUTTON));
	append(button, frame_tiles(TILE_COLOUR_BUTTON_PRESSED));
	out.push_back(skin(obj_menu, "Button", button));

	std::vector<rle_image_t> round;
	append(round, frame_tiles(TILE_ROUND));
	append(round, frame_tiles(TILE_ROUND_PRESSED));
	append(round, frame_tiles(TILE_ROUND_DISABLED));
	out.push_back(skin(obj_menu, "Roundbutton", round));

	out.push_back(skin(obj_menu, "Checkbutton", { check_box(0, 10), check_box(1, 10), check_box(2, 10) }));
	out.push_back(skin(obj_menu, "Posbutton", { pos_button(0, 14, 12), pos_button(1, 14, 12), pos_button(2, 14, 12) }));

	// scroll bar: left and right arrows (three states each), the horizontal
	// track and knob, up and down arrows, the vertical track and knob
	const int sb = 14;
	std::vector<rle_image_t> scroll;
	for(int state = 0; state < 3; state++) {
		scroll.push_back(arrow_button(0, state, sb));
	}
	for(int state = 0; state < 3; state++) {
		scroll.push_back(arrow_button(1, state, sb));
	}
	for(int piece = 0; piece < 3; piece++) {
		scroll.push_back(scroll_piece(false, false, piece, sb));
	}
	for(int piece = 0; piece < 3; piece++) {
		scroll.push_back(scroll_piece(false, true, piece, sb));
	}
	for(int state = 0; state < 3; state++) {
		scroll.push_back(arrow_button(2, state, sb));
	}
	for(int state = 0; state < 3; state++) {
		scroll.push_back(arrow_button(3, state, sb));
	}
	for(int piece = 0; piece < 3; piece++) {
		scroll.push_back(scroll_piece(true, false, piece, sb));
	}
	for(int piece = 0; piece < 3; piece++) {
		scroll.push_back(scroll_piece(true, true, piece, sb));
	}
	out.push_back(skin(obj_menu, "Scrollbar", scroll));

	out.push_back(skin(obj_menu, "Divider", divider_tiles()));
	out.push_back(skin(obj_menu, "Editfield", frame_tiles(TILE_FIELD)));
	out.push_back(skin(obj_menu, "Listbox", frame_tiles(TILE_LIST)));
	out.push_back(skin(obj_menu, "Back", frame_tiles(TILE_BACK)));

	std::vector<rle_image_t> gadgets;
	for(int code = 0; code < 9; code++) {
		gadgets.push_back(gadget_image(code, 16));
	}
	out.push_back(skin(obj_menu, "Gadget", gadgets));
	return out;
}


std::string demo_theme_text()
{
	std::string t;
	t += "# The default theme: window pictures from its skin pak, sizes taken\n";
	t += "# from them, a blue title bar and shadows under the windows.\n";
	t += "name=Kelvadore\n";
	t += std::string("themeimages=") + DEMO_THEME_SKIN_PAK + "\n";
	t += "gui_titlebar_height=16\n";
	t += "gui_frame_left=10\n";
	t += "gui_frame_top=10\n";
	t += "gui_frame_right=10\n";
	t += "gui_frame_bottom=10\n";
	t += "gui_hspace=4\n";
	t += "gui_vspace=4\n";
	t += "gui_button_width=92\n";
	t += "gui_button_height=14\n";
	t += "gui_drop_shadows=1\n";
	t += "default_window_title_color=#3A5A8C\n";
	t += "front_window_text_color=#FFFFFF\n";
	t += "bottom_window_text_color=#D0D0D0\n";
	t += "bottom_window_darkness=25\n";
	// Emphasised text (the keys of the keyboard help, the banner's lines)
	// stands on the light grey window background: dark blue, not white.
	t += "gui_color_text_highlight=#1E3C78\n";
	// Links and headings alike: dark green.
	t += "gui_color_text_title=#1E5A14\n";
	// The skin's edit fields are white: their text and beam are dark.
	t += "gui_color_edit_text=#000000\n";
	t += "gui_color_edit_beam=#000000\n";
	return t;
}


bool write_demo_theme(const std::string &folder, std::string &error)
{
	std::string base = folder;
	while(base.size() > 1 && base.back() == '/') {
		base.pop_back();
	}
	if(mkdir(base.c_str(), 0755) != 0 && errno != EEXIST) {
		error = "cannot make the folder " + base + ": " + strerror(errno);
		return false;
	}

	pak_node_t root = pak_root_node();
	for(pak_node_t &node : gui_skin_nodes()) {
		root.add_child(std::move(node));
	}
	// pak_writer_t and dr_replace_file both write beside the target and
	// rename over it, so a failed run leaves no half-written file
	const std::string pak = base + "/" + DEMO_THEME_SKIN_PAK;
	std::string why;
	if(!pak_writer_t::write_file(pak, root, pak_writer_t::NEWEST_VERSION, &why)) {
		error = "cannot write " + pak + ": " + why;
		return false;
	}

	const std::string tab = base + "/" + DEMO_THEME_FILE;
	const std::string text = demo_theme_text();
	if(dr_replace_file(tab.c_str(), text.data(), text.size()) != 0) {
		error = "cannot write " + tab + ": " + strerror(errno);
		return false;
	}
	return true;
}
