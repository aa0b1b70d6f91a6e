// The interrupt check that keeps frames coming during long computations,
// the frame length setting, and the clock texts of tick counts. The check
// does nothing while it is disabled, as tests that step by hand keep it.

#include "kelintr.h"

#include <stdio.h>

#include "kelsys.h"
#include "kelsys_s2.h"
#include "kelworld.h"
#include "boden/wasser.h"
#include "display/main_view.h"
#include "ifc/window_services.h"
#include "player/finance.h"
#include "player/kelplay.h"
#include "dataobj/environment.h"
#include "dataobj/translator.h"

namespace {

// Sixteenths of a millisecond; 36 ms until the world sets its own.
uint32 frame_time = 36 * 16;
karte_t *welt_modell = nullptr;
main_view_t *welt_ansicht = nullptr;
bool enabled = false;
uint32 last_time = 0;
uint32 last_ms = 0;
// Fast forward: the main loop's latest clock reading and how many checks
// may still take it instead of reading the clock. A pass of fast forward
// takes microseconds and calls the check a few times; a long step calls it
// often, and reads the clock every CHECKS_PER_READING calls.
const uint32 CHECKS_PER_READING = 16;
uint32 pass_time = 0;
uint32 pass_checks_left = 0;

// Fast forward draws its frames in the main loop's wakes, which come every
// 16 ms (as often as input may wait): a frame due within half of that is
// drawn in the wake before its time rather than in a wake of its own, and a
// frame drawn that close to its time, before or after, counts from that
// time, so the frames keep the rate the frame time asks for. A frame drawn
// later counts from when it was drawn, as at the other speeds.
const uint32 FAST_FORWARD_FRAME_LEAD = 8;

bool fast_forward()
{
	return welt_modell->get_step_mode() == STEP_MODE_FAST_FORWARD;
}

// Whether the frame after the one of `last_time` may be drawn at `now`, up to
// `lead` ms before its time. A frame counted from its time is at most the
// lead ahead of the clock, and every change of the step mode sets the last
// frame's time anew.
bool frame_may_draw(uint32 now, uint32 lead)
{
	return (now + lead - last_time) * 16 >= frame_time;
}

// Something the quiet checks rested on changed: the checks left look for
// themselves again, with the same reading.
void forget_quiet_checks()
{
	pass_checks_left += intr_quiet_checks;
	intr_quiet_checks = 0;
}

}


uint32 intr_quiet_checks = 0;


uint32 get_frame_time()
{
	return frame_time / 16;
}


uint32 set_frame_time(uint32 ms)
{
	frame_time = ms < 11 ? 160 : (ms < 250 ? ms : 250) * 16;
	forget_quiet_checks();
	return frame_time;
}


bool reduce_frame_time()
{
	if(frame_time <= 160) {
		frame_time = 160;
		return false;
	}
	frame_time -= frame_time - 1 <= 2400 ? 1 : 9;
	forget_quiet_checks();
	return true;
}


bool increase_frame_time()
{
	if(frame_time > 4079) {
		return false;
	}
	frame_time++;
	forget_quiet_checks();
	return true;
}


void intr_set(karte_t *world, main_view_t *view)
{
	welt_modell = world;
	welt_ansicht = view;
	intr_set_last_time(dr_time());
	enabled = true;
}


void intr_set_last_time(uint32 time)
{
	last_time = time;
	// A reading from before the new time must not count.
	intr_quiet_checks = 0;
	pass_checks_left = 0;
}


void intr_set_pass_time(uint32 now)
{
	pass_time = now;
	// In fast forward the checks that take this reading find no frame due
	// when it finds none now, so they may return at once.
	if(enabled && welt_modell && fast_forward() && !frame_may_draw(now, FAST_FORWARD_FRAME_LEAD)) {
		intr_quiet_checks = CHECKS_PER_READING;
		pass_checks_left = 0;
	}
	else {
		intr_quiet_checks = 0;
		pass_checks_left = CHECKS_PER_READING;
	}
}


bool intr_next_frame_time(uint32 &due)
{
	if(!enabled || welt_modell == nullptr) {
		return false;
	}
	if(fast_forward()) {
		// Its frames come in the loop's wakes, which are never longer apart
		// than the lead on both sides of a frame's time.
		return false;
	}
	// The check draws once a frame time has passed and that time, sped up
	// by the multiplier, makes at least one tick.
	const sint32 m = welt_modell->get_time_multiplier();
	const uint32 multiplier = m > 0 ? (uint32)m : 1;
	const uint32 frame = (frame_time + 15) / 16;
	const uint32 tick = (16 + multiplier - 1) / multiplier;
	due = last_time + (frame > tick ? frame : tick);
	return true;
}


bool intr_frame_time_passed(uint32 now)
{
	return enabled && welt_modell != nullptr && frame_may_draw(now, FAST_FORWARD_FRAME_LEAD);
}


bool intr_fast_forward_frame_due(uint32 &due)
{
	if(!enabled || welt_modell == nullptr) {
		return false;
	}
	due = last_time + (frame_time + 15) / 16;
	return true;
}


void intr_enable()
{
	enabled = true;
	forget_quiet_checks();
}


void intr_disable()
{
	enabled = false;
	forget_quiet_checks();
}


bool intr_is_enabled()
{
	return enabled;
}


void interrupt_check_now(const char *)
{
	if(!enabled || welt_modell == nullptr) {
		return;
	}
	karte_t *const world = welt_modell;
	const bool ff = fast_forward();
	// In fast forward the frames only draw, and only after game time moved.
	if(!ff || world->get_ticks() != last_ms) {
		uint32 now;
		if(ff && pass_checks_left > 0) {
			pass_checks_left--;
			now = pass_time;
		}
		else {
			now = dr_time();
			intr_set_pass_time(now);
		}
		if(!frame_may_draw(now, ff ? FAST_FORWARD_FRAME_LEAD : 0)) {
			return;
		}
		const uint32 t = (now - last_time) * (uint32)world->get_time_multiplier();
		if(t >= 16) {
			enabled = false;
			// The first ms at which the frame was due. Only a reading within
			// the lead of it, on either side, counts from it: one before it
			// by more (a clock set back) or after it by half the clock's
			// range (a machine suspended for weeks) would otherwise keep the
			// frames due at every check, a frame time at a time.
			const uint32 due = last_time + (frame_time + 15) / 16;
			const bool near_due = now - due + FAST_FORWARD_FRAME_LEAD <= 2 * FAST_FORWARD_FRAME_LEAD;
			last_time = ff && near_due ? due : now;
			world->sync_step(t / 16, !ff, true);
			enabled = true;
		}
	}
	last_ms = world->get_ticks();
}


void intr_refresh_display(bool dirty)
{
	wasser_t::prepare_for_refresh();
	dr_prepare_flush();
	if(welt_ansicht) {
		welt_ansicht->display(dirty);
	}
	double cash = 0;
	if(welt_modell) {
		if(const player_t *player = welt_modell->get_active_player()) {
			const finance_t *finance = player->get_finance();
			const sint64 money = env_t::player_finance_display_account ? finance->get_account_balance()
				: finance->get_history_com_month(0, COMMON_NET_WEALTH);
			cash = (double)money / 100.0;
		}
	}
	window_services().flush_windows(cash);
	dr_flush();
}


// --- tick texts ----------------------------------------------------------------

namespace {

const uint8 tage_per_month[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
const char *const seasons[4] = { "q2", "q3", "q4", "q1" };
char time_text[128];

}


const char *tick_to_string(sint32 ticks, bool show_full)
{
	const karte_t *world = karte_t::world;
	if(world == nullptr) {
		time_text[0] = 0;
		return time_text;
	}
	// The settings admit months of at least 2^16 ticks, which the shifts
	// below rely on.
	const uint32 b = world->ticks_per_world_month_bits();
	const uint32 per_month = world->ticks_per_world_month();
	const uint8 s = env_t::show_month;
	const sint32 month = world->get_last_month();
	const uint32 days = tage_per_month[((month % 12) + 12) % 12];

	const uint32 r = (uint32)ticks % per_month;
	uint32 hours, minutes, day;
	if(s < 2) {
		// 64 bits, so that long months do not wrap the products.
		hours = (uint32)(((uint64)r * 24) >> b);
		minutes = (uint32)((((uint64)r * 1440) >> b) % 60);
		day = 0;
	}
	else {
		const uint64 m = (uint64)r * days;
		day = (uint32)(m >> b) + 1;
		const uint32 f = (uint32)(m >> (b - 16)) * 3;
		minutes = ((f & 0x1FFF) * 60) >> 13;
		hours = (f >> 13) % 24;
	}

	if(s == 0 || show_full) {
		const char *date = translator::get_date((uint16)world->get_last_year(), (uint16)month, (uint16)day,
			translator::translate(seasons[world->get_season() & 3]));
		if(s == 0) {
			snprintf(time_text, sizeof(time_text), "%s", date);
		}
		else if(s == 3 || s == 6) {
			snprintf(time_text, sizeof(time_text), "%s %2d:%02d%s", date, hours % 12 ? hours % 12 : 12, minutes, hours < 12 ? "am" : "pm");
		}
		else {
			snprintf(time_text, sizeof(time_text), "%s %2d:%02dh", date, hours, minutes);
		}
		return time_text;
	}

	if(ticks == 0) {
		snprintf(time_text, sizeof(time_text), "%s", translator::translate("now"));
		return time_text;
	}
	const sint64 d = s == 1 ? 3 : days;
	const sint64 a = ((sint64)ticks * d) >> b;
	const sint64 c = ((sint64)(world->get_ticks() % per_month) * d) >> b;
	char prefix[16] = "";
	if(a != c) {
		snprintf(prefix, sizeof(prefix), "%+i ", (int)(a - c));
	}
	const uint32 p = s == 1 ? b + 3 : b;
	if(p == 22) {
		minutes = (minutes + 2) / 5 * 5;
	}
	else if(p == 21) {
		minutes = (minutes + 7) / 15 * 15;
	}
	else if(p == 20) {
		minutes = (minutes + 15) / 30 * 30;
	}
	else if(p <= 19) {
		// Rounded to the hour: the carried hour is counted once.
		hours += (minutes + 30) / 60;
		minutes = 0;
		if(p <= 17) {
			hours = (hours + 3) & ~3u;
		}
		else if(p == 18) {
			hours = (hours + 1) & ~1u;
		}
	}
	hours = (hours + minutes / 60) % 24;
	minutes %= 60;
	if(s == 3 || s == 6) {
		snprintf(time_text, sizeof(time_text), "%s%2d:%02d%s", prefix, hours % 12 ? hours % 12 : 12, minutes, hours < 12 ? "am" : "pm");
	}
	else if(s < 8) {
		snprintf(time_text, sizeof(time_text), "%s%2d:%02dh", prefix, hours, minutes);
	}
	else {
		time_text[0] = 0;
	}
	return time_text;
}
