/*
 * Checks the fields that a factory owns on the map: their removal, production, seasonal images,
 * height, clicks and end. The fixture loads two factories from a freshly written pak into a 10 x
 * 10 world, and the tests put fields down through one helper. A field has two halves, the object
 * on its ground and the record at its factory, so the tests look at both the ground and the
 * factory's count. The image tests depend on the world's clock, which starts in January and is
 * moved on by frames or whole months.
 */
#include "obj/field.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "bauer/fabrikbauer.h"
#include "boden/fundament.h"
#include "boden/grund.h"
#include "descriptor/factory_desc.h"
#include "kelfab.h"
#include "kelworld.h"
#include "pakwriter/building_nodes.h"
#include "player/finance.h"
#include "player/kelplay.h"
#include "support/factory_paks.h"
#include "support/fake_window_services.h"
#include "support/tempdir.h"
#include "support/test_world.h"

namespace {

// A picture of a single pixel that carries c. The top bit is set in any case, so c has to stay
// below 0x8000 for two values to give two different pictures.
rle_image_t colour(uint32 c)
{
	return rle_encode({ 0x8000u | c }, 1, 1);
}

pak_node_t field_images(const char *name, int count)
{
	std::vector<pak_node_t> images;
	for(int i = 0; i < count; i++) {
		// Four images get the colours 500 to 503, so the entries of one list differ in content.
		images.push_back(pak_image_node(colour(500u + (uint32)i), false));
	}
	return pak_skin_node(obj_field, name, pak_imagelist_node(std::move(images)));
}

// "Farm": min 2 fields of a class with four images, the last one snow;
// "Meadow": one class of a single image without snow.
class Field : public ::testing::Test
{
protected:
	temp_dir_t dir;
	std::unique_ptr<test_world_t> w;
	// Declared after the world, so the factories are destroyed before it even where TearDown does
	// not get to reset them.
	std::unique_ptr<fabrik_t> farm;
	std::unique_ptr<fabrik_t> meadow;

	void SetUp() override
	{
		reset_factory_registries();
		pak_factory_t f;
		std::vector<pak_node_t> nodes;
		// The tests count on three numbers here: at least 2 fields must remain, and a field of the
		// class stands for a production of 7. The flag true makes the last of the four images the
		// snow image.
		nodes.push_back(factory_pak_node("Farm", f, {}, { pak_factory_product_node("Coal", 100) },
			pak_field_group_node(0, 10, 2, 3, { pak_field_class_node(true, 7, 10, 1, field_images("Wheat", 4)) })));
		nodes.push_back(factory_pak_node("Meadow", f, {}, { pak_factory_product_node("Ore", 100) },
			pak_field_group_node(0, 10, 0, 1, { pak_field_class_node(false, 5, 10, 1, field_images("Grass", 1)) })));
		load_factory_pak(dir, std::move(nodes));

		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(10, 10, o);
		farm = std::make_unique<fabrik_t>(koord3d(1, 1, 0), world().get_player(0), factory_builder_t::get_desc("Farm"));
		meadow = std::make_unique<fabrik_t>(koord3d(6, 6, 0), nullptr, factory_builder_t::get_desc("Meadow"));
	}

	void TearDown() override
	{
		// The factories go while the world still stands, because a factory takes its remaining
		// fields off the map.
		farm.reset();
		meadow.reset();
		w.reset();
		reset_factory_registries();
	}

	karte_t &world() { return w->world(); }

	static const field_class_desc_t *field_class(const fabrik_t &fab)
	{
		return fab.get_desc()->get_field_group()->get_field_class(0);
	}

	// Lays out a field of the factory at k as the factory does: a
	// foundation with the field on it, and the field's record.
	field_t *lay_out(fabrik_t &fab, koord k, sint8 z = 0)
	{
		// The old ground is read for position and slope before the swap and not touched after it.
		grund_t *old = w->surface(k);
		fundament_t *ground = new fundament_t(old->get_pos(), old->get_grund_hang());
		w->square(k)->boden_ersetzen(old, ground);
		// The constructor of the field enters no record. Without this line the factory would count
		// no fields, and the tests on the minimum would have nothing to count.
		fab.get_fields().append({ k, 0 });
		// The height is passed on as given and not taken from the ground, so a test can hand in a
		// wrong one.
		field_t *field = new field_t(koord3d(k.x, k.y, z), fab.get_owner(), field_class(fab), &fab);
		EXPECT_TRUE(ground->obj_add(field));
		return field;
	}
};

} // namespace


TEST_F(Field, RemovalIsRefusedWhenTooFewFieldsWouldRemain)
{
	field_t *a = lay_out(*farm, koord(3, 1));
	lay_out(*farm, koord(4, 1));
	lay_out(*farm, koord(5, 1));
	ASSERT_EQ(farm->get_field_count(), 3u);
	EXPECT_EQ(a->is_deletable(nullptr), nullptr);

	player_t *remover = world().get_player(0);
	const sint64 before = remover->get_finance()->get_account_balance();
	a->cleanup(remover);
	// The cost is added to the balance because the setting carries its own sign.
	EXPECT_EQ(remover->get_finance()->get_account_balance(), before + world().get_settings().get_cost_multiply_remove_field());
	delete a;
	EXPECT_EQ(farm->get_field_count(), 2u);

	field_t *b = static_cast<field_t *>(w->surface(koord(4, 1))->suche_obj(obj_t::field));
	ASSERT_NE(b, nullptr);
	// Two fields are left, and one less would fall below the minimum of 2. Asking removes nothing,
	// as the unchanged count shows.
	EXPECT_STREQ(b->is_deletable(remover), "Not enough fields would remain.");
	EXPECT_EQ(farm->get_field_count(), 2u);
}

TEST_F(Field, DeletingAFieldLowersItsFactorysProduction)
{
	farm->set_base_production(100);
	field_t *a = lay_out(*farm, koord(3, 1));
	delete a;
	// Laying out through the helper adds no production, so the 100 set at the start falls to 93.
	EXPECT_EQ(farm->get_base_production(), 100 - 7);
	EXPECT_EQ(farm->get_field_count(), 0u);
}

TEST_F(Field, ImageIndexThroughTheYear)
{
	// Four images, the last one snow: three seasonal images of 32 eighths.
	for(uint32 t = 1; t <= 96; t++) {
		bool changed = false;
		const uint32 index = field_t::seasonal_index(4, 1, t, changed);
		// Eighths 1 to 32 give image 0, 33 to 64 image 1 and 65 to 96 image 2. The change is
		// reported in the first eighth of each stretch.
		EXPECT_EQ(index, (t - 1) / 32) << t;
		EXPECT_EQ(changed, t == 1 || t == 33 || t == 65) << t;
	}
	// One image and no snow: always image 0, which changes only in the first
	// eighth of January.
	for(uint32 t = 1; t <= 96; t++) {
		bool changed = false;
		EXPECT_EQ(field_t::seasonal_index(1, 0, t, changed), 0u) << t;
		EXPECT_EQ(changed, t == 1) << t;
	}
	// Nothing but a snow image: no seasonal image at all.
	bool changed = false;
	// Index 0 would be the snow image itself, so the result has to lie beyond it.
	EXPECT_GE(field_t::seasonal_index(1, 1, 40, changed), 1u);
}

TEST_F(Field, TheYearPhaseFollowsMonthAndEighth)
{
	EXPECT_EQ(field_t::year_phase(), 1u);
	const uint32 eighth = world().ticks_per_world_month() / 8;
	// Rounding down and adding one frame passes the end of the first eighth by at most 10000
	// ticks.
	for(uint32 i = 0; i < eighth / 10000 + 1; i++) {
		world().sync_step(10000, true, false);
	}
	EXPECT_EQ(field_t::year_phase(), 2u);
	world().step_month(5);
	// Five months after January, 5 * 8 + 1 = 41 is the first eighth of June. The top three bits of
	// the time within the month add 0 to 7, so a clock in its second eighth gives 42.
	EXPECT_EQ(field_t::year_phase(), 5u * 8 + 1 + ((world().get_ticks() >> (world().ticks_per_world_month_bits() - 3)) & 7));
}

TEST_F(Field, SnowAndArcticShowTheSnowImage)
{
	const field_class_desc_t *wheat = field_class(*farm);
	const image_id snow = wheat->get_images()->get_image_id(3);
	const image_id january = wheat->get_images()->get_image_id(0);

	field_t *plain = lay_out(*farm, koord(3, 1));
	EXPECT_EQ(plain->get_image(), january);

	field_t *arctic = lay_out(*farm, koord(4, 1));
	world().set_climate(koord(4, 1), arctic_climate);
	EXPECT_EQ(arctic->get_image(), snow);

	// A field exactly at the height of the snowline already counts as lying in the snow.
	const sint8 high = (sint8)world().get_snowline();
	w->set_land(koord(5, 1), high);
	field_t *mountain = lay_out(*farm, koord(5, 1), high);
	EXPECT_EQ(mountain->get_pos().z, high);
	EXPECT_EQ(mountain->get_image(), snow);

	// Without a snow image a field above the snowline keeps its seasons.
	w->set_land(koord(6, 1), high);
	field_t *grass = lay_out(*meadow, koord(6, 1), high);
	EXPECT_EQ(grass->get_image(), field_class(*meadow)->get_images()->get_image_id(0));
}

TEST_F(Field, AFieldStandsAtTheHighestCornerOfItsTile)
{
	w->set_land(koord(3, 3), 1, slope_t::north);
	sint8 highest = world().lookup_hgt(koord(3, 3));
	for(const koord &d : { koord(1, 0), koord(1, 1), koord(0, 1) }) {
		highest = std::max(highest, world().lookup_hgt(koord(3, 3) + d));
	}
	// On a flat tile the highest corner would be 1 and the slope would prove nothing.
	ASSERT_GT(highest, 1);
	field_t *f = lay_out(*farm, koord(3, 3), -5);
	EXPECT_EQ(f->get_pos(), koord3d(3, 3, highest));
	// Its record lies at its square, whatever height it stands at.
	delete f;
	EXPECT_EQ(farm->get_field_count(), 0u);
}

TEST_F(Field, ClickingAFieldOpensItsFactorysWindow)
{
	// Static, so that the callbacks can reach them without a capture. They are reset by hand
	// because statics keep their values when the test is repeated in one process.
	static fabrik_t *opened = nullptr;
	static int own_windows = 0;
	opened = nullptr;
	own_windows = 0;
	fake_window_services_t windows;
	windows.on_open_factory_window = [](fabrik_t *fab) { opened = fab; };
	windows.on_open_info_window = [](obj_t *) { own_windows++; };
	lay_out(*farm, koord(3, 1))->show_info();
	EXPECT_EQ(opened, farm.get());
	EXPECT_EQ(own_windows, 0);
}

TEST_F(Field, AFactoryTakesItsFieldsWithIt)
{
	lay_out(*farm, koord(3, 1));
	lay_out(*farm, koord(4, 1));
	farm.reset();
	for(const koord k : { koord(3, 1), koord(4, 1) }) {
		EXPECT_EQ(w->surface(k)->suche_obj(obj_t::field), nullptr);
		// The foundation goes together with the field, and plain ground takes its place.
		EXPECT_EQ(w->surface(k)->get_typ(), grund_t::boden);
	}
}

TEST_F(Field, AFieldWithoutClassShowsNothing)
{
	field_t f(koord3d(2, 2, 0), nullptr, nullptr, nullptr);
	f.set_flag(obj_t::not_on_map);
	EXPECT_EQ(f.get_image(), NO_IMAGE);
	EXPECT_STREQ(f.get_name(), "Field");
	EXPECT_EQ(f.get_typ(), obj_t::field);
}
