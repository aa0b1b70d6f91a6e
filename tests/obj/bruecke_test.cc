/*
 * Checks bridge pieces, pillars and tunnels: which images they show, how their saved records load,
 * and how incomplete ones are repaired. Pictures carry number marks, so an expected value such as
 * 112 tells both the list (100) and the entry (12) an image came from. A bridge piece splits its
 * picture: the back image goes to the way on the same ground, while the front image stays with the
 * piece. The way therefore has to be there before calc_image runs. Loading may leave a piece
 * without a type, and finish_rd then chooses one to suit the way.
 */
#include "obj/bruecke.h"

#include <gtest/gtest.h>

#include "boden/brueckenboden.h"
#include "obj/pillar.h"
#include "obj/way_structures_fixture.h"
#include "dataobj/loadsave.h"
#include "obj/tunnel.h"
#include "support/log_capture.h"
#include "support/map_objects.h"
#include "support/savegame_file.h"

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
		// One snow list is enough to turn the season on; with neither, number_of_seasons keeps its
		// default.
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
		// The way comes before the piece because calc_image hands the back image to it.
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
	// These are positions in the list, not marks, and must be below n: marks(100, 24, { 12 }) runs
	// from 100 to 123 with -1 in place of 112.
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
	// The double height kind uses entry 12 and its single kind entry 0. The fallback needs both
	// images of entry 12 to be absent. If just one is there, it is shown alone and the other side
	// stays empty, not filled from entry 0.
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		// Every case builds on the same square and so needs a fresh world. The reset destroys the
		// old world first; assigning alone would construct the new one while the old still
		// existed.
		w.reset();
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(8, 8, o);
		weg_t *way = nullptr;
		bruecke_t *piece = deck(koord(3, 3), bridge_with(c.back, c.front), bridge_desc_t::NS_Segment2, &way);
		// The back picture is read from the way, as the piece's own get_image stays NO_IMAGE.
		EXPECT_EQ(image_mark(way->get_image()), c.way_back);
		EXPECT_EQ(way->get_front_image(), NO_IMAGE);
		EXPECT_EQ(image_mark(piece->get_front_image()), c.front_image);
		EXPECT_EQ(piece->get_image(), NO_IMAGE);
	}
}


TEST_F(Bridge, AnArcticSquareShowsTheSnowImagesBelowTheSnowline)
{
	// Each list has its own hundred, and OW_Segment uses entry 1: 101 and 201 are the normal pair,
	// 301 and 401 the snow pair.
	const bridge_desc_t *desc = bridge_with(marks(100, 12), marks(200, 12), marks(300, 12), marks(400, 12));
	weg_t *way = nullptr;
	bruecke_t *piece = deck(koord(2, 2), desc, bridge_desc_t::OW_Segment, &way);
	EXPECT_EQ(image_mark(way->get_image()), 101);
	EXPECT_EQ(image_mark(piece->get_front_image()), 201);

	w->square(koord(2, 2))->set_climate(arctic_climate);
	// The images are fetched again after the climate change, since the marks read above belong to
	// the former climate.
	piece->calc_image();
	EXPECT_EQ(image_mark(way->get_image()), 301);
	EXPECT_EQ(image_mark(piece->get_front_image()), 401);
	// Confirms that the snow images came from the climate: the snowline lies more than one level
	// above the piece, so height cannot be the cause.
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
	// The same description is added again with just the name and the flag changed, so differing
	// images can come only from pillars_asymmetric.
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
	// OW_Pillar uses entry 11 of the back list in both kinds of bridge. A symmetric pillar shows
	// it as back image, an asymmetric one as front image, which is why 111 and not 211 is expected
	// there. On the raised corner the asymmetric pillar vanishes at height 0 but is shown at
	// height 16.
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		// Each case gets its own square, from (1,1) to (5,1), so neither slopes nor pillars of
		// earlier cases interfere.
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


namespace {

// One record of an object list as a file of the current version holds it.
void write_record(loadsave_t &f, obj_t::typ id, const char *tag, const char *name, sint32 img)
{
	// The fields follow each other as the reader takes them, so their order and widths are part of
	// the format. The leading byte is the number of objects in the list.
	uint8 count = 1;
	f.rdwr_byte(count);
	f.wr_obj_id(id);
	f.start_tag(tag);
	f.start_tag("obj_t");
	sint8 off = 0;
	f.rdwr_byte(off);
	f.rdwr_byte(off);
	uint8 owner = PLAYER_UNOWNED;
	f.rdwr_byte(owner);
	f.end_tag("obj_t");
	const char *n = name;
	f.rdwr_str(n);
	// The kind is stored as a long for a bridge and as one byte for either pillar id; a tunnel has
	// none, so img is ignored for it.
	if(id == obj_t::bruecke) {
		f.rdwr_long(img);
	}
	else if(id != obj_t::tunnel) {
		uint8 kind = (uint8)img;
		f.rdwr_byte(kind);
	}
	f.end_tag(tag);
}

} // namespace


TEST_F(Bridge, LoadedNamesAreFoundReplacedOrLeftToTheCompletion)
{
	pak_bridge_t b;
	b.name = "ClassicRail";
	b.fields.waytype = track_wt;
	b.fields.pillars_every = 2;
	b.back = marked_images(marks(100, 24));
	b.cursor_images = cursor_images();
	add_bridge(b);
	// The second bridge keeps the images but serves roads and has no pillars. A pillar whose
	// unknown name resolves to it is therefore dropped, as the "Old Road" case expects.
	b.name = "ClassicRoad";
	b.fields.waytype = road_wt;
	b.fields.pillars_every = 0;
	add_bridge(b);
	add_tunnel("Tunnel", road_wt, 50);

	const struct {
		const char *what;
		obj_t::typ id;
		const char *tag, *saved;
		sint32 img;
		bool kept;
		const char *loaded;  // null: kept without type, for the completion to choose
		const char *log;
	} cases[] = {
		{ "bridge", obj_t::bruecke, "bruecke_t", "ClassicRail", 12, true, "ClassicRail", nullptr },
		{ "unknown bridge", obj_t::bruecke, "bruecke_t", "Gone Bridge", 0, true, nullptr,
			"unknown bridge \"Gone Bridge\"" },
		{ "damaged kind", obj_t::bruecke, "bruecke_t", "ClassicRail", 99, true, "ClassicRail", "invalid bridge image kind 99" },
		{ "pillar", obj_t::pillar, "pillar_t", "ClassicRail", 10, true, "ClassicRail", nullptr },
		{ "old pillar id", obj_t::old_pillar, "pillar_t", "Rusty Rail", 11, true, "ClassicRail",
			"Unknown bridge Rusty Rail replaced by ClassicRail" },
		{ "pillar of a bridge without pillars", obj_t::pillar, "pillar_t", "Old Road", 10, false, nullptr,
			"replaced by ClassicRoad" },
		{ "pillar of no bridge", obj_t::pillar, "pillar_t", "Aqueduct", 10, false, nullptr, nullptr },
		{ "tunnel", obj_t::tunnel, "tunnel_t", "Tunnel", 0, true, "Tunnel", nullptr },
		{ "unknown tunnel", obj_t::tunnel, "tunnel_t", "Gone Tunnel", 0, true, nullptr, nullptr },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		log_capture_t log;
		objlist_t list;
		ASSERT_TRUE(write_then_read(dir.path() + "/piece.sve", loadsave_t::binary, "0.120.7",
			[&](loadsave_t &f) { write_record(f, c.id, c.tag, c.saved, c.img); },
			[&](loadsave_t &f) { list.rdwr(&f, koord3d(3, 3, 0)); }));
		// A dropped pillar leaves the list empty, whereas a bridge or tunnel of unknown name stays
		// in it with a null type.
		ASSERT_EQ(list.get_top(), c.kept ? 1 : 0);
		if(c.kept) {
			const obj_t *o = list.bei(0);
			const obj_desc_t *desc = nullptr;
			if(const bruecke_t *piece = dynamic_cast<const bruecke_t *>(o)) {
				desc = piece->get_desc();
				// A kind out of range is replaced by 0 and the piece is kept.
				EXPECT_EQ(piece->get_img(), c.img == 99 ? 0 : c.img);
			}
			else if(const pillar_t *p = dynamic_cast<const pillar_t *>(o)) {
				desc = p->get_desc();
				EXPECT_EQ(p->get_img(), c.img);
			}
			else if(const tunnel_t *t = dynamic_cast<const tunnel_t *>(o)) {
				desc = t->get_desc();
			}
			else {
				ADD_FAILURE() << "another kind";
			}
			if(c.loaded) {
				ASSERT_NE(desc, nullptr);
				EXPECT_STREQ(static_cast<const obj_named_desc_t *>(desc)->get_name(), c.loaded);
			}
			else {
				EXPECT_EQ(desc, nullptr);
			}
		}
		// A null log text means that the messages are not checked, not that there must be none.
		if(c.log) {
			EXPECT_TRUE(log.contains(c.log)) << log.text();
		}
		// The loaded objects sit in this local list and not on a ground of the map, so they are
		// deleted here for each case.
		delete_unplaced(list);
	}
	// Unknown names are also recorded by severity, and a tunnel counts as a missing way.
	EXPECT_EQ(karte_t::get_missing_level("Gone Bridge"), karte_t::MISSING_BRIDGE);
	EXPECT_EQ(karte_t::get_missing_level("Gone Tunnel"), karte_t::MISSING_WAY);
}


TEST_F(Bridge, CompletionChoosesAMissingTypeAndRepairsAMissingWay)
{
	const way_desc_t *rail = add_type("rail", track_wt, 120);
	const bridge_desc_t *slow = add_bridge("slow rail bridge", track_wt, 60, 300);
	add_bridge("fast rail bridge", track_wt, 150, 900);
	player_t *p = company(0);

	// A piece whose type the pakset lacks takes a bridge for its way.
	grund_t *gr = w->add_ground(new brueckenboden_t(koord3d(2, 2, 2), slope_t::flat, slope_t::flat));
	weg_t *way = build(gr, rail, ribi_t::northsouth, p);
	bruecke_t *piece = new bruecke_t(gr->get_pos(), p, nullptr, bridge_desc_t::NS_Segment);
	gr->obj_add(piece);
	// The piece has no type yet, so the track below it decides the waytype. The test accepts
	// either rail bridge, but the way must take over the top speed of the one chosen.
	piece->finish_rd();
	ASSERT_NE(piece->get_desc(), nullptr);
	EXPECT_EQ(piece->get_desc()->get_waytype(), track_wt);
	EXPECT_EQ(way->get_max_speed(), piece->get_desc()->get_topspeed());

	// A piece without its way gets a public one, taken over at once.
	log_capture_t log;
	// Taken after the first half, so that upkeep booked there does not count. The values are
	// stored by player and then by type: player * TT_MAX + type.
	const std::vector<sint64> before = maintenance();
	grund_t *bare = w->add_ground(new brueckenboden_t(koord3d(5, 5, 2), slope_t::flat, slope_t::flat));
	bruecke_t *lone = new bruecke_t(bare->get_pos(), p, slow, bridge_desc_t::NS_Segment);
	bare->obj_add(lone);
	lone->finish_rd();
	EXPECT_TRUE(log.contains("Bridge without way at")) << log.text();
	weg_t *repaired = bare->get_weg(track_wt);
	ASSERT_NE(repaired, nullptr);
	// The new way must come before the piece already on the ground, at position 0.
	EXPECT_EQ(bare->obj_bei(0), repaired);
	EXPECT_EQ(repaired->get_owner(), p);
	EXPECT_EQ(repaired->get_max_speed(), 60);
	// The public player's upkeep must end where it began although the way was first public. The
	// owner's rises by exactly the 300 of the slow bridge, whose top speed of 60 also limits the
	// way.
	EXPECT_EQ(company(1)->get_finance()->get_maintenance(TT_ALL), before[1 * TT_MAX + TT_ALL]);
	EXPECT_EQ(p->get_finance()->get_maintenance(TT_TRAIN), before[TT_TRAIN] + 300);
}


TEST_F(Bridge, ADeckSavedWithoutItsPieceGetsOneOfThePublicService)
{
	// This is the only bridge the test adds, so the repair has just one road bridge to choose.
	const bridge_desc_t *desc = add_bridge("road bridge", road_wt, 100);
	grund_t *gr = w->add_ground(new brueckenboden_t(koord3d(2, 2, 2), slope_t::flat, slope_t::flat));
	build(gr, road, ribi_t::northsouth, company(0));
	log_capture_t log;
	brueckenboden_t *back = nullptr;
	ASSERT_TRUE(write_then_read(dir.path() + "/deck.sve", loadsave_t::binary, "0.120.7",
		[&](loadsave_t &f) { gr->rdwr(&f); },
		[&](loadsave_t &f) {
			// The column comes from the argument and the height from the file, so the deck saved
			// at (2,2,2) reappears at (5,5,2).
			back = new brueckenboden_t(&f, koord(5, 5));
			w->square(koord(5, 5))->boden_hinzufuegen(back);
		}));
	EXPECT_TRUE(log.contains("no bridge on bridge ground at (5,5,2)")) << log.text();
	const bruecke_t *piece = dynamic_cast<const bruecke_t *>(back->suche_obj(obj_t::bruecke));
	ASSERT_NE(piece, nullptr);
	EXPECT_EQ(piece->get_desc(), desc);
	// The new piece belongs to player 1 even though the road on the deck was built for company 0.
	EXPECT_EQ(piece->get_owner_nr(), 1);
	// Two levels above the surface: the high deck.
	EXPECT_EQ(piece->get_img(), bridge_desc_t::NS_Segment2);
}
