// The windows of a ground and of a map object: the text follows the shown
// thing and resizes the window only when it changed, the title colour
// follows the first object's owner, the place survives a map rotation, the
// go-to check sees a fine scroll, and the windows drawn.

#include <gtest/gtest.h>

#ifdef KEL_HAVE_GAME_FONT

#include <string>

#include "display/viewport.h"
#include "gui/obj_info.h"
#include "gui/window_services_gui.h"
#include "ifc/window_services.h"
#include "info_windows_fixture.h"
#include "utils/palette.h"

namespace {

class ObjInfoTest : public info_windows_test_t
{
};

} // namespace


TEST_F(ObjInfoTest, AGroundWindowGrowsAtTheNextFrameWhenItsTextGrowsAndOnlyThen)
{
	grund_t *gr = w->surface(koord(4, 8));
	grund_info_t win(gr);
	const scr_size first = win.get_windowsize();
	const std::string text = win.get_text();
	for(int frame = 0; frame < 3; frame++) {
		win.draw(scr_coord(0, 0), win.get_windowsize());
		EXPECT_EQ(win.get_windowsize(), first) << "an unchanged text resized the window";
		EXPECT_EQ(win.get_text(), text);
	}
	// a road on the ground: its name and its own text come first
	weg_t *way = weg_t::alloc(road_wt);
	way->set_desc(road(2)->get_weg(road_wt)->get_desc());
	gr->neuen_weg_bauen(way, ribi_t::northsouth, other);
	EXPECT_EQ(win.get_windowsize(), first) << "resized before it was drawn";
	win.draw(scr_coord(0, 0), win.get_windowsize());
	EXPECT_GT(win.get_windowsize().h, first.h);
	EXPECT_NE(std::string(win.get_text()).find(way->get_name()), std::string::npos) << win.get_text();
	EXPECT_EQ(win.get_owner(), other) << "the title colour follows the way's owner";
}


TEST_F(ObjInfoTest, AGroundWindowTakesTheTitleColourOfItsFirstObjectsOwner)
{
	grund_info_t plain(w->surface(koord(4, 8)));
	EXPECT_EQ(plain.get_owner(), nullptr);
	grund_info_t win(road(3));
	EXPECT_EQ(win.get_owner(), company);
	road(3)->obj_bei(0)->set_owner(other);
	win.draw(scr_coord(0, 0), win.get_windowsize());
	EXPECT_EQ(win.get_owner(), other);
}


TEST_F(ObjInfoTest, AfterAMapRotationTheGroundWindowStillShowsTheSamePlace)
{
	window_services_gui_t gui;
	set_window_services(&gui);
	grund_t *gr = road(3);
	grund_info_t *win = new grund_info_t(gr);
	create_win(10, 10, win, wt_info, (ptrdiff_t)gr);
	world().rotate90();
	EXPECT_EQ(win->get_weltpos(false), gr->get_pos());
	EXPECT_EQ(world().lookup(win->get_weltpos(false)), gr);
	set_window_services(nullptr);
}


TEST_F(ObjInfoTest, TheWindowIsAtItsPlaceOnlyWithoutAFineScroll)
{
	grund_t *gr = road(3);
	grund_info_t win(gr);
	viewport_t *vp = world().get_viewport();
	vp->change_world_position(gr->get_pos());
	const struct { sint16 x_off, y_off; bool there; } cases[] = {
		{ 0, 0, true }, { 3, 0, false }, { 0, -2, false },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.x_off << "," << c.y_off);
		vp->set_x_off(c.x_off);
		vp->set_y_off(c.y_off);
		EXPECT_EQ(win.is_weltpos(), c.there);
	}
	vp->set_x_off(0);
	vp->set_y_off(0);
	vp->change_world_position(w->surface(koord(12, 2))->get_pos());
	EXPECT_FALSE(win.is_weltpos());
}


TEST_F(ObjInfoTest, AnObjectWindowFollowsItsObjectsText)
{
	roadsign_t *sign = place_sign(4, one_way, company);
	obj_infowin_t win(sign);
	EXPECT_EQ(win.get_owner(), company);
	const scr_size first = win.get_windowsize();
	win.draw(scr_coord(0, 0), first);
	EXPECT_EQ(win.get_windowsize(), first);
	// the sign learns of a junction ahead: its text gets a line more
	make_junction(3);
	sign->show_info();
	win.draw(scr_coord(0, 0), first);
	EXPECT_NE(std::string(win.get_text()).find("intersection"), std::string::npos) << win.get_text();
}


TEST_F(ObjInfoTest, WindowsDrawnForAPersonToLookAt)
{
	roadsign_t *sign = place_sign(6, one_way, company);
	const struct { gui_frame_t *win; const char *file; uint32 pinned; } cases[] = {
		// pinned after looking at the pictures
		{ new grund_info_t(road(3)), "ground_info.bmp", 902865195u },
		{ new obj_infowin_t(sign), "obj_info.bmp", 3341126011u },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.file);
		EXPECT_EQ(picture_of(c.win, (ptrdiff_t)c.win, c.file), c.pinned);
	}
}

#endif
