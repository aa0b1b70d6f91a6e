// The signal spacing window: it shows the values of its company, hands every
// change to the sign tool for that company only, keeps the spacing within
// 1..50, and the window drawn.

#include "gui/signal_spacing.h"

#include <gtest/gtest.h>

#ifdef KEL_HAVE_GAME_FONT

#include <memory>

#include "keltool_roadsign.h"
#include "kelworld.h"
#include "network/memory_rw.h"
#include "player/kelplay.h"
#include "support/test_world.h"
#include "tool_options_fixture.h"

namespace {

// Runs the signal spacing window against a real tool object in a 4 by 4 world with two companies,
// 0 and 3. The window reads its company's values from the tool when it is built, and each click or
// typed number writes them back, so tests compare the window, the tool's values per company and
// the tool's current values. The window also keeps its values in static members, which outlive a
// test; SetUp therefore sets them anew. Windows are closed before the world with their companies
// goes away.
class SignalSpacing : public tool_options_test_t
{
protected:
	std::unique_ptr<test_world_t> w;
	tool_build_roadsign_t tool;
	player_t *first = nullptr, *third = nullptr;

	void SetUp() override
	{
		tool_options_test_t::SetUp();
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(4, 4, o);
		first = w->world().get_player(0);
		// A non-null result ends the setup here, before third is fetched from a slot that was not
		// filled.
		ASSERT_EQ(w->world().init_new_player(3, 1), nullptr);
		third = w->world().get_player(3);
		signal_spacing_frame_t::signal_spacing = 2;
		signal_spacing_frame_t::remove = true;
		signal_spacing_frame_t::replace = true;
	}

	void TearDown() override
	{
		destroy_all_win(true);
		w.reset();
		tool_options_test_t::TearDown();
	}

	struct values_t { uint8 spacing; bool remove, replace; };
	values_t values_of(player_t *p) const
	{
		// Zeroed first because get_values hands its results back through the three reference
		// parameters.
		values_t v{};
		tool.get_values(p, v.spacing, v.remove, v.replace);
		return v;
	}
};

} // namespace


TEST_F(SignalSpacing, ACompanySeesItsOwnLastValues)
{
	tool.set_values(first, 7, false, true);
	tool.set_values(third, 12, true, false);
	signal_spacing_frame_t win(third, &tool);
	EXPECT_EQ(win.get_spacing().get_value(), 12);
	EXPECT_EQ(win.get_spacing().get_min_value(), 1);
	EXPECT_EQ(win.get_spacing().get_max_value(), 50);
	EXPECT_TRUE(win.get_remove().pressed);
	EXPECT_FALSE(win.get_replace().pressed);
	// SetUp left 2 here, so building the window must have loaded the 12. This is checked before
	// the second window is built, since that one loads the other company's values.
	EXPECT_EQ(signal_spacing_frame_t::signal_spacing, 12);

	signal_spacing_frame_t other(first, &tool);
	EXPECT_EQ(other.get_spacing().get_value(), 7);
	EXPECT_FALSE(other.get_remove().pressed);
	EXPECT_TRUE(other.get_replace().pressed);
}


TEST_F(SignalSpacing, EveryChangeGoesToTheToolForTheWindowsCompany)
{
	tool.set_values(first, 7, false, true);
	tool.set_values(third, 3, true, true);
	signal_spacing_frame_t win(third, &tool);
	// Each row holds the full state after its step and starts from the row before, so rows cannot
	// be reordered. From 3, true, true the first click turns only remove off; the last row types 0
	// and ends at 1, the lower limit.
	const struct { const char *what; int action; uint8 spacing; bool remove, replace; } steps[] = {
		{ "remove box", 1, 3, false, true },
		{ "replace box", 2, 3, false, false },
		{ "typed 25", 3, 25, false, false },
		{ "remove box again", 1, 25, true, false },
		// 0 is below the limit: a signal on every tile
		{ "typed 0", 4, 1, true, false },
	};
	for(const auto &s : steps) {
		SCOPED_TRACE(s.what);
		switch(s.action) {
			case 1: click(&win, win.get_remove()); break;
			case 2: click(&win, win.get_replace()); break;
			// Typing replaces the number shown: with 3 in the field, the digits 2 and 5 give 25
			// and not 325.
			case 3: type_into(&win, win.get_spacing(), { '2', '5' }); break;
			default: type_into(&win, win.get_spacing(), { '0' }); break;
		}
		const values_t v = values_of(third);
		EXPECT_EQ(v.spacing, s.spacing);
		EXPECT_EQ(v.remove, s.remove);
		EXPECT_EQ(v.replace, s.replace);
		EXPECT_EQ(win.get_remove().pressed, s.remove);
		EXPECT_EQ(win.get_replace().pressed, s.replace);
		// the values sent with the tool's command are the window's
		EXPECT_EQ(tool.get_current().spacing, s.spacing);
	}
	// the other company keeps its own
	const values_t v = values_of(first);
	EXPECT_EQ(v.spacing, 7);
	EXPECT_FALSE(v.remove);
	EXPECT_TRUE(v.replace);
}


// The company's values arrive with the tool's command on the other
// instances.
TEST_F(SignalSpacing, TheValuesTravelInTheToolsCommand)
{
	signal_spacing_frame_t win(third, &tool);
	type_into(&win, win.get_spacing(), { '8' });
	// One click turns replace off while remove stays on, so the two flags differ and a swap of
	// them in the command would be noticed.
	click(&win, win.get_replace());
	uint8 buffer[64];
	memory_rw_t out(buffer, sizeof(buffer), true);
	tool.rdwr_custom_data(&out);
	ASSERT_FALSE(out.is_overflow());
	tool_build_roadsign_t there;
	// The reader gets only as many bytes as were written. If reading took more fields than
	// writing, the overflow check below would catch it instead of stale buffer bytes being
	// accepted.
	memory_rw_t in(buffer, out.get_current_index(), false);
	there.rdwr_custom_data(&in);
	ASSERT_FALSE(in.is_overflow());
	EXPECT_EQ(there.get_current().spacing, 8);
	EXPECT_TRUE(there.get_current().remove_intermediate);
	EXPECT_FALSE(there.get_current().replace_other);
}


TEST_F(SignalSpacing, WindowDrawnForAPersonToLookAt)
{
	// Fixed values, because they are part of the picture: a different number or box state would
	// change the pinned result.
	tool.set_values(first, 4, true, false);
	// pinned after looking at the picture
	EXPECT_EQ(picture_of(new signal_spacing_frame_t(first, &tool), (ptrdiff_t)&tool, "signal_spacing.bmp"), 1769077118u);
}

#endif
