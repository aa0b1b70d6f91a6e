#ifndef TESTS_SUPPORT_CITY_WORLD_H
#define TESTS_SUPPORT_CITY_WORLD_H

#include <memory>

#include <gtest/gtest.h>

#include "support/tempdir.h"
#include "support/test_world.h"
#include "utils/plainstring.h"

class gebaeude_t;
class stadt_t;

// A flat 24 x 20 world with the city buildings "Townhall" (2 x 1), "House"
// and the headquarters "HQ" registered, for tests of cities and their
// buildings. The pakset label is "pak.test/" while the fixture lives.
class city_world_test_t : public ::testing::Test
{
protected:
	temp_dir_t dir;
	std::unique_ptr<test_world_t> w;

	void SetUp() override;
	void TearDown() override;

	karte_t &world() { return w->world(); }
	// Builds the named building for no company with layout 0 at `at`.
	gebaeude_t *build(const char *desc, koord at);
	// Founds a city of the public service at `at` (not yet in the world)
	// whose founding builds no townhall, for tests that place the city's
	// buildings themselves.
	stadt_t *found_without_townhall(koord at);

private:
	plainstring saved_pak;
};

#endif
