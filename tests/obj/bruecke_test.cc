#include "obj/bruecke.h"

#include <gtest/gtest.h>

#include "boden/brueckenboden.h"
#include "obj/pillar.h"
#include "obj/way_structures_fixture.h"
#include "support/log_capture.h"

namespace {

class Bridge : public way_structure_test_t
{
protected:
	const way_desc_t *road = nullptr;

	void SetUp() override
	{
		way_structure_test_t::SetUp();
		road = add_type("road", road_wt, 100);
	}

	// A bridge whose back and front lists hold the marks given per kind
	// (negative: an entry without image); the snow lists likewise when given.
	const bridge_desc_t *bridge_with(const std::vector<int> &back, const std::vector<int> &front,
		const std::vector<int> &snow_back = {}, const std::vector<int> &snow_front = {})
	{
		pak_bridge_t b;
		b.name = "bridge " + std::to_string(files);
		b.fields.waytype = road_wt;
		b.back = marked_images(back);
		b.front = marked_images(front);
		if(!snow_back.empty() || !snow_front.empty()) {
			b.fields.number_of_seasons = 1;
			b.snow_back = marked_images(snow_back);
			b.snow_front = marked_images(snow_front);
		}
		b.cursor_images = cursor_images();
		return add_bridge(b);
	}

	// A deck ground with a road and a bridge piece of the kind.
	bruecke_t *deck(koord k, const bridge_desc_t *desc, bridge_desc_t::img_t kind, weg_t **way = nullptr)
	{
		grund_t *gr = w->add_ground(new brueckenboden_t(koord3d(k, 2), slope_t::flat, slope_t::flat));
		weg_t *wg = build(gr, road, ribi_t::northsouth);
		bruecke_t *piece = new bruecke_t(gr->get_pos(), nullptr, desc, kind);
		gr->obj_add(piece);
		piece->calc_image();
		if(way) {
			*way = wg;
		}
		return piece;
	}
};

// n marks from first, with the entries in `missing` left without image.
std::vector<int> marks(int first, int n, std::vector<int> missing = {})
{
	std::vector<int> m;
	for(int i = 0; i < n; i++) {
		m.push_back(first + i);
	}
	for(int i : missing) {
		m[i] = -1;
	}
	return m;
}

} // namespace


TEST_F(Bridge, DoubleHeightPiecesFallBackToTheirSingleKind)
{
	const struct {
		const char *what;
		std::vector<int> back, front;
		int way_back, front_image;
	} cases[] = {
		{ "own images", marks(100, 24), marks(200, 24), 112, 212 },
		{ "lists end before the kind", marks(100, 12), marks(200, 12), 100, 200 },
		{ "entries without image", marks(100, 24, { 12 }), marks(200, 24, { 12 }), 100, 200 },
		{ "only a front image", marks(100, 24, { 12 }), marks(200, 24), -1, 212 },
		{ "only a back image", marks(100, 24), marks(200, 24, { 12 }), 112, -1 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		w.reset();
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(8, 8, o);
		weg_t *way = nullptr;
		bruecke_t *piece = deck(koord(3, 3), bridge_with(c.back, c.front), bridge_desc_t::NS_Segment2, &way);
		EXPECT_EQ(image_mark(way->get_image()), c.way_back);
		EXPECT_EQ(way->get_front_image(), NO_IMAGE);
		EXPECT_EQ(image_mark(piece->get_front_image()), c.front_image);
		EXPECT_EQ(piece->get_image(), NO_IMAGE);
	}
}


TEST_F(Bridge, AnArcticSquareShowsTheSnowImagesBelowTheSnowline)
{
	const bridge_desc_t *desc = bridge_with(marks(100, 12), marks(200, 12), marks(300, 12), marks(400, 12));
	weg_t *way = nullptr;
	bruecke_t *piece = deck(koord(2, 2), desc, bridge_desc_t::OW_Segment, &way);
	EXPECT_EQ(image_mark(way->get_image()), 101);
	EXPECT_EQ(image_mark(piece->get_front_image()), 201);

	w->square(koord(2, 2))->set_climate(arctic_climate);
	piece->calc_image();
	EXPECT_EQ(image_mark(way->get_image()), 301);
	EXPECT_EQ(image_mark(piece->get_front_image()), 401);
	ASSERT_GT(world().get_snowline(), piece->get_pos().z + 1);
}


TEST_F(Bridge, AnAsymmetricPillarWhoseFootRisesAboveTheGroundHasNoImage)
{
	pak_bridge_t b;
	b.name = "asymmetric";
	b.fields.pillars_every = 2;
	b.fields.pillars_asymmetric = true;
	b.back = marked_images(marks(100, 24));
	b.front = marked_images(marks(200, 24));
	b.cursor_images = cursor_images();
	const bridge_desc_t *asym = add_bridge(b);
	b.name = "symmetric";
	b.fields.pillars_asymmetric = false;
	const bridge_desc_t *sym = add_bridge(b);

	const struct {
		const char *what;
		const bridge_desc_t *desc;
		slope_t::type slope;
		int height;
		int back, front;
	} cases[] = {
		{ "symmetric on flat ground", sym, slope_t::flat, 0, 111, -1 },
		{ "symmetric on a raised corner", sym, slope_t::northeast, 0, 111, -1 },
		{ "asymmetric on flat ground", asym, slope_t::flat, 0, -1, 111 },
		{ "asymmetric, foot above the ground", asym, slope_t::northeast, 0, -1, -1 },
		{ "asymmetric, reaching down far enough", asym, slope_t::northeast, 16, -1, 111 },
	};
	int n = 0;
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		const koord k((sint16)(1 + n), 1);
		n++;
		w->set_land(k, 0, c.slope);
		pillar_t *p = new pillar_t(koord3d(k, 0), nullptr, c.desc, bridge_desc_t::OW_Pillar, c.height);
		ground(k)->obj_add(p);
		p->calc_image();
		EXPECT_EQ(image_mark(p->get_image()), c.back);
		EXPECT_EQ(image_mark(p->get_front_image()), c.front);
	}
}
