#ifndef TESTS_SUPPORT_TEST_ENVIRONMENT_H
#define TESTS_SUPPORT_TEST_ENVIRONMENT_H

// Every test of the program starts from one known state, whatever ran
// before it in the same process (gtest_shuffle, a filter, a repeat): a
// listener registered by test_environment.cc calls reset_test_state() before
// each test, ahead of the fixture's constructor and SetUp().
//
// What it puts back:
// - the descriptor registries and the pakset checksums (through
//   reset_descriptor_registries());
// - the pak loader's table of images shared between equal pak images, and
//   the renderer's image registry, which is emptied;
// - the renderer's tile raster width (16) and the unzoomed zoom step;
// - the synchronised random generator, seeded as on its first use (5489),
//   the random-mode bits, the noise seed (0) and the noise map;
// - the languages: none loaded, none current;
// - the world: no world registered (karte_t::world and the world of the
//   ground textures are null) and the distance weighting of the year at its
//   default (koord::locality_factor 10000). A test's own world object is the test's;
// - the system clock and sleep (no replacement) and the interrupt check (no
//   world, disabled, frame time 36 ms).
//
// Not covered, and so each fixture's own business: SDL and the window (the
// display fixture), the user environment env_t, the log and its fatal hook,
// the working directory, and what a single suite keeps in its own statics.
void reset_test_state();

#endif
