/*
 * Checks how a component is aligned to another, resized, hit and focused, in which order action
 * listeners are asked, and the minimum height of a divider. The helper component counts calls of
 * set_size before passing them on to the base class, which shows whether a change of size went
 * through the virtual method. The listeners write to one shared journal, so the order among them
 * becomes visible. No display is opened, and only the divider test touches global state, which it
 * restores.
 */
#include "gui/components/gui_component.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/components/action_listener.h"
#include "gui/components/gui_divider.h"
#include "gui/gui_theme.h"

namespace {

// A component that counts how its size is set.
class box_t : public gui_component_t
{
public:
	int size_calls = 0;

	box_t(int x, int y, int w, int h)
	{
		// Position and size are written directly, so size_calls still is 0 when a test starts.
		pos = scr_coord((sint16)x, (sint16)y);
		size = scr_size((sint16)w, (sint16)h);
	}
	void set_size(scr_size s) override
	{
		size_calls++;
		gui_component_t::set_size(s);
	}
	void draw(scr_coord) override {}
};


TEST(gui_component, align_to_places_relative_to_the_other_component)
{
	// the other component at (100, 50) of 40 x 20; this one at (1, 2) of 10 x 6
	struct {
		// In these cases 0x03, 0x10 and 0x20 act on the vertical axis, and 0x0C, 0x40 and 0x80 on
		// the horizontal one.
		uint16 alignment;
		scr_coord offset;
		scr_coord pos;
		scr_size size;
	} cases[] = {
		{ 0x01 | 0x04, { 3, 4 }, { 103, 54 }, { 10, 6 } },   // top left corners
		{ 0x02 | 0x08, { 0, 0 }, { 115, 57 }, { 10, 6 } },   // centred
		{ 0x12 | 0x48, { 1, 1 }, { 116, 58 }, { 10, 6 } },
		{ 0x03 | 0x40, { 0, 5 }, { 1, 69 }, { 10, 6 } },     // bottom edge 5 below the other's
		{ 0x10 | 0x0C, { 5, 0 }, { 125, 2 }, { 10, 6 } },    // right edge 5 inside the other's
		{ 0x11 | 0x44, { 2, 3 }, { 142, 73 }, { 10, 6 } },   // below, right of the other
		{ 0x13 | 0x4C, { 2, 3 }, { 88, 41 }, { 10, 6 } },    // above, left of the other
		{ 0x04, { 0, 9 }, { 100, 9 }, { 10, 6 } },           // no vertical bits: the offset is the position
		{ 0x01, { 0, 0 }, { 1, 50 }, { 10, 6 } },            // no horizontal bits and no offset: unchanged
		{ 0x01 | 0x20 | 0x80, { 0, 0 }, { 1, 50 }, { 40, 20 } }, // stretched
		{ 0x03 | 0x20, { 0, 0 }, { 1, 50 }, { 10, 20 } },    // stretched first, then aligned
	};
	// Centring gives x = 100 + (40 - 10) / 2 = 115 and y = 50 + (20 - 6) / 2 = 57. In the last
	// case the height becomes 20 first, so the bottom edges meet at y = 50 + 20 - 20 = 50;
	// aligning with the old height of 6 would give 64.
	for(const auto &t : cases) {
		SCOPED_TRACE(t.alignment);
		box_t other(100, 50, 40, 20), me(1, 2, 10, 6);
		me.align_to(&other, t.alignment, t.offset);
		EXPECT_EQ(me.get_pos().x, t.pos.x);
		EXPECT_EQ(me.get_pos().y, t.pos.y);
		EXPECT_EQ(me.get_size().w, t.size.w);
		EXPECT_EQ(me.get_size().h, t.size.h);
		// The size is set exactly once, even when no stretching was asked for.
		EXPECT_EQ(me.size_calls, 1);
	}

	// halves round towards zero when this component is the larger one
	box_t small(0, 0, 3, 3), wide(0, 0, 10, 6);
	// (3 - 10) / 2 is -3.5 and becomes -3; (3 - 6) / 2 is -1.5 and becomes -1.
	wide.align_to(&small, 0x02 | 0x08);
	EXPECT_EQ(wide.get_pos(), scr_coord(-3, -1));

	box_t other(100, 50, 40, 20), me(1, 2, 10, 6);
	// Without a target or without any alignment bits nothing happens: the offset is ignored and
	// set_size is not called.
	me.align_to(nullptr, 0x05, scr_coord(3, 3));
	me.align_to(&other, 0, scr_coord(3, 3));
	EXPECT_EQ(me.get_pos(), scr_coord(1, 2));
	EXPECT_EQ(me.size_calls, 0);
}


TEST(gui_component, width_and_height_go_through_set_size_and_hits_exclude_the_far_edges)
{
	box_t b(10, 20, 5, 4);
	b.set_width(30);
	b.set_height(7);
	EXPECT_EQ(b.size_calls, 2);
	EXPECT_EQ(b.get_size(), scr_size(30, 7));

	EXPECT_TRUE(b.getroffen(10, 20));
	// With x from 10 and a width of 30 the last column hit is 39; with y from 20 and a height of 7
	// the last row is 26.
	EXPECT_TRUE(b.getroffen(39, 26));
	EXPECT_FALSE(b.getroffen(40, 26));
	EXPECT_FALSE(b.getroffen(39, 27));
	EXPECT_FALSE(b.getroffen(9, 20));

	// focus needs both flags
	EXPECT_EQ(b.get_focus(), nullptr);
	b.set_focusable(true);
	EXPECT_EQ(b.get_focus(), &b);
	b.set_visible(false);
	EXPECT_EQ(b.get_focus(), nullptr);
	EXPECT_EQ(b.get_client(), scr_rect(10, 20, 30, 7));
}


class reporter_t : public box_t, public gui_action_creator_t
{
public:
	reporter_t() : box_t(0, 0, 1, 1) {}
};

class listener_t : public action_listener_t
{
public:
	// Owned by the test and shared by its listeners; it has to outlive them.
	std::vector<std::string> *journal;
	std::string name;
	bool handles;
	// Stays -1 until the listener is asked, so a test must send some other value to tell the two
	// apart.
	sint64 seen = -1;

	listener_t(std::vector<std::string> *j, const char *n, bool h) : journal(j), name(n), handles(h) {}
	bool action_triggered(gui_action_creator_t *, value_t v) override
	{
		journal->push_back(name);
		seen = v.i;
		return handles;
	}
};


TEST(gui_component, listeners_are_asked_newest_first_until_one_handles_the_action)
{
	std::vector<std::string> journal;
	reporter_t r;
	listener_t first(&journal, "first", false), second(&journal, "second", true), third(&journal, "third", false);
	r.attach_listener(&first);
	r.attach_listener(&second);
	r.attach_listener(&third);

	r.notify_listeners(-7);
	// The newest listener declines, the second handles the action, and the oldest is therefore
	// never asked.
	EXPECT_EQ(journal, (std::vector<std::string>{ "third", "second" }));
	EXPECT_EQ(third.seen, -7);
	EXPECT_EQ(first.seen, -1);

	int target = 0;
	const value_t pointer(&target);
	EXPECT_EQ(pointer.p, &target);
	EXPECT_EQ(value_t(0).i, 0);
	// An unsigned value is widened without its sign: all 32 bits set stay 4294967295 and do not
	// turn into -1.
	EXPECT_EQ(value_t((uint32)0xFFFFFFFFu).i, 0xFFFFFFFFll);
}


TEST(gui_component, a_divider_is_never_lower_than_the_theme_says)
{
	const scr_size saved = gui_theme_t::gui_divider_size;
	gui_theme_t::gui_divider_size = scr_size(92, 16);
	gui_divider_t d;
	// A height of 3 is raised to the theme's 16, while 20 is kept; the width of 120 passes through
	// both times.
	d.set_size(scr_size(120, 3));
	EXPECT_EQ(d.get_size(), scr_size(120, 16));
	d.set_size(scr_size(120, 20));
	EXPECT_EQ(d.get_size(), scr_size(120, 20));
	gui_theme_t::gui_divider_size = saved;
}

} // namespace
