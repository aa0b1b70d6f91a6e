#include "gui/components/gui_container.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelevent.h"
#include "support/log_capture.h"
#include "support/ui_events.h"

namespace {

using test_events::mouse;
using test_events::key;

// Which component saw what, in the order it happened.
std::vector<std::string> journal;

// A component that records its events and drawing; it consumes events
// when told to and may run a hook while it handles one.
class probe_t : public gui_component_t
{
public:
	std::string name;
	bool consume = false;
	std::vector<event_t> got;
	std::function<void(const event_t &)> hook;
	scr_coord drawn_at = scr_coord(-999, -999);

	probe_t(const char *n, int x, int y, int w, int h, bool focus)
	{
		name = n;
		set_pos(scr_coord((sint16)x, (sint16)y));
		set_size(scr_size((sint16)w, (sint16)h));
		set_focusable(focus);
	}

	bool infowin_event(const event_t *ev) override
	{
		got.push_back(*ev);
		journal.push_back(name);
		if(hook) {
			hook(*ev);
		}
		return consume;
	}

	void draw(scr_coord offset) override
	{
		drawn_at = offset;
		journal.push_back(name);
	}

	// Events other than the focus-lost notice.
	int inputs() const
	{
		int n = 0;
		for(const event_t &e : got) {
			n += !(e.ev_class == EV_WINDOW && e.ev_code == 4);
		}
		return n;
	}
	bool was_told_focus_lost() const
	{
		for(const event_t &e : got) {
			if(e.ev_class == EV_WINDOW && e.ev_code == 4) {
				return true;
			}
		}
		return false;
	}
};

class gui_container_test_t : public ::testing::Test
{
protected:
	void SetUp() override { journal.clear(); }
	void TearDown() override { journal.clear(); }

	static bool send(gui_container_t &c, const event_t &ev) { return c.infowin_event(&ev); }
};


TEST_F(gui_container_test_t, a_click_reaches_the_oldest_hit_child_first_in_its_own_coordinates)
{
	for(bool first_consumes : { false, true }) {
		SCOPED_TRACE(first_consumes);
		journal.clear();
		gui_container_t c;
		probe_t a("a", 10, 10, 30, 20, false), b("b", 20, 15, 30, 20, false), far("far", 100, 100, 5, 5, false);
		c.add_component(&a);
		c.add_component(&b);
		c.add_component(&far);
		a.consume = first_consumes;
		b.consume = true;

		EXPECT_TRUE(send(c, mouse(EV_CLICK, MOUSE_LEFTBUTTON, 25, 20)));
		const std::vector<std::string> expected = first_consumes ? std::vector<std::string>{ "a" }
		                                                         : std::vector<std::string>{ "a", "b" };
		EXPECT_EQ(journal, expected);
		ASSERT_FALSE(a.got.empty());
		EXPECT_EQ(a.got[0].mx, 15);
		EXPECT_EQ(a.got[0].cy, 10);
		if(!first_consumes) {
			EXPECT_EQ(b.got[0].mx, 5);
			EXPECT_EQ(b.got[0].my, 5);
		}
		EXPECT_TRUE(far.got.empty());
	}
}


TEST_F(gui_container_test_t, drags_and_releases_go_where_the_button_went_down_moves_where_the_mouse_is)
{
	gui_container_t c;
	probe_t left("left", 0, 0, 50, 50, false), right("right", 50, 0, 50, 50, false);
	c.add_component(&left);
	c.add_component(&right);

	event_t drag = mouse(EV_DRAG, MOUSE_LEFTBUTTON, 10, 10);
	drag.mx = 70;
	send(c, drag);
	EXPECT_EQ(journal, std::vector<std::string>{ "left" });

	journal.clear();
	event_t move = drag;
	move.ev_class = EV_MOVE;
	send(c, move);
	EXPECT_EQ(journal, std::vector<std::string>{ "right" });

	// invisible children are not hit
	journal.clear();
	right.set_visible(false);
	send(c, move);
	EXPECT_TRUE(journal.empty());
}


TEST_F(gui_container_test_t, a_left_release_moves_the_focus_even_when_ignored_and_tells_the_old_focus)
{
	gui_container_t c;
	probe_t a("a", 0, 0, 20, 20, true), b("b", 40, 0, 20, 20, true), plain("plain", 80, 0, 20, 20, false);
	c.add_component(&a);
	c.add_component(&b);
	c.add_component(&plain);
	c.set_focus(&a);

	EXPECT_FALSE(send(c, mouse(EV_RELEASE, MOUSE_LEFTBUTTON, 45, 5)));
	EXPECT_EQ(c.get_focus(), &b);
	ASSERT_TRUE(a.was_told_focus_lost());
	// the notice is the event, translated for the child that lost the focus
	EXPECT_EQ(a.got.back().mx, 45);
	EXPECT_FALSE(b.was_told_focus_lost());

	// neither a right release nor a component that takes no focus moves it
	send(c, mouse(EV_RELEASE, MOUSE_RIGHTBUTTON, 5, 5));
	EXPECT_EQ(c.get_focus(), &b);
	send(c, mouse(EV_RELEASE, MOUSE_LEFTBUTTON, 85, 5));
	EXPECT_EQ(c.get_focus(), &b);
	EXPECT_EQ(plain.inputs(), 1);
}


TEST_F(gui_container_test_t, tab_and_shift_tab_walk_the_focusable_children_in_the_order_they_were_added)
{
	gui_container_t c;
	probe_t a("a", 0, 0, 10, 10, true), skip("skip", 0, 0, 10, 10, false), b("b", 0, 0, 10, 10, true),
		hidden("hidden", 0, 0, 10, 10, true), d("d", 0, 0, 10, 10, true);
	c.add_component(&a);
	c.add_component(&skip);
	c.add_component(&b);
	c.add_component(&hidden);
	c.add_component(&d);
	hidden.set_visible(false);

	struct {
		probe_t *from;
		bool shift;
		probe_t *to;
	} cases[] = {
		{ nullptr, false, &a }, // no focus: the first focusable child ever added
		{ &a, false, &b },      // the next one added after it, past the unfocusable
		{ &b, false, &d },      // past the invisible one
		{ &d, false, nullptr }, // from the newest: none
		{ nullptr, true, &d },  // backwards without focus: the newest
		{ &d, true, &b },
		{ &b, true, &a },
		{ &a, true, nullptr },
	};
	for(const auto &t : cases) {
		SCOPED_TRACE(std::string(t.from ? t.from->name : "none") + (t.shift ? " shift+tab" : " tab"));
		c.set_focus(t.from);
		EXPECT_EQ(send(c, key(KEL_KEY_TAB, t.shift ? KEY_MOD_SHIFT : 0)), t.to != t.from);
		EXPECT_EQ(c.get_focus(), t.to);
	}
}


TEST_F(gui_container_test_t, tab_enters_and_leaves_a_nested_container)
{
	gui_container_t outer, inner;
	probe_t x1("x1", 0, 0, 10, 10, true), x2("x2", 0, 0, 10, 10, true), y("y", 0, 0, 10, 10, true);
	inner.add_component(&x1);
	inner.add_component(&x2);
	outer.add_component(&inner);
	outer.add_component(&y);

	const std::vector<gui_component_t *> expected = { &x1, &x2, &y };
	for(gui_component_t *want : expected) {
		EXPECT_TRUE(send(outer, key(KEL_KEY_TAB)));
		EXPECT_EQ(outer.get_focus(), want);
	}
}


TEST_F(gui_container_test_t, escape_return_and_other_keys)
{
	gui_container_t c;
	probe_t a("a", 0, 0, 10, 10, true), other("other", 0, 0, 10, 10, true);
	c.add_component(&a);
	c.add_component(&other);

	// Escape clears the focus silently and is not consumed
	c.set_focus(&a);
	EXPECT_FALSE(send(c, key(KEL_KEY_ESCAPE)));
	EXPECT_EQ(c.get_focus(), nullptr);
	EXPECT_FALSE(a.was_told_focus_lost());

	// Return clears it too, is consumed, and tells the child
	c.set_focus(&a);
	EXPECT_TRUE(send(c, key(KEL_KEY_ENTER)));
	EXPECT_EQ(c.get_focus(), nullptr);
	EXPECT_TRUE(a.was_told_focus_lost());
	EXPECT_FALSE(send(c, key(KEL_KEY_ENTER)));

	// any other key goes only to the focused child; unconsumed, it is not
	// consumed here either
	c.set_focus(&a);
	a.got.clear();
	EXPECT_FALSE(send(c, key('q')));
	EXPECT_EQ(a.inputs(), 1);
	EXPECT_TRUE(other.got.empty());
	EXPECT_EQ(c.get_focus(), &a);
	a.consume = true;
	EXPECT_TRUE(send(c, key('q')));
	EXPECT_TRUE(send(c, key(KEL_KEY_ESCAPE)));
	EXPECT_EQ(c.get_focus(), &a);

	// without a focus no child sees a key
	c.set_focus(nullptr);
	EXPECT_FALSE(send(c, key('q')));
	EXPECT_TRUE(other.got.empty());
}


TEST_F(gui_container_test_t, a_child_changing_the_list_ends_the_delivery)
{
	gui_container_t c;
	probe_t a("a", 0, 0, 50, 50, false), b("b", 0, 0, 50, 50, false), added("added", 200, 200, 5, 5, false);
	c.add_component(&a);
	c.add_component(&b);

	// children added outside event handling do not cut the next event short
	send(c, mouse(EV_CLICK, MOUSE_LEFTBUTTON, 5, 5));
	EXPECT_EQ(journal, (std::vector<std::string>{ "a", "b" }));

	journal.clear();
	a.hook = [&](const event_t &) { c.add_component(&added); };
	send(c, mouse(EV_CLICK, MOUSE_LEFTBUTTON, 5, 5));
	EXPECT_EQ(journal, std::vector<std::string>{ "a" });
	EXPECT_FALSE(c.is_list_changed());

	// the same for the window notices that every child gets
	journal.clear();
	a.hook = [&](const event_t &) { c.remove_component(&added); };
	event_t notice;
	notice.ev_class = EV_WINDOW;
	notice.ev_code = 1;
	send(c, notice);
	EXPECT_EQ(journal, (std::vector<std::string>{ "added", "b", "a" }));
	journal.clear();
	b.hook = [&](const event_t &) { c.add_component(&added); };
	send(c, notice);
	EXPECT_EQ(journal, std::vector<std::string>{ "b" });
}


TEST_F(gui_container_test_t, window_notices_reach_every_child_unchanged)
{
	gui_container_t c;
	probe_t a("a", 10, 10, 5, 5, false), hidden("hidden", 20, 20, 5, 5, false);
	c.add_component(&a);
	c.add_component(&hidden);
	hidden.set_visible(false);
	a.consume = true;

	event_t ev = mouse(EV_WINDOW_RESIZE, 0, 300, 300);
	EXPECT_FALSE(send(c, ev));
	ASSERT_EQ(a.got.size(), 1u);
	ASSERT_EQ(hidden.got.size(), 1u);
	EXPECT_EQ(a.got[0].mx, 300);
	EXPECT_EQ(hidden.got[0].cy, 300);
}


TEST_F(gui_container_test_t, a_child_that_leaves_while_handling_an_event_does_not_keep_the_focus)
{
	gui_container_t c;
	probe_t a("a", 0, 0, 20, 20, true), b("b", 40, 0, 20, 20, true);
	c.add_component(&a);
	c.add_component(&b);

	// taking the focus by a release while removing itself
	b.hook = [&](const event_t &) { c.remove_component(&b); };
	send(c, mouse(EV_RELEASE, MOUSE_LEFTBUTTON, 45, 5));
	EXPECT_EQ(c.get_focus(), nullptr);

	// the focused child leaving while it handles a Tab
	c.add_component(&b);
	c.set_focus(&b);
	b.consume = true;
	send(c, key(KEL_KEY_TAB));
	EXPECT_EQ(c.get_focus(), nullptr);

	// a focused child whose focus was taken away while it handled a Tab
	// gets it back
	b.hook = [&](const event_t &) { c.set_focus(nullptr); };
	c.add_component(&b);
	c.set_focus(&b);
	EXPECT_TRUE(send(c, key(KEL_KEY_TAB)));
	EXPECT_EQ(c.get_focus(), &b);
}


TEST_F(gui_container_test_t, set_focus_takes_only_children_and_is_overridden_inside_event_handling)
{
	gui_container_t c;
	probe_t a("a", 0, 0, 20, 20, true), b("b", 40, 0, 20, 20, true), stranger("stranger", 0, 0, 5, 5, true);
	c.add_component(&a);
	c.add_component(&b);

	c.set_focus(&a);
	c.set_focus(&stranger);
	EXPECT_EQ(c.get_focus(), &a);

	log_capture_t log;
	a.hook = [&](const event_t &) { c.set_focus(&b); };
	send(c, mouse(EV_CLICK, MOUSE_LEFTBUTTON, 5, 5));
	EXPECT_TRUE(log.contains("gui_container_t::set_focus"));
	EXPECT_TRUE(log.contains("called from inside infowin_event, will have no effect"));
	EXPECT_EQ(c.get_focus(), &a);
	// b held the focus during the event and is told it lost it
	EXPECT_TRUE(b.was_told_focus_lost());
}


TEST_F(gui_container_test_t, removing_children)
{
	gui_container_t c;
	probe_t a("a", 0, 0, 20, 20, true), b("b", 40, 0, 20, 20, true);
	c.add_component(&a);
	c.add_component(&b);
	c.add_component(&a); // listed twice

	c.set_focus(&a);
	c.remove_component(&a);
	EXPECT_EQ(c.get_focus(), nullptr);
	// the older entry of a is still there
	c.set_focus(&a);
	EXPECT_EQ(c.get_focus(), &a);

	probe_t stranger("stranger", 0, 0, 5, 5, true);
	c.clear_list_changed();
	c.remove_component(&stranger);
	EXPECT_TRUE(c.is_list_changed());

	c.remove_all();
	EXPECT_EQ(c.get_focus(), nullptr);
	EXPECT_FALSE(c.is_focusable());
	c.set_focus(&b);
	EXPECT_EQ(c.get_focus(), nullptr);
}


TEST_F(gui_container_test_t, focus_queries_follow_nested_containers)
{
	gui_container_t outer, inner;
	probe_t leaf("leaf", 3, 4, 10, 10, true);
	inner.set_pos(scr_coord(20, 30));
	inner.add_component(&leaf);
	outer.add_component(&inner);
	outer.set_pos(scr_coord(100, 200));

	EXPECT_TRUE(outer.is_focusable());
	EXPECT_EQ(outer.get_focus_pos(), scr_coord(-1, -1));
	outer.set_focus(&inner);
	// the inner container has no focus yet
	EXPECT_EQ(outer.get_focus(), nullptr);
	inner.set_focus(&leaf);
	EXPECT_EQ(outer.get_focus(), &leaf);
	EXPECT_EQ(outer.get_focus_pos(), scr_coord(123, 234));

	leaf.set_visible(false);
	EXPECT_FALSE(outer.is_focusable());
}


TEST_F(gui_container_test_t, children_are_drawn_newest_first_with_the_focus_on_top)
{
	gui_container_t c;
	probe_t a("a", 0, 0, 5, 5, true), b("b", 0, 0, 5, 5, true), hidden("hidden", 0, 0, 5, 5, false), d("d", 0, 0, 5, 5, false);
	c.add_component(&a);
	c.add_component(&b);
	c.add_component(&hidden);
	c.add_component(&d);
	hidden.set_visible(false);
	c.set_pos(scr_coord(7, 8));
	c.set_focus(&b);

	c.draw(scr_coord(100, 200));
	EXPECT_EQ(journal, (std::vector<std::string>{ "d", "a", "b" }));
	EXPECT_EQ(a.drawn_at, scr_coord(107, 208));
}


TEST_F(gui_container_test_t, min_boundaries_hold_the_origin_and_every_child)
{
	gui_container_t c;
	EXPECT_EQ(c.get_min_boundaries(), scr_rect(0, 0, 0, 0));
	probe_t a("a", 10, 10, 5, 5, false);
	c.add_component(&a);
	EXPECT_EQ(c.get_min_boundaries(), scr_rect(0, 0, 15, 15));
	probe_t b("b", -4, 20, 2, 2, false);
	c.add_component(&b);
	EXPECT_EQ(c.get_min_boundaries(), scr_rect(-4, 0, 19, 22));
}

} // namespace
