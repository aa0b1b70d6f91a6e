#ifndef TESTS_SUPPORT_AI_GAME_RUN_H
#define TESTS_SUPPORT_AI_GAME_RUN_H

// Running a game with computer companies month by month, and the digest
// two runs of it must agree on.

#include <cstdio>
#include <functional>
#include <string>

#include "dataobj/schedule.h"
#include "kelconvoi.h"
#include "kelhalt.h"
#include "kelintr.h"
#include "kelline.h"
#include "kelworld.h"
#include "player/finance.h"
#include "player/kelplay.h"
#include "utils/kelrandom.h"
#include "vehicle/vehicle.h"

// Runs the world to the next month change, the way the main loop does:
// a simulation step after every second frame step, each_step after it.
inline void run_game_month(karte_t *w, const std::function<void()> &each_step = nullptr)
{
	// The interrupt check inside a long step would step the world by the
	// real time the step takes (a start or a load turns it on): two runs
	// would then agree only on an idle machine.
	intr_disable();
	const uint32 month = w->get_current_month();
	for(uint32 i = 0; w->get_current_month() == month && i < 200000; i++) {
		w->sync_step(100, true, false);
		if(i % 2 == 1) {
			w->step();
			if(each_step) {
				each_step();
			}
		}
	}
}

// The stops of each of the company's lines, one line after another.
inline void append_line_stops(std::string &d, player_t *p)
{
	for(linehandle_t line : p->get_line_list().get_line_list()) {
		const schedule_t *s = line->get_schedule();
		for(uint8 e = 0; e < s->get_count(); e++) {
			d += s->entries[e].pos.get_str();
		}
		d += ";";
	}
}

// Every convoy of the world with its position and state.
inline void append_convoys(std::string &d, karte_t *w)
{
	char buf[160];
	for(convoihandle_t cnv : w->convoys()) {
		const koord3d pos = cnv->front() ? cnv->front()->get_pos() : koord3d::invalid;
		snprintf(buf, sizeof(buf), "C%u:%s:%d;", cnv.get_id(), pos.get_str(), (int)cnv->get_state());
		d += buf;
	}
}

// What two runs must agree on: each company's balance (and with `ai_kind`
// its kind), its lines and their stops, every convoy, every stop and the
// random generator.
inline std::string ai_game_digest(karte_t *w, bool ai_kind)
{
	std::string d;
	char buf[160];
	for(uint8 i = 0; i < MAX_PLAYER_COUNT; i++) {
		if(player_t *p = w->get_player(i)) {
			const long long balance = (long long)p->get_finance()->get_account_balance();
			const uint32 lines = p->get_line_list().get_line_list().get_count();
			if(ai_kind) {
				snprintf(buf, sizeof(buf), "P%u:%u:%lld:%u;", i, p->get_ai_id(), balance, lines);
			}
			else {
				snprintf(buf, sizeof(buf), "P%u:%lld:%u;", i, balance, lines);
			}
			d += buf;
			append_line_stops(d, p);
		}
	}
	append_convoys(d, w);
	for(halthandle_t h : haltestelle_t::get_alle_haltestellen()) {
		snprintf(buf, sizeof(buf), "H%u:%s;", h.get_id(), h->get_basis_pos().get_str());
		d += buf;
	}
	snprintf(buf, sizeof(buf), "R%u", get_random_seed());
	d += buf;
	return d;
}

#endif
