// Loads a whole savegame of a furnished world, plays a few steps of it,
// saves it and loads that file again. Every input must give a loaded game
// or a refused or damaged file (load returns false and the world stays
// usable); never a crash. A game that was loaded must be saved, and what
// it saved must load again: a refused second load aborts, as the game
// would have written a file it cannot read.
//
// The input is the plain binary file, header and stream, as karte_t::save
// writes it uncompressed. The paks are the demo pakset with a power line,
// the ferry and the aircraft of tools/lib/gameseeds; the seeds in
// fuzz/corpus/game_savegame_fuzz/ are written by tools/mkgameseeds from
// its furnished world (roads, a crossing, a signal, a power line, labels,
// stops, a line with a bus, a train, a ferry, depots with vehicles kept in
// them, an aircraft, a bridge, a tunnel, two factories, a town, two
// companies, news).
// Run with -detect_leaks=0: a fatal error leaves what the record being read
// had made.

#include "format_fuzz_env.h"

#include <cstdio>
#include <cstdlib>

#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "gameseeds/furnished_world.h"
#include "kelworld.h"

namespace {

karte_t *welt = nullptr;

void start()
{
	std::string error;
	if(!load_seed_paks(format_fuzz::folder() + "paks", error)) {
		fprintf(stderr, "%s\n", error.c_str());
		abort();
	}
	env_t::default_settings.set_size(4, 4);
	welt = new karte_t();
	welt->init_tiles();
}

} // namespace


extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if(welt == nullptr) {
		start();
	}
	const std::string path = format_fuzz::folder() + "input.sve";
	format_fuzz::write_plain(path, data, size);
	try {
		if(!welt->load(path.c_str())) {
			return 0;
		}
		for(int i = 0; i < 8; i++) {
			welt->sync_step(50, true, false);
			if(i % 4 == 3) {
				welt->step();
			}
		}
	}
	catch(const format_fuzz::fatal_exit_t &) {
		// The program would end here; the next input starts from a clean
		// world.
		welt->destroy();
		return 0;
	}

	const std::string again = format_fuzz::folder() + "again.sve";
	bool reloaded = false;
	try {
		reloaded = welt->save(again.c_str(), loadsave_t::binary, env_t::savegame_version_str, true) && welt->load(again.c_str());
	}
	catch(const format_fuzz::fatal_exit_t &) {
	}
	if(!reloaded) {
		fprintf(stderr, "the game saved a file it cannot load again\n");
		abort();
	}
	return 0;
}
