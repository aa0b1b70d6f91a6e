// Smoke clouds: the frames over their life, rising, the end after 2.5 s,
// and the registry of smoke skins.

#include "obj/wolke.h"

#include <memory>

#include <gtest/gtest.h>

#include "kelworld.h"
#include "boden/grund.h"
#include "descriptor/skin_desc.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "support/way_paks.h"

namespace {

class Smoke : public ::testing::Test
{
protected:
	temp_dir_t dir;
	std::unique_ptr<test_world_t> w;

	void SetUp() override
	{
		wolke_t::all_clouds.clear();
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(6, 6, o);
	}

	void TearDown() override
	{
		w.reset();
		wolke_t::all_clouds.clear();
	}

	// Reads a smoke skin whose n frames are marked first, first + 1, ...
	const skin_desc_t *smoke(const char *name, int first, int n)
	{
		read_nodes(dir, { pak_skin_node(obj_smoke, name, marked_images(first, n)) });
		EXPECT_FALSE(wolke_t::all_clouds.empty());
		return wolke_t::all_clouds.empty() ? nullptr : wolke_t::all_clouds.back();
	}

	// A cloud as its creators make one: on its ground and in the cloud list.
	wolke_t *puff(const skin_desc_t *skin, sint8 yoff = 0)
	{
		wolke_t *cloud = new wolke_t(koord3d(2, 2, 0), 3, yoff, skin);
		EXPECT_TRUE(w->surface(koord(2, 2))->obj_add(cloud));
		w->world().get_sync_list_clouds().add(cloud);
		return cloud;
	}
};

} // namespace


TEST_F(Smoke, EachFrameShowsForAnEqualShareOfTheLife)
{
	const skin_desc_t *skin = smoke("Smoke", 500, 5);
	ASSERT_NE(skin, nullptr);
	wolke_t *cloud = puff(skin);
	const struct { uint32 age; int frame; } cases[] = {
		{ 0, 0 }, { 499, 0 }, { 500, 1 }, { 999, 1 }, { 1000, 2 }, { 2000, 4 }, { 2498, 4 },
	};
	uint32 age = 0;
	for(const auto &c : cases) {
		ASSERT_EQ(cloud->sync_step(c.age - age), SYNC_OK) << c.age;
		age = c.age;
		EXPECT_EQ(cloud->get_age(), c.age);
		EXPECT_EQ(image_mark(cloud->get_image()), 500 + c.frame) << c.age;
		// It started 8 pixels up and rises a pixel every 256 ms.
		EXPECT_EQ(cloud->get_yoff(), -8 - (int)(c.age >> 8)) << c.age;
	}
	EXPECT_EQ(cloud->get_xoff(), 3);
}

TEST_F(Smoke, ACloudEndsAfterTwoAndAHalfSeconds)
{
	const skin_desc_t *skin = smoke("Smoke", 500, 5);
	const struct { uint32 first, second; bool ended; } cases[] = {
		{ 2500, 0, true },   // at once
		{ 2000, 499, true },
		{ 2000, 498, false },
		{ 16, 60000, true }, // a long frame cannot wrap the age
	};
	karte_t::sync_list_t &clouds = w->world().get_sync_list_clouds();
	for(const auto &c : cases) {
		SCOPED_TRACE(c.first + c.second);
		wolke_t *cloud = puff(skin);
		clouds.sync_step(c.first);
		if(c.second) {
			clouds.sync_step(c.second);
		}
		const bool still_there = w->surface(koord(2, 2))->obj_ist_da(cloud);
		EXPECT_EQ(!still_there, c.ended);
		EXPECT_EQ(clouds.get_count(), c.ended ? 0u : 1u);
		if(still_there) {
			// Deleting it takes it out of the list.
			delete cloud;
			EXPECT_EQ(clouds.get_count(), 0u);
		}
	}
}

TEST_F(Smoke, ACloudNearTheTopOffsetStaysAtTheTopInsteadOfWrapping)
{
	const skin_desc_t *skin = smoke("Smoke", 500, 5);
	wolke_t *cloud = puff(skin, -124);
	EXPECT_EQ(cloud->get_yoff(), -128);
	cloud->sync_step(2000);
	EXPECT_EQ(cloud->get_yoff(), -128);
	delete cloud;
}

TEST_F(Smoke, ASkinOfARegisteredNameReplacesItInPlace)
{
	const skin_desc_t *grey = smoke("Grey", 500, 5);
	const skin_desc_t *black = smoke("Black", 600, 2);
	ASSERT_EQ(wolke_t::all_clouds.get_count(), 2u);
	wolke_t *cloud = puff(black);
	EXPECT_EQ(image_mark(cloud->get_image()), 600);

	smoke("Black", 700, 3);
	ASSERT_EQ(wolke_t::all_clouds.get_count(), 2u);
	EXPECT_EQ(wolke_t::all_clouds[0], grey);
	EXPECT_NE(wolke_t::all_clouds[1], black);
	// The cloud shows the new skin under the same index.
	EXPECT_EQ(image_mark(cloud->get_image()), 700);
	delete cloud;
}
