// The listener that puts the shared state of the game's code back before
// every test, so that no test sees what an earlier one left behind.

#include "support/test_environment.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "boden/grund.h"
#include "dataobj/environment.h"
#include "dataobj/koord.h"
#include "dataobj/translator.h"
#include "descriptor/ground_desc.h"
#include "descriptor/reader/image_reader.h"
#include "display/kelgraph_images.h"
#include "ifc/window_services.h"
#include "kelintr.h"
#include "kelsys.h"
#include "kelworld.h"
#include "support/required_objects.h"
#include "support/tempdir.h"
#include "utils/kelrandom.h"

namespace {

// The tile raster width the renderer starts with.
const sint16 START_RASTER_WIDTH = 16;
// The zoom step that shows images at their own size.
const int UNZOOMED_STEP = 3;
// The seed the synchronised generator takes when it was never seeded.
const uint32 FIRST_SEED = 5489;


// Drops every loaded language: loading from a program folder without a
// "text/" folder leaves none loaded and none current.
void unload_languages()
{
	char old_cwd[PATH_MAX];
	if(getcwd(old_cwd, sizeof(old_cwd)) == nullptr) {
		ADD_FAILURE() << "the working directory cannot be read";
		return;
	}
	char old_program_dir[sizeof(env_t::program_dir)];
	memcpy(old_program_dir, env_t::program_dir, sizeof(old_program_dir));
	const char *old_user_dir = env_t::user_dir;

	temp_dir_t empty;
	const std::string folder = empty.path() + "/";
	snprintf(env_t::program_dir, sizeof(env_t::program_dir), "%s", folder.c_str());
	env_t::user_dir = folder.c_str();
	testing::internal::CaptureStderr();
	translator::load("");
	testing::internal::GetCapturedStderr();

	env_t::user_dir = old_user_dir;
	memcpy(env_t::program_dir, old_program_dir, sizeof(old_program_dir));
	if(chdir(old_cwd) != 0) {
		ADD_FAILURE() << "cannot return to " << old_cwd;
	}
}


class known_state_listener_t : public ::testing::EmptyTestEventListener
{
	void OnTestStart(const ::testing::TestInfo &) override { reset_test_state(); }
};


const bool listener_registered = [] {
	::testing::UnitTest::GetInstance()->listeners().Append(new known_state_listener_t);
	return true;
}();

} // namespace


void reset_test_state()
{
	// Descriptors first: they hold the image numbers freed below.
	reset_descriptor_registries();
	image_reader_t::forget_shared_images();
	display_free_image_registry();

	display_set_base_raster_width(START_RASTER_WIDTH);
	if(tile_raster_width != START_RASTER_WIDTH) {
		// Only the unzoomed step shows the base width; setting it reports
		// itself on standard error.
		testing::internal::CaptureStderr();
		set_zoom_factor(UNZOOMED_STEP);
		testing::internal::GetCapturedStderr();
	}

	setkelrand(FIRST_SEED, 0);
	exit_perlin_map();

	if(translator::get_language_count() > 0) {
		unload_languages();
	}

	karte_t::world = nullptr;
	ground_desc_t::world = nullptr;
	karte_t::clear_missing_paks();
	// A world's calendar sets the distance weighting of its year.
	koord::locality_factor = 10000;

	// The system clock and no world behind the interrupt check.
	dr_set_clock(nullptr);
	dr_set_sleep(nullptr);
	intr_set(nullptr, nullptr);
	intr_disable();
	set_frame_time(36);

	// The tile texts and the underground view of the grounds.
	grund_t::clear_ground_texts();
	grund_t::underground_mode = grund_t::ugm_none;
	grund_t::underground_level = 127;

	// No window layer: every window service does nothing.
	set_window_services(nullptr);
}
