#include "dataobj/koord3d.h"

#include <gtest/gtest.h>

#include "support/fatal_pattern.h"

namespace {

koord3d_vector_t route(std::initializer_list<koord3d> points)
{
	koord3d_vector_t v;
	for(const koord3d &k : points) {
		v.append(k);
	}
	return v;
}

}


TEST(Koord3d, PackedAndTextForms)
{
	EXPECT_EQ(sizeof(koord3d), 5u);
	const struct { koord3d k; const char *str, *fullstr; } cases[] = {
		{ koord3d(-1, -1, 3), "-1,-1,3", "(-1,-1,3)" },
		{ koord3d(-1, -1, -1), "koord3d invalid", "koord3d invalid" },
		{ koord3d(10, 20, -128), "10,20,-128", "(10,20,-128)" },
	};
	for(const auto &c : cases) {
		EXPECT_STREQ(c.k.get_str(), c.str);
		EXPECT_STREQ(c.k.get_fullstr(), c.fullstr);
	}
	EXPECT_EQ(koord3d::invalid, koord3d(-1, -1, -1));
}


TEST(Koord3d, QuarterTurn)
{
	const struct { koord3d from, to; sint16 y_size; } cases[] = {
		{ koord3d(3, 5, 2), koord3d(95, 3, 2), 100 },
		{ koord3d(0, 0, -4), koord3d(63, 0, -4), 63 },
		{ koord3d(10, 63, 0), koord3d(0, 10, 0), 63 },
		// "No position" stays "no position".
		{ koord3d::invalid, koord3d::invalid, 100 },
	};
	for(const auto &c : cases) {
		koord3d k = c.from;
		k.rotate90(c.y_size);
		EXPECT_EQ(k, c.to) << c.from.get_str();
	}
	// Four turns of a square map lead back.
	koord3d k(7, 2, 1);
	for(int i = 0; i < 4; i++) {
		k.rotate90(31);
	}
	EXPECT_EQ(k, koord3d(7, 2, 1));

	koord3d_vector_t v = route({ koord3d(3, 5, 2), koord3d(1, 1, 0) });
	v.rotate90(100);
	EXPECT_EQ(v[0], koord3d(95, 3, 2));
	EXPECT_EQ(v[1], koord3d(99, 1, 0));
}


TEST(Koord3dVector, DirectionsAlongARoute)
{
	// A route going east, then north; one step jumps two tiles (a bridge end).
	const koord3d_vector_t v = route({
		koord3d(0, 5, 0), koord3d(1, 5, 0), koord3d(2, 5, 1), koord3d(2, 4, 1), koord3d(2, 2, 1), koord3d(3, 1, 0)
	});
	const struct { uint8 ribi, short_ribi; } expected[] = {
		{ ribi_t::east, ribi_t::east },
		{ ribi_t::eastwest, ribi_t::eastwest },
		{ ribi_t::northwest, ribi_t::northwest },    // z is ignored
		{ ribi_t::northsouth, ribi_t::south },        // the next point lies two tiles away
		{ ribi_t::northeast | ribi_t::south, ribi_t::none },  // and the diagonal is no neighbour
		{ ribi_t::southwest, ribi_t::none },
	};
	for(uint32 i = 0; i < v.get_count(); i++) {
		EXPECT_EQ(v.get_ribi(i), expected[i].ribi) << i;
		EXPECT_EQ(v.get_short_ribi(i), expected[i].short_ribi) << i;
	}

	const koord3d_vector_t one = route({ koord3d(4, 4, 0) });
	EXPECT_EQ(one.get_ribi(0), 0);
	EXPECT_EQ(one.get_short_ribi(0), 0);
	const koord3d_vector_t apart = route({ koord3d(0, 0, 0), koord3d(2, 0, 0), koord3d(2, 2, 0) });
	EXPECT_EQ(apart.get_short_ribi(1), 0);
	EXPECT_EQ(apart.get_ribi(1), ribi_t::southwest);

	// Points at opposite ends of the coordinate range do not wrap around.
	const koord3d_vector_t wide = route({ koord3d(-30000, 0, 0), koord3d(30000, 0, 0) });
	EXPECT_EQ(wide.get_ribi(0), ribi_t::east);

	EXPECT_DEATH(one.get_ribi(1), "index out of bounds: 1 not in 0..0");
}
