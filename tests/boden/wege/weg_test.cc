/*
 * Checks what the way classes have in common: the image a way picks for its directions, slope,
 * season and switch state, and its bookkeeping of speed, owner, maintenance, flags and monthly
 * statistics. The image tests use types whose images are numbered by list and place, so 605 means
 * image 5 of list 6. A changed climate does not show by itself: calc_image, check_season or the
 * building of a way follows before an image is compared. Ways on a ground go with the world, while
 * ways made without one are marked not_on_map and deleted by the test.
 */
#include "boden/wege/weg.h"

#include <string>

#include <gtest/gtest.h>

#include "boden/brueckenboden.h"
#include "boden/tunnelboden.h"
#include "boden/wege/kanal.h"
#include "boden/wege/maglev.h"
#include "boden/wege/monorail.h"
#include "boden/wege/narrowgauge.h"
#include "boden/wege/runway.h"
#include "boden/wege/schiene.h"
#include "boden/wege/strasse.h"
#include "kelversion.h"
#include "dataobj/environment.h"
#include "player/finance.h"
#include "player/kelplay.h"
#include "support/savegame_file.h"
#include "utils/freelist.h"
#include "boden/wege/way_fixture.h"
#include "support/map_objects.h"

namespace {

class WayImages : public way_test_t
{
protected:
	// Gives 100 times the list plus the place in it. The slope cases below expect -1 where the way
	// shows no image.
	int back(const weg_t *way) { return image_mark(way->get_image()); }
	int front(const weg_t *way) { return image_mark(way->get_front_image()); }
};

} // namespace


TEST_F(WayImages, FlatImagesComeFromTheListsOfTheSeason)
{
	const way_desc_t *plain = add_type(marked_way("plain", road_wt, 50));
	const way_desc_t *seasonal = add_type(marked_way("seasonal", road_wt, 50, true));

	weg_t *a = build(koord(1, 1), plain, ribi_t::northsouth);
	// Flat images are chosen by the direction bits, and north-south is 5. The back list is number
	// 2; the front list is number 6 for a type without seasons and number 9 for one with them.
	EXPECT_EQ(back(a), 205);
	EXPECT_EQ(front(a), 605);
	EXPECT_FALSE(a->is_snow());

	weg_t *b = build(koord(5, 5), seasonal, ribi_t::northsouth);
	EXPECT_EQ(back(b), 205);
	EXPECT_EQ(front(b), 905);

	// On arctic land the winter lists; a type without them keeps summer.
	world().set_climate(koord(5, 5), arctic_climate);
	world().set_climate(koord(1, 1), arctic_climate);
	b->calc_image();
	a->calc_image();
	EXPECT_TRUE(b->is_snow());
	// Here 605 is the winter back image. The same number is the front image of the plain type,
	// whose front list stands where a seasonal type has its winter back list.
	EXPECT_EQ(back(b), 605);
	EXPECT_EQ(front(b), 1205);
	EXPECT_EQ(back(a), 205);
	EXPECT_EQ(front(a), 605);
}


TEST_F(WayImages, SlopesUseTheirListAndDoubleSlopesFallBackOnlyOnShortLists)
{
	const way_desc_t *full = add_type(marked_way("full", road_wt, 50));
	// Four slope images cover the single slopes only; the full list of eight adds the double ones.
	pak_way_t only_single = marked_way("single", road_wt, 50, false, 16, 4);
	const way_desc_t *single = add_type(only_single);
	pak_way_t gap = marked_way("gap", road_wt, 50);
	// The list keeps its length of eight and lacks just its last image, the one for the double
	// north slope. The front list of this type stays complete.
	gap.back.slopes = marked_images({ 300, 301, 302, 303, 304, 305, 306, -1 });
	const way_desc_t *holed = add_type(gap);

	// The double north slope takes image 4 + 3 = 7. With a list of four it falls back to image 3,
	// the single north slope. With the gap the length still allows image 7, so nothing is shown at
	// the back, while the front, decided by its own list, shows 707.
	const struct {
		const way_desc_t *desc;
		slope_t::type slope;
		int back, front;
	} cases[] = {
		{ full, slope_t::south, 300, 700 },
		{ full, slope_t::north, 303, 703 },
		{ full, 72, 307, 707 },       // the double north slope
		{ single, 72, 303, 703 },     // only single slopes: the single one
		{ holed, 72, -1, 707 },       // a long list with a gap shows none
		{ full, slope_t::northeast, -1, -1 }  // no image for a corner
	};
	for(const auto &c : cases) {
		// A new ground takes over the ways of the old one: each case starts bare.
		w->surface(koord(3, 3))->weg_entfernen(road_wt, false);
		boden_t *gr = w->set_land(koord(3, 3), 0, c.slope);
		weg_t *way = build(gr, c.desc, ribi_t::northsouth);
		EXPECT_EQ(back(way), c.back) << c.desc->get_name() << " slope " << (int)c.slope;
		EXPECT_EQ(front(way), c.front) << c.desc->get_name() << " slope " << (int)c.slope;
	}
}


TEST_F(WayImages, ABendContinuedByTheOppositeBendIsDiagonalButAUTurnIsNot)
{
	const way_desc_t *road = add_type(marked_way("road", road_wt, 50));

	weg_t *east = build(koord(3, 2), road, ribi_t::southwest);
	// The way leaves this tile to the east, and the neighbour there turns south: two opposite
	// bends in a row, like a staircase, which is what makes both diagonal.
	weg_t *bend = build(koord(2, 2), road, ribi_t::northeast);
	EXPECT_TRUE(bend->is_diagonal());
	// Diagonals are the second list after the flat ones, 2 + 2 = 4 at the back and 6 + 2 = 8 at
	// the front. Northeast is their image 0, southwest their image 3.
	EXPECT_EQ(back(bend), 400);
	EXPECT_EQ(front(bend), 800);
	// Building the bend made its neighbour look again.
	EXPECT_TRUE(east->is_diagonal());
	EXPECT_EQ(back(east), 403);

	// A northern neighbour closing the bend into a U-turn keeps it flat.
	weg_t *north = build(koord(2, 1), road, ribi_t::southeast);
	bend->calc_image();
	EXPECT_FALSE(bend->is_diagonal());
	// No longer diagonal, the bend takes its flat image again: north and east are the bits 1 and
	// 2, together 3.
	EXPECT_EQ(back(bend), 203);
	EXPECT_FALSE(north->is_diagonal());
}


TEST_F(WayImages, ATrackSwitchShowsTheWayOfTheReservationOnlyWithSwitchImages)
{
	// A flat list of 26 holds the usual 16 images and then ten for switches, five for each of two
	// states. A list of 16 has none, so a reservation leaves its image alone.
	const way_desc_t *with_switch = add_type(marked_way("switch", track_wt, 80, true, 26));
	const way_desc_t *without = add_type(marked_way("plain", track_wt, 80, true, 16));
	convoi_t *cnv = new convoi_t(world().get_player(0));

	const struct {
		const way_desc_t *desc;
		ribi_t::ribi pass;
		int back, front;
	} cases[] = {
		{ with_switch, ribi_t::northeast, 221, 921 },  // second state: 16 + 5 + 0
		{ with_switch, ribi_t::southwest, 221, 921 },
		{ with_switch, ribi_t::southeast, 216, 916 },  // first state
		{ with_switch, ribi_t::northsouth, 207, 907 }, // straight on: unchanged
		{ without, ribi_t::northeast, 207, 907 }
	};
	for(const auto &c : cases) {
		// A new ground takes over the ways of the old one: each case starts bare.
		w->surface(koord(4, 4))->weg_entfernen(track_wt, false);
		boden_t *gr = w->set_land(koord(4, 4), 0);
		schiene_t *track = build<schiene_t>(gr, c.desc, ribi_t::northsoutheast);
		ASSERT_NE(track, nullptr);
		// Before the reservation both types show the plain junction: north, east and south are 1 +
		// 2 + 4 = 7.
		EXPECT_EQ(back(track), 207);
		EXPECT_TRUE(track->reserve(cnv->self_handle(), c.pass));
		EXPECT_EQ(back(track), c.back) << c.desc->get_name() << " " << (int)c.pass;
		EXPECT_EQ(front(track), c.front) << c.desc->get_name() << " " << (int)c.pass;

		// A change of season keeps the switch state.
		world().set_climate(koord(4, 4), arctic_climate);
		EXPECT_TRUE(track->check_season(false));
		// The winter lists lie four numbers above the summer ones at the back, so 221 becomes 621.
		// Had the season change lost the switch state, 607 would show.
		EXPECT_EQ(back(track), c.back + 400) << c.desc->get_name() << " " << (int)c.pass;
		// The climate belongs to the world and not to the ground replaced in each round, so it is
		// set back for the next case, which expects a summer image first.
		world().set_climate(koord(4, 4), temperate_climate);
		track->check_season(false);
		EXPECT_EQ(back(track), c.back);
	}
	cnv->destroy();
}


TEST_F(WayImages, SeasonChangesFollowSlopesAndDiagonals)
{
	const way_desc_t *road = add_type(marked_way("road", road_wt, 50, true));
	boden_t *ramp = w->set_land(koord(1, 1), 0, slope_t::east);
	weg_t *sloped = build(ramp, road, ribi_t::eastwest);
	// This bend has to be there as the eastern neighbour, or the next one would have nothing that
	// continues it and would stay flat.
	build(koord(6, 2), road, ribi_t::southwest);
	weg_t *bend = build(koord(5, 2), road, ribi_t::northeast);
	ASSERT_TRUE(bend->is_diagonal());

	for(koord k : { koord(1, 1), koord(5, 2) }) {
		world().set_climate(k, arctic_climate);
	}
	// Only the season flag set: nothing happens.
	sloped->check_season(true);
	EXPECT_EQ(back(sloped), 301);
	sloped->check_season(false);
	bend->check_season(false);
	// The winter lists start at 6 for the back and 12 for the front. Slopes are one list further,
	// 7 and 13, and diagonals two, 8 and 14; the place within the list stays the same.
	EXPECT_EQ(back(sloped), 701);
	EXPECT_EQ(front(sloped), 1301);
	EXPECT_EQ(back(bend), 800);
	EXPECT_EQ(front(bend), 1400);
}


TEST_F(WayImages, AWayOnABridgeDeckKeepsItsImages)
{
	const way_desc_t *road = add_type(marked_way("road", road_wt, 50));
	auto *deck = w->add_ground(new brueckenboden_t(koord3d(2, 2, 1), slope_t::flat, slope_t::flat));
	weg_t *way = build(deck, road, ribi_t::northsouth);
	EXPECT_EQ(way->get_image(), NO_IMAGE);
	world().set_climate(koord(2, 2), arctic_climate);
	way->check_season(false);
	EXPECT_EQ(way->get_image(), NO_IMAGE);
}


TEST_F(WayImages, ATunnelMouthShowsItsWayOnlyInTheUndergroundViews)
{
	const way_desc_t *road = add_type(marked_way("road", road_wt, 50, true));
	auto *mouth = new tunnelboden_t(koord3d(3, 3, 0), slope_t::north);
	// The mouth takes the place of the square's surface ground, so the way built on it lies in a
	// tunnel and not on open land.
	w->square(koord(3, 3))->kartenboden_setzen(mouth);
	weg_t *way = build(mouth, road, ribi_t::northsouth);
	EXPECT_EQ(way->get_image(), NO_IMAGE);
	// The view mode is static and the way does not notice the change, so calc_image has to be
	// called after it. The mode is put back at the end, or later tests would run in the
	// underground view.
	grund_t::underground_mode = grund_t::ugm_all;
	way->calc_image();
	EXPECT_EQ(back(way), 205);  // a mouth lies flat for its way
	// The floor inside is never snowy, even on arctic land.
	world().set_climate(koord(4, 4), arctic_climate);
	auto *floor = w->add_ground(new tunnelboden_t(koord3d(4, 4, -2), slope_t::flat));
	weg_t *inside = build(floor, road, ribi_t::northsouth);
	EXPECT_FALSE(inside->is_snow());
	// The type does have winter images: on open arctic land this would be 605.
	EXPECT_EQ(back(inside), 205);
	grund_t::underground_mode = grund_t::ugm_none;
}


TEST_F(WayImages, AWayWithoutItsGroundHasNoImage)
{
	const way_desc_t *road = add_type(marked_way("road", road_wt, 50));
	weg_t *way = weg_t::alloc(road_wt);
	way->set_desc(road);
	// The square's ground is at height 0, so there is none to be found at height 5 and the way
	// must cope without one.
	way->set_pos(koord3d(2, 2, 5));
	way->calc_image();
	EXPECT_EQ(way->get_image(), NO_IMAGE);
	EXPECT_EQ(way->get_front_image(), NO_IMAGE);
	// The way never joined a ground, so it has to be marked before its destructor runs.
	way->set_flag(obj_t::not_on_map);
	delete way;
}


namespace {

class WayBase : public way_test_t
{
};

} // namespace


TEST(WayBaseStatic, WaytypeKeys)
{
	const struct {
		int wt;
		const char *key;
	} cases[] = { { 1, "road" }, { 2, "track" }, { 3, "water" }, { 4, "invalid waytype" }, { 5, "monorail_track" },
		{ 6, "maglev_track" }, { 7, "tram_track" }, { 8, "narrowgauge_track" }, { 12, "invalid waytype" },
		{ 16, "air" }, { 0, "invalid waytype" }, { 17, "invalid waytype" } };
	for(const auto &c : cases) {
		EXPECT_STREQ(weg_t::waytype_to_string((waytype_t)c.wt), c.key) << c.wt;
	}
}


TEST_F(WayBase, EveryWaytypeGetsItsClassAndDefaultType)
{
	const way_desc_t *road = add_type("road", road_wt, 50);
	const way_desc_t *canal = add_type("canal", water_wt, 10);
	// Roads and canals start with the default type of their class. The other classes have no
	// default set here, so their ways start without a type.
	strasse_t::default_strasse = road;
	kanal_t::default_kanal = canal;
	// A tram way is asked for by its own waytype but reports itself as a track; a caller that
	// looks for it later has to use track_wt.
	const struct {
		waytype_t asked, reported;
		const way_desc_t *desc;
	} cases[] = { { road_wt, road_wt, road }, { track_wt, track_wt, nullptr }, { tram_wt, track_wt, nullptr },
		{ water_wt, water_wt, canal }, { monorail_wt, monorail_wt, nullptr }, { maglev_wt, maglev_wt, nullptr },
		{ narrowgauge_wt, narrowgauge_wt, nullptr }, { air_wt, air_wt, nullptr } };
	const uint32 before = weg_t::get_alle_wege().get_count();
	for(const auto &c : cases) {
		weg_t *way = weg_t::alloc(c.asked);
		EXPECT_EQ(way->get_waytype(), c.reported);
		EXPECT_EQ(way->get_desc(), c.desc);
		EXPECT_EQ(way->get_typ(), obj_t::way);
		// A new way enters the list of all ways at the front, and its destructor takes it out
		// again, which the count after the loop confirms.
		EXPECT_EQ(weg_t::get_alle_wege().front(), way);
		way->set_flag(obj_t::not_on_map);
		delete way;
	}
	EXPECT_EQ(weg_t::get_alle_wege().get_count(), before);
}


// Ways live in the node pool: a deleted way must go back to the free list
// of its own class's size, or the pool would hand out too small nodes.
TEST_F(WayBase, EveryWayClassGoesBackToItsOwnSizeInTheNodePool)
{
	const struct {
		waytype_t wt;
		size_t size;
	} cases[] = { { road_wt, sizeof(strasse_t) }, { track_wt, sizeof(schiene_t) }, { water_wt, sizeof(kanal_t) },
		{ monorail_wt, sizeof(monorail_t) }, { maglev_wt, sizeof(maglev_t) },
		{ narrowgauge_wt, sizeof(narrowgauge_t) }, { air_wt, sizeof(runway_t) } };
	for(const auto &c : cases) {
		weg_t *way = weg_t::alloc(c.wt);
		void *const at = way;
		way->set_flag(obj_t::not_on_map);
		delete way;
		if(freelist_t::size_class(c.size) == 0) {
			continue;
		}
		// The free list hands out the node put back last. Asked for the same size straight after
		// the delete, it must return the same address; a way put back under another size would not
		// be found here.
		void *again = freelist_t::gimme_node(c.size);
		EXPECT_EQ(again, at) << c.wt;
		// The node was taken bare, with no object in it, so it goes back by hand and with the same
		// size.
		freelist_t::putback_node(c.size, again);
	}
}


TEST_F(WayBase, ASidewalkHoldsARoadAtFiftyButNotATrack)
{
	const way_desc_t *fast_road = add_type("fast road", road_wt, 80);
	const way_desc_t *track = add_type("track", track_wt, 80);
	strasse_t *road = build<strasse_t>(koord(1, 1), fast_road, ribi_t::northsouth);
	EXPECT_EQ(road->get_max_speed(), 80);
	road->set_gehweg(true);
	EXPECT_EQ(road->get_max_speed(), 50);
	// Setting the type again would bring back its 80, but the sidewalk has to hold the road at 50
	// here too.
	road->set_desc(fast_road);
	EXPECT_EQ(road->get_max_speed(), 50);
	road->set_gehweg(false);
	// Taking the sidewalk away does not raise the speed by itself.
	EXPECT_EQ(road->get_max_speed(), 50);

	weg_t *rail = build(koord(2, 2), track, ribi_t::northsouth);
	// Just the flag is set, as a track has no sidewalk of its own. The type's 80 must stand, so
	// the limit belongs to roads and not to the flag.
	rail->set_flag_bits(weg_t::HAS_SIDEWALK);
	rail->set_desc(track);
	EXPECT_EQ(rail->get_max_speed(), 80);
}


TEST_F(WayBase, ThePublicServicesWaysMayBeRemovedByAnyone)
{
	const way_desc_t *road = add_type("road", road_wt, 50);
	player_t *company = world().get_player(0);
	weg_t *own = build(koord(1, 1), road, ribi_t::northsouth, company);
	weg_t *pub = build(koord(2, 2), road, ribi_t::northsouth, world().get_public_player());
	const char *refused = "Der Besitzer erlaubt das Entfernen nicht";
	// A nullptr means that the removal is allowed; otherwise the result is the message for the
	// player.
	EXPECT_EQ(pub->is_deletable(company), nullptr);
	EXPECT_EQ(own->is_deletable(company), nullptr);
	// Player 3 is neither the asking company nor the public player, so the same way that could be
	// removed a line earlier is now refused.
	own->set_owner_nr(3);
	EXPECT_STREQ(own->is_deletable(company), refused);
}


TEST_F(WayBase, MaintenanceIsBookedWhileTheWayLives)
{
	pak_way_t track = marked_way("tram", track_wt, 60);
	// The waytype stays track_wt; it is this system type that makes build ask for a tram way and
	// has the upkeep booked under TT_TRAM.
	track.fields.styp = type_tram;
	track.fields.maintenance = 300;
	const way_desc_t *tram = add_type(track);
	player_t *company = world().get_player(0);
	const sint64 before = company->get_finance()->get_maintenance(TT_TRAM);
	weg_t *way = build(koord(1, 1), tram, ribi_t::northsouth, company);
	EXPECT_EQ(company->get_finance()->get_maintenance(TT_TRAM), before + 300);
	// The tram way is removed as a track, the waytype it reports. The way no longer exists after
	// this call, so what remains to be checked is the account.
	EXPECT_EQ(ground(koord(1, 1))->weg_entfernen(track_wt, false), 10000);
	EXPECT_EQ(company->get_finance()->get_maintenance(TT_TRAM), before);
	(void)way;
}


TEST_F(WayBase, RotationTurnsDirectionsAndMaskClockwise)
{
	const way_desc_t *road = add_type("road", road_wt, 50);
	strasse_t *way = build<strasse_t>(koord(1, 1), road, ribi_t::northeast);
	way->set_ribi_maske(ribi_t::north);
	way->set_ribi_mask_oneway(ribi_t::west);
	// The directions and both masks have to turn together. The way now runs south and east, so a
	// sign mask left at north would close nothing.
	way->rotate90();
	EXPECT_EQ(way->get_ribi_unmasked(), ribi_t::southeast);
	EXPECT_EQ(way->get_ribi_maske(), ribi_t::east);
	EXPECT_EQ(way->get_ribi_mask_oneway(), ribi_t::north);
}


TEST_F(WayBase, SignsSignalsAndCrossingsSetTheFlags)
{
	const way_desc_t *road = add_type("road", road_wt, 50);
	weg_t *way = build(koord(1, 1), road, ribi_t::northsouth);
	grund_t *gr = ground(koord(1, 1));
	auto *other_sign = new test_obj_t(obj_t::roadsign, "rail sign", track_wt);
	gr->obj_add(other_sign);
	// Adding an object does not set the flags; count_sign looks through the ground. It has to pass
	// over this sign, which belongs to tracks while the way is a road.
	way->count_sign();
	EXPECT_FALSE(way->has_sign());
	gr->obj_add(new test_obj_t(obj_t::signal, "signal", road_wt));
	way->count_sign();
	EXPECT_TRUE(way->has_signal());
	EXPECT_FALSE(way->has_sign());
	EXPECT_FALSE(way->is_crossing());
}


TEST_F(WayBase, StatisticsShiftMonthlyAndRoadsSplitThemByAxis)
{
	const way_desc_t *road = add_type("road", road_wt, 50);
	strasse_t *way = build<strasse_t>(koord(1, 1), road, ribi_t::all);
	// North and south count for axis 0, east and west for axis 1, and the total of the way takes
	// both: 1 + 2 = 3 convoys.
	way->book(7, WAY_STAT_FREIGHT, ribi_t::south);
	way->book(1, WAY_STAT_CONVOYS, ribi_t::north);
	way->book(2, WAY_STAT_CONVOYS, ribi_t::east);
	EXPECT_EQ(way->get_statistics(0, WAY_STAT_CONVOYS), 3);
	EXPECT_EQ(way->get_axis_statistics(0, WAY_STAT_CONVOYS, 0), 1);
	EXPECT_EQ(way->get_axis_statistics(0, WAY_STAT_CONVOYS, 1), 2);
	EXPECT_EQ(way->get_prior_direction(), ribi_t::eastwest);

	way->new_month();
	EXPECT_EQ(way->get_statistics(0, WAY_STAT_FREIGHT), 0);
	EXPECT_EQ(way->get_statistics(1, WAY_STAT_FREIGHT), 7);
	EXPECT_EQ(way->get_axis_statistics(1, WAY_STAT_FREIGHT, 0), 7);
	EXPECT_EQ(way->get_axis_statistics(0, WAY_STAT_CONVOYS, 1), 0);

	// Last month decides, then this month, else both axes.
	way->book(5, WAY_STAT_CONVOYS, ribi_t::north);
	// This month has 5 convoys on the north-south axis against none, but last month's 1 against 2
	// is looked at first and still gives east-west.
	EXPECT_EQ(way->get_prior_direction(), ribi_t::eastwest);
	way->init_statistics();
	// Three convoys on each axis, moved into last month by new_month, leave a tie there and an
	// empty current month, so neither month can decide.
	for(int i = 0; i < 3; i++) {
		way->book(1, WAY_STAT_CONVOYS, ribi_t::north);
		way->book(1, WAY_STAT_CONVOYS, ribi_t::east);
	}
	way->new_month();
	EXPECT_EQ(way->get_prior_direction(), ribi_t::all);
}


TEST_F(WayBase, AMonthChangeShiftsTheStatisticsOfEveryWay)
{
	const way_desc_t *road = add_type("road", road_wt, 50);
	const way_desc_t *track = add_type("track", track_wt, 80);
	weg_t *a = build(koord(1, 1), road, ribi_t::northsouth);
	weg_t *b = build(koord(2, 2), track, ribi_t::northsouth);
	a->book(3, WAY_STAT_CONVOYS);
	b->book(4, WAY_STAT_FREIGHT);
	const sint32 autosave = env_t::autosave;
	// Keeps the month change from writing an autosave. The setting is static, so the old value is
	// put back right after the step.
	env_t::autosave = 0;
	// The ways are not told one by one: the world's month change has to reach them all, here a
	// road and a track.
	world().step_month(1);
	env_t::autosave = autosave;
	EXPECT_EQ(a->get_statistics(1, WAY_STAT_CONVOYS), 3);
	EXPECT_EQ(a->get_statistics(0, WAY_STAT_CONVOYS), 0);
	EXPECT_EQ(b->get_statistics(1, WAY_STAT_FREIGHT), 4);
}
