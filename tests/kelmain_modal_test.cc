// Modal dialogues: one window run on its own before or between games.

#include <gtest/gtest.h>

#include "kelmain.h"
#include "kelevent.h"
#include "dataobj/environment.h"
#include "display/kelgraph.h"
#include "gui/gui_frame.h"
#include "gui/kelwin.h"
#include "support/display_fixture.h"
#include "support/ui_events.h"

namespace {

using test_events::key;

constexpr int W = 320;
constexpr int H = 240;

// The odd sizes make centring round down: on a display of 320 by 240 the window belongs at (320 -
// 101) / 2 = 109 and (240 - 51) / 2 = 94.
class plain_frame_t : public gui_frame_t
{
public:
	plain_frame_t() : gui_frame_t("dialogue") { set_windowsize(scr_size(101, 51)); }
};

class modal_test_t : public display_test_t
{
protected:
	// The quit flag and the autosave interval are global and the tests change them, so both are
	// saved here and put back in TearDown().
	void SetUp() override
	{
		display_test_t::SetUp();
		saved_quit = env_t::quit_kelvadore;
		saved_autosave = env_t::autosave;
		env_t::quit_kelvadore = false;
		destroy_all_win(true);
	}
	void TearDown() override
	{
		destroy_all_win(true);
		// Events left in the queue would otherwise reach the next test.
		drain_events();
		env_t::quit_kelvadore = saved_quit;
		env_t::autosave = saved_autosave;
		display_test_t::TearDown();
	}

	bool saved_quit = false;
	sint32 saved_autosave = 0;
};

// What the end test saw of the running dialogue.
int rounds = 0;
int rounds_wanted = 0;
// The end test takes no arguments, so it finds its window here; set this before the dialogue
// starts.
gui_frame_t *dialogue = nullptr;
scr_coord seen_pos;
// Starts at -1 so that an end test that never ran cannot pass for an autosave of 0.
sint32 seen_autosave = -1;

bool after_some_rounds()
{
	seen_pos = win_get_pos(dialogue);
	seen_autosave = env_t::autosave;
	// Counts first, then compares: with 2 rounds wanted it returns false, false, true, which makes
	// 3 calls.
	return ++rounds > rounds_wanted;
}


TEST_F(modal_test_t, WithoutADisplayTheProgramIsToQuit)
{
	const sint16 width = display_get_width();
	display_set_actual_width(0);
	// The end test never ends the dialogue, so the call returns only because the display has no
	// width.
	modal_dialogue(new plain_frame_t(), wmagic_none, nullptr, never_quit);
	display_set_actual_width(width);
	EXPECT_TRUE(env_t::quit_kelvadore);
	EXPECT_EQ(win_get_open_count(), 0);
}


TEST_F(modal_test_t, WithoutAWorldTheWindowRunsCentredUntilTheEndTest)
{
	ASSERT_TRUE(open_display(W, H));
	// Any value but 0 would do, to tell the dialogue's own 0 from the restored setting.
	env_t::autosave = 3;
	rounds = 0;
	rounds_wanted = 2;
	dialogue = new plain_frame_t();
	modal_dialogue(dialogue, 77, nullptr, after_some_rounds);
	EXPECT_EQ(rounds, 3);
	EXPECT_EQ(seen_pos.x, (display_get_width() - 101) / 2);
	EXPECT_EQ(seen_pos.y, (display_get_height() - 51) / 2);
	// No autosave while the dialogue runs; back afterwards.
	EXPECT_EQ(seen_autosave, 0);
	EXPECT_EQ(env_t::autosave, 3);
	// The end test ends the dialogue, not the window.
	EXPECT_EQ(win_get_magic(77), dialogue);
	EXPECT_FALSE(env_t::quit_kelvadore);
}


TEST_F(modal_test_t, AQuitRequestEndsTheDialogueAndTheProgram)
{
	ASSERT_TRUE(open_display(W, H));
	event_t *quit = new event_t();
	quit->ev_class = EV_SYSTEM;
	quit->ev_code = SYSTEM_QUIT;
	queue_event(quit);
	// Queued beforehand, the quit event is the only thing here that can end this dialogue.
	modal_dialogue(new plain_frame_t(), wmagic_none, nullptr, never_quit);
	EXPECT_TRUE(env_t::quit_kelvadore);
}


TEST_F(modal_test_t, WaitForKeyTakesOnlyItsKeys)
{
	ASSERT_TRUE(open_display(W, H));
	// Despite its name it returns at once when no event is waiting.
	EXPECT_FALSE(wait_for_key());  // nothing pending
	for(uint32 code : { KEL_KEY_BACKSPACE, KEL_KEY_ESCAPE, (uint32)' ' }) {
		queue_event(new event_t(key(code)));
		EXPECT_TRUE(wait_for_key()) << code;
		event_t next;
		display_poll_event(&next);
		EXPECT_EQ(next.ev_class, (uint32)EV_NONE) << "the key is consumed";
	}
	// Any other event goes back for the dialogue to handle.
	queue_event(new event_t(key('a')));
	EXPECT_FALSE(wait_for_key());
	event_t next;
	// Polling finds the same event again, with class and code unchanged.
	display_poll_event(&next);
	EXPECT_EQ(next.ev_class, (uint32)EV_KEYBOARD);
	EXPECT_EQ(next.ev_code, (uint32)'a');
}

} // namespace
