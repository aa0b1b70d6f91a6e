// Writes the seeds of the whole-game savegame fuzzer into OUTDIR: the
// furnished world of tools/lib/gameseeds saved as plain binary files (the
// stream as the fuzzer reads it) before its bus starts, while it
// drives and later, in the current version and in versions that take the
// older forms of the company and line records; and the world with the
// values that once made a loaded game allocate without bound or overflow
// (finding_*).
//
//     mkgameseeds fuzz/corpus/game_savegame_fuzz

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "gameseeds/furnished_world.h"
#include "ifc/window_services.h"
#include "kelcity.h"
#include "kelconvoi.h"
#include "kelfab.h"
#include "kelworld.h"
#include "utils/log.h"

int main(int argc, char **argv)
{
	if(argc != 2) {
		fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
		return 2;
	}
	const std::string out = std::string(argv[1]) + "/";
	mkdir(out.c_str(), 0755);
	dbg = new log_t("/dev/null", false, true, false, nullptr, nullptr);
	char paks[] = "/tmp/kel-game-seeds-XXXXXX";
	if(mkdtemp(paks) == nullptr) {
		perror("mkdtemp");
		return 1;
	}
	std::string error;
	if(!load_seed_paks(paks, error)) {
		fprintf(stderr, "%s\n", error.c_str());
		return 1;
	}
	karte_t *welt = make_furnished_world(error);
	if(!error.empty()) {
		fprintf(stderr, "%s\n", error.c_str());
		return 1;
	}
	int status = 0;
	auto save = [&](const char *name, const char *version) {
		const std::string path = out + name;
		if(!welt->save(path.c_str(), loadsave_t::binary, version, true)) {
			fprintf(stderr, "%s: cannot save\n", path.c_str());
			status = 1;
		}
	};
	save("world_at_start", env_t::savegame_version_str);
	save("world_at_start_112004", "0.112.4");
	uint32 steps = 0;
	for(const uint32 until : { 60u, 400u }) {
		for(; steps < until; steps++) {
			welt->sync_step(50, true, false);
			if(steps % 4 == 3) {
				welt->step();
			}
		}
		const std::string name = "world_after_" + std::to_string(until);
		save(name.c_str(), env_t::savegame_version_str);
	}
	save("world_after_400_112004", "0.112.4");

	// The values that once made a loaded game allocate 33 GiB or overflow:
	// the route search's steps, a convoy's speed, a city's counters, a
	// factory's base production. The game refuses all but the speed, which
	// it holds to what a vehicle can reach.
	{
		const sint32 steps_before = welt->get_settings().get_max_route_steps();
		welt->get_settings().set_max_route_steps(0x7FFFFFFF);
		save("finding_route_steps", env_t::savegame_version_str);
		welt->get_settings().set_max_route_steps(steps_before);
	}
	if(!welt->convoys().empty()) {
		convoi_t *cnv = welt->convoys()[0].get_rep();
		const sint32 speed_before = cnv->get_akt_speed();
		cnv->set_akt_speed((sint32)96636800);
		save("finding_convoy_speed", env_t::savegame_version_str);
		cnv->set_akt_speed(speed_before);
	}
	if(!welt->get_cities().empty()) {
		stadt_t *town = welt->get_cities()[0];
		const sint32 citizens = town->get_citizens(), jobs = town->get_jobs(), dwellings = town->get_dwellings();
		town->set_counters(1795162374, jobs, dwellings);
		save("finding_city_citizens", env_t::savegame_version_str);
		town->set_counters(citizens, jobs, dwellings);
	}

	// A base production just beyond any factory's: the storage capacities
	// multiply it by 2^34. The game refuses the file.
	if(!welt->get_fab_list().empty()) {
		fabrik_t *fab = welt->get_fab_list().front();
		const sint32 base = fab->get_base_production();
		fab->set_base_production((1 << 24) + 1);
		save("finding_factory_base_production", env_t::savegame_version_str);
		fab->set_base_production(base);
	}

	// Every seed must load: one the game refuses would only test the
	// refusal.
	struct print_info_t : window_services_t {
		void show_info_window(const char *text, bool) override { fprintf(stderr, "%s\n", text); }
	};
	static print_info_t print_info;
	set_window_services(&print_info);
	for(const char *name : { "world_at_start", "world_at_start_112004", "world_after_60", "world_after_400",
		"world_after_400_112004" }) {
		if(!welt->load((out + name).c_str())) {
			fprintf(stderr, "%s%s: does not load\n", out.c_str(), name);
			status = 1;
		}
	}
	return status;
}
