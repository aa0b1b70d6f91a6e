// Reads a text as a truck schedule's text form, the parameter that peers and
// scripts send to the convoy, line and depot tools. A refused text must
// leave the schedule as it was; a taken one must hold only what the schedule
// window could have built (at most 254 entries on road tiles of the map,
// load at most 100, waiting shift 0..16) and read back from its own text
// form to the same schedule. The run aborts otherwise.
//
// The world is 4 x 4 flat land with a road on row 1. Seeds in
// fuzz/corpus/schedule_text_fuzz/ are written by hand.

#include "format_fuzz_env.h"

#include <cstdlib>

#include "kelplan.h"
#include "kelworld.h"
#include "boden/boden.h"
#include "boden/wege/strasse.h"
#include "dataobj/environment.h"
#include "dataobj/schedule.h"
#include "utils/cbuffer.h"

namespace {

std::string text_of(const schedule_t &s)
{
	cbuffer_t buf;
	s.sprintf_schedule(buf);
	return buf.get_str();
}

karte_t *make_world()
{
	env_t::default_settings.set_size(4, 4);
	karte_t *welt = new karte_t();
	welt->init_tiles();
	for(sint16 y = 0; y < 4; y++) {
		for(sint16 x = 0; x < 4; x++) {
			welt->access_nocheck(koord(x, y))->kartenboden_setzen(new boden_t(koord3d(x, y, 0), slope_t::flat));
		}
	}
	for(sint16 x = 0; x < 4; x++) {
		welt->access_nocheck(koord(x, 1))->get_kartenboden()->neuen_weg_bauen(new strasse_t(), ribi_t::eastwest, nullptr);
	}
	return welt;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	(void)format_fuzz::folder();
	static karte_t *welt = make_world();
	(void)welt;
	const std::string text(reinterpret_cast<const char *>(data), size);

	truck_schedule_t s;
	s.entries.append(schedule_entry_t(koord3d(2, 1, 0), 10, 1));
	const std::string before = text_of(s);
	if(!s.sscanf_schedule(text.c_str())) {
		if(text_of(s) != before) {
			abort();
		}
		return 0;
	}
	if(s.get_count() > schedule_t::MAX_ENTRIES) {
		abort();
	}
	for(const schedule_entry_t &e : s.entries) {
		const planquadrat_t *plan = welt->access(e.pos.get_2d());
		const grund_t *gr = plan ? plan->get_kartenboden() : nullptr;
		if(e.minimum_loading > 100 || e.waiting_time_shift < 0 || e.waiting_time_shift > 16 || gr == nullptr ||
			gr->get_pos() != e.pos || !s.is_stop_allowed(gr)) {
			abort();
		}
	}
	truck_schedule_t again;
	if(!again.sscanf_schedule(text_of(s).c_str()) || text_of(again) != text_of(s)) {
		abort();
	}
	return 0;
}
