#ifndef TESTS_SUPPORT_PAK_WORLD_FIXTURE_H
#define TESTS_SUPPORT_PAK_WORLD_FIXTURE_H

// A test that reads its own buildings and factories into an empty set of
// registries under the pakset name "pak.test/" and makes its world in `w`;
// afterwards the world, its stops and the registries go and the pakset
// name is put back.

#include <memory>

#include <gtest/gtest.h>

#include "dataobj/environment.h"
#include "kelhalt.h"
#include "support/factory_paks.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "utils/plainstring.h"

class pak_world_test_t : public ::testing::Test
{
protected:
	temp_dir_t dir;
	std::unique_ptr<test_world_t> w;
	plainstring saved_pak;

	void SetUp() override
	{
		saved_pak = env_t::objfilename;
		env_t::objfilename = "pak.test/";
		haltestelle_t::destroy_all();
	}

	void TearDown() override
	{
		w.reset();
		haltestelle_t::destroy_all();
		reset_factory_registries();
		env_t::objfilename = saved_pak;
	}
};

#endif
