// The one seam between the game and the windows: the default that stands in
// for an absent window layer, the installing of another, and the game's calls
// through it.

#include "ifc/window_services.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "kelconvoi.h"
#include "kelline.h"
#include "kellinemgmt.h"
#include "player/kelplay.h"
#include "support/fake_window_services.h"
#include "support/map_objects.h"
#include "support/test_world.h"

namespace {

TEST(WindowServices, WithoutAWindowLayerEveryServiceAnswersNo)
{
	// No fake is alive here, so this reference is to the default services.
	window_services_t &none = window_services();
	EXPECT_EQ(none.count_windows(), 0u);
	EXPECT_FALSE(none.rdwr_windows(nullptr)) << "the caller writes the empty window section itself";
	EXPECT_EQ(none.create_toolbar_window("Main", "", 0, false), nullptr);
	// 77 is a marker value: the call may write through this argument, so finding 77 afterwards
	// shows that a refusal left it alone.
	system_color_t colour = 77;
	EXPECT_FALSE(none.theme_text_color(window_services_t::THEME_HIGHLIGHT, colour));
	EXPECT_EQ(colour, 77) << "the caller keeps its palette colour";
}


TEST(WindowServices, AnInstalledLayerStandsInUntilItGoes)
{
	// Kept to compare by address later, which tells the default apart from a fake that gives the
	// same answers.
	window_services_t *none = &window_services();
	{
		fake_window_services_t outer;
		outer.on_count_windows = [] { return 3u; };
		EXPECT_EQ(&window_services(), &outer);
		{
			// Constructing a fake installs it over the current one. This one has no count hook and
			// answers 0 where outer answers 3, so the count tells which of the two is asked.
			fake_window_services_t inner;
			EXPECT_EQ(window_services().count_windows(), 0u);
		}
		EXPECT_EQ(window_services().count_windows(), 3u) << "the services before come back";
		// Null selects the default services, so window_services() still has an object to refer to.
		set_window_services(nullptr);
		EXPECT_EQ(&window_services(), none);
		// Outer is installed again before its scope ends, so its destructor starts from the state
		// its constructor left.
		set_window_services(&outer);
	}
	EXPECT_EQ(&window_services(), none);
}


class GameCallsWindows : public ::testing::Test
{
protected:
	// Declared before the fake, so the world is built before it is installed and torn down after
	// it has gone; neither reaches the hooks.
	test_world_t w{ 8, 8, no_textures() };
	fake_window_services_t windows;
	// Takes object addresses and window keys alike, in call order. They are for comparing only, as
	// the object behind one may already be deleted.
	std::vector<const void *> closed;
	std::vector<convoi_t *> convoy_windows;
	std::vector<linehandle_t> line_windows;

	static test_world_t::options_t no_textures()
	{
		test_world_t::options_t o;
		o.textures = false;
		return o;
	}

	void SetUp() override
	{
		windows.on_close_object_windows = [this](obj_t *obj) { closed.push_back(obj); };
		windows.on_close_windows_of = [this](const void *magic) { closed.push_back(magic); };
		windows.on_open_convoi_window = [this](convoi_t *cnv) { convoy_windows.push_back(cnv); };
		windows.on_open_line_window = [this](player_t *, const linehandle_t &line) { line_windows.push_back(line); };
	}

	player_t *company() { return w.world().get_player(0); }
};


TEST_F(GameCallsWindows, AnObjectThatGoesClosesTheWindowsUnderItsAddress)
{
	test_obj_t *obj = new test_obj_t(obj_t::baum, "tree");
	obj->set_flag(obj_t::not_on_map);
	// Taken as a number before the delete, because the pointer's value may not be used afterwards.
	const uintptr_t address = (uintptr_t)obj;
	delete obj;
	ASSERT_EQ(closed.size(), 1u);
	EXPECT_EQ((uintptr_t)closed[0], address);

	closed.clear();
	{
		// The block ends the list's life here, so its destructor has run before the count is
		// checked.
		kellinemgmt_t lines;
	}
	EXPECT_EQ(closed.size(), 1u) << "a line list closes its window when it goes";
}


TEST_F(GameCallsWindows, AConvoyOutsideItsDepotOpensItsOwnWindow)
{
	convoi_t *cnv = new convoi_t(company());
	cnv->open_info_window();
	EXPECT_TRUE(convoy_windows.empty()) << "in its depot the depot's window shows it";
	cnv->set_state(convoi_t::DRIVING);
	cnv->open_info_window();
	// Stops the test on a wrong count, so that element 0 is not read from an empty vector.
	ASSERT_EQ(convoy_windows.size(), 1u);
	EXPECT_EQ(convoy_windows[0], cnv);
	// The convoy was never put on the map, so the driving state is taken back before it is
	// destroyed.
	cnv->set_state(convoi_t::INITIAL);
	cnv->destroy();
}


TEST_F(GameCallsWindows, TheLineListShowsALineInTheCompanysLineWindow)
{
	kellinemgmt_t &lines = company()->get_line_list();
	const linehandle_t line = lines.create_line(kelline_t::truckline, company());
	lines.show_lineinfo(company(), line);
	ASSERT_EQ(line_windows.size(), 1u);
	EXPECT_EQ(line_windows[0], line);
}

} // namespace
