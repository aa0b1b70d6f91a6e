/*
 * Writes sign kinds into small pak files, reads them back and checks what the game makes of them.
 * The first half looks at the registry alone: the search by flags, waytype and date, the default
 * signal and the replacement of a kind of the same name. The second half builds ways on a map,
 * places signs and signals of such kinds there and checks their state, images and effect on the
 * way. Kinds live in static tables, so the fixtures clear them between tests. Images carry
 * consecutive marks, which is how a test tells which one is shown.
 */
#include "obj/roadsign.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pakwriter/crossing_sign_vehicle_nodes.h"
#include "support/log_capture.h"
#include "support/pak_loading.h"
#include "support/tempdir.h"

namespace {

// Describes a kind as far as the registry tests need it. Dates are counted in months, so a year is
// multiplied by 12; the default range is wide enough that a test without dates of its own need not
// think about them.
struct kind_t
{
	const char *name;
	uint16 flags;
	uint8 waytype;
	uint16 intro = 1900 * 12, retire = 2999 * 12;
};

class RoadsignRegistry : public ::testing::Test
{
protected:
	temp_dir_t dir;
	// Numbers the pak files, so that a second load() in a test writes a file of its own next to
	// the first.
	int files = 0;

	void SetUp() override
	{
		clear_pakset_info();
	}
	void TearDown() override
	{
		clear_pakset_info();
	}

	void load(const std::vector<kind_t> &kinds)
	{
		std::vector<pak_node_t> nodes;
		for(const kind_t &k : kinds) {
			pak_roadsign_t s;
			s.name = k.name;
			s.flags = k.flags;
			s.waytype = k.waytype;
			s.intro_date = k.intro;
			s.retire_date = k.retire;
			nodes.push_back(pak_roadsign_node(s));
		}
		read_pak_nodes(dir, std::move(nodes), "signs" + std::to_string(files++) + ".pak");
	}

	// Turns a failed search into the text "none", so that the tests can compare names without
	// looking at null pointers. Date 0 leaves the dates out of the search.
	static std::string search(roadsign_desc_t::types flags, waytype_t wt, uint16 date = 0)
	{
		const roadsign_desc_t *d = roadsign_t::roadsign_search(flags, wt, date);
		return d ? d->get_name() : "none";
	}
};

} // namespace


TEST_F(RoadsignRegistry, SearchWantsTheExactFlagsWaytypeAndDate)
{
	load({
		{ "OneWay", roadsign_desc_t::ONE_WAY, road_wt },
		{ "PreSignal", roadsign_desc_t::SIGN_SIGNAL | roadsign_desc_t::SIGN_PRE_SIGNAL, track_wt },
		{ "Signal", roadsign_desc_t::SIGN_SIGNAL, track_wt, 1950 * 12, 2000 * 12 },
		{ "TramSignal", roadsign_desc_t::SIGN_SIGNAL, tram_wt },
	});
	EXPECT_EQ(roadsign_t::desc_table.get_count(), 4u);
	EXPECT_EQ(search(roadsign_desc_t::ONE_WAY, road_wt), "OneWay");
	EXPECT_EQ(search(roadsign_desc_t::ONE_WAY, track_wt), "none");
	EXPECT_EQ(search(roadsign_desc_t::SIGN_SIGNAL, track_wt), "Signal");
	EXPECT_EQ(search(roadsign_desc_t::SIGN_SIGNAL, track_wt, 1960 * 12), "Signal");
	// The retirement month itself no longer counts: the kind is found up to 2000 * 12 - 1.
	EXPECT_EQ(search(roadsign_desc_t::SIGN_SIGNAL, track_wt, 2000 * 12), "none");
	EXPECT_EQ(search(roadsign_desc_t::SIGN_SIGNAL, tram_wt), "TramSignal");
	// The pre-signal carries two flags, so a search for just one of them does not find it.
	EXPECT_EQ(search(roadsign_desc_t::SIGN_PRE_SIGNAL, track_wt), "none");
}


TEST_F(RoadsignRegistry, DefaultSignalIsTheLastPlainTrackSignal)
{
	load({
		{ "First", roadsign_desc_t::SIGN_SIGNAL, track_wt },
		{ "Pre", roadsign_desc_t::SIGN_SIGNAL | roadsign_desc_t::SIGN_PRE_SIGNAL, track_wt },
		{ "Tram", roadsign_desc_t::SIGN_SIGNAL, tram_wt },
	});
	ASSERT_NE(roadsign_t::default_signal, nullptr);
	// The pre-signal and the tram signal come later in the list but do not take the place of the
	// plain track signal.
	EXPECT_STREQ(roadsign_t::default_signal->get_name(), "First");
	load({ { "Second", roadsign_desc_t::SIGN_SIGNAL, track_wt } });
	EXPECT_STREQ(roadsign_t::default_signal->get_name(), "Second");
}


TEST_F(RoadsignRegistry, ReRegisteredNameReplacesTheOldKindAndTheDefaultSignalNeverDangles)
{
	load({ { "Signal", roadsign_desc_t::SIGN_SIGNAL, track_wt } });
	ASSERT_NE(roadsign_t::default_signal, nullptr);
	// Kept across the next load to check that the replaced kind can still be read afterwards.
	const roadsign_desc_t *old = roadsign_t::desc_table.get("Signal");

	log_capture_t log;
	// The same name now as a pre-signal: the old plain signal is replaced,
	// but stays in memory, since its file's nodes may still point at it.
	load({ { "Signal", roadsign_desc_t::SIGN_SIGNAL | roadsign_desc_t::SIGN_PRE_SIGNAL, track_wt } });
	EXPECT_EQ(old->get_flags(), roadsign_desc_t::SIGN_SIGNAL);
	EXPECT_TRUE(log.contains("object roadsign::Signal is overlaid"));
	EXPECT_EQ(roadsign_t::desc_table.get_count(), 1u);
	EXPECT_EQ(roadsign_t::desc_table.get("Signal")->get_flags(), roadsign_desc_t::SIGN_SIGNAL | roadsign_desc_t::SIGN_PRE_SIGNAL);
	// The only plain track signal has been replaced by a pre-signal, so no default is left; a
	// pointer to the old kind would be wrong here.
	EXPECT_EQ(roadsign_t::default_signal, nullptr);

	load({ { "Signal", roadsign_desc_t::SIGN_SIGNAL, track_wt } });
	EXPECT_EQ(roadsign_t::default_signal, roadsign_t::desc_table.get("Signal"));
}


TEST_F(RoadsignRegistry, AnEmptyTableIsReportedButNotAnError)
{
	log_capture_t log;
	EXPECT_TRUE(roadsign_t::successfully_loaded());
	EXPECT_TRUE(log.contains("No signs found - feature disabled"));

	load({ { "OneWay", roadsign_desc_t::ONE_WAY, road_wt } });
	// A second capture is needed, since the first one already contains the message.
	log_capture_t later;
	EXPECT_TRUE(roadsign_t::successfully_loaded());
	EXPECT_FALSE(later.contains("No signs found"));
}


// --- signs on the map -------------------------------------------------------

#include "boden/wege/strasse.h"
#include "boden/wege/way_fixture.h"
#include "dataobj/loadsave.h"
#include "kelversion.h"
#include "obj/signal.h"
#include "support/way_paks.h"

namespace {

// Puts signs on ways of the map that the base fixture provides. SetUp registers one road and one
// rail type, and kind() and place() then supply the signs.
class Signs : public way_test_t
{
protected:
	const way_desc_t *road = nullptr, *rail = nullptr;

	void SetUp() override
	{
		way_test_t::SetUp();
		roadsign_t::reset();
		road = add_type("road", road_wt, 50);
		rail = add_type("rail", track_wt, 120);
		world().get_settings().set_drive_left(false);
	}
	void TearDown() override
	{
		// The driving side is a setting that changes where signs are drawn, so a test that
		// switches it must not leave it switched.
		world().get_settings().set_drive_left(false);
		way_test_t::TearDown();
	}

	// A kind with n images marked mark, mark + 1, ...
	const roadsign_desc_t *kind(const char *name, uint16 flags, waytype_t wt, int n, int mark, sint8 offset_left = 14)
	{
		pak_roadsign_t s;
		s.name = name;
		s.flags = flags;
		s.waytype = (uint8)wt;
		s.offset_left = offset_left;
		// The marks rise by one per image, so a mark less the first one gives the index of the
		// image shown.
		s.images = marked_images(mark, n);
		read_pak_nodes(dir, { pak_roadsign_node(s) }, "sign" + std::to_string(files++) + ".pak");
		return roadsign_t::desc_table.get(name);
	}

	// Like a loaded object, the sign is first added to its tile and then finished. The owner is
	// set by number, so the company need not exist. Signals are placed by naming signal_t as T.
	template<class T = roadsign_t> T *place(koord k, ribi_t::ribi d, const roadsign_desc_t *desc, uint8 owner = PLAYER_UNOWNED)
	{
		grund_t *gr = ground(k);
		T *sign = new T(nullptr, gr->get_pos(), d, desc);
		sign->set_owner_nr(owner);
		EXPECT_TRUE(gr->obj_add(sign));
		sign->finish_rd();
		return sign;
	}

	// Steps the world's frames until its ticks reach t.
	void run_to(uint32 t)
	{
		while(world().get_ticks() < t) {
			// Frames are at most 8192 ticks long, and the last one is shortened to end exactly on
			// t. A time already reached changes nothing.
			world().sync_step(std::min<uint32>(t - world().get_ticks(), 8192), true, false);
		}
	}
};

} // namespace


TEST_F(Signs, KindsWithFiveImagesOnRoadsAreTrafficLights)
{
	struct case_t { uint16 flags; waytype_t wt; int images; bool stepped; };
	// With PRIVATE_ROAD the sign is stepped if it has more than the two closed images, on road and
	// track alike. Without that flag it takes five images and a road.
	const case_t cases[] = {
		{ 0, road_wt, 2, false },
		{ roadsign_desc_t::PRIVATE_ROAD, road_wt, 2, false },
		{ roadsign_desc_t::PRIVATE_ROAD, road_wt, 4, true },
		{ 0, road_wt, 4, false },
		{ 0, road_wt, 5, true },
		{ 0, track_wt, 5, false },
		{ roadsign_desc_t::PRIVATE_ROAD, track_wt, 5, true },
	};
	build(koord(3, 3), road, ribi_t::all);
	int i = 0;
	for(const case_t &c : cases) {
		const std::string name = "kind" + std::to_string(i++);
		const roadsign_desc_t *d = kind(name.c_str(), c.flags, c.wt, c.images, 100);
		ASSERT_NE(d, nullptr);
		roadsign_t sign(nullptr, koord3d(3, 3, 0), ribi_t::north, d, true);
		// The sign lives on the stack and is not on a tile, which the flag tells the rest of the
		// code.
		sign.set_flag(obj_t::not_on_map);
		EXPECT_EQ(sign.is_stepped(), c.stepped) << name;
		EXPECT_EQ(world().get_sync_list_main().is_contained(&sign), c.stepped) << name;
	}
	// Each sign has left the list in its destructor; an entry left behind would point to a stack
	// object that is gone.
	EXPECT_EQ(world().get_sync_list_main().get_count(), 0u);
}


TEST_F(Signs, TrafficLightsSwitchByTicksAndTurnTheirPhasesWithTheMap)
{
	build(koord(3, 3), road, ribi_t::all);
	const roadsign_desc_t *d = kind("light", 0, road_wt, 16, 100);
	roadsign_t *light = place(koord(3, 3), ribi_t::northsouth, d);
	ASSERT_TRUE(light->is_stepped());
	ASSERT_EQ(world().get_ticks(), 0u);
	// The value holds the directions of both phases in four bits each: 165 = 10 x 16 + 5, with 5
	// for north-south and 10 for east-west.
	EXPECT_EQ(light->get_open_dirs(), 165);

	// Each phase lasts 16384 ticks here, so one tick less still shows the first one, and after
	// 32768 ticks the cycle starts again.
	run_to(16383);
	EXPECT_EQ(light->get_state(), 0);
	run_to(16384);
	EXPECT_EQ(light->get_state(), 1);
	EXPECT_EQ(light->get_dir(), ribi_t::eastwest);
	run_to(32768);
	EXPECT_EQ(light->get_state(), 0);
	EXPECT_EQ(light->get_dir(), ribi_t::northsouth);

	// The offset counts in units of 1024 ticks and moves the cycle forward: with 8 the light
	// switches 8192 ticks early, after 8192 instead of 16384.
	light->set_ticks_offset(8);
	run_to(32768 + 8191);
	EXPECT_EQ(light->get_state(), 0);
	run_to(32768 + 8192);
	EXPECT_EQ(light->get_state(), 1);

	light->rotate90();
	// Turning swaps 5 and 10 in both halves, which gives 5 x 16 + 10 = 90.
	EXPECT_EQ(light->get_open_dirs(), 90);
	// East-west turned is north-south.
	EXPECT_EQ(light->get_dir(), ribi_t::northsouth);
}


// Both phase bytes 0 in a savegame would divide by zero: each phase is at
// least one unit long after loading.
TEST_F(Signs, ZeroPhasesFromASavegameBecomeOne)
{
	build(koord(3, 3), road, ribi_t::all);
	const roadsign_desc_t *d = kind("light", 0, road_wt, 16, 100);
	roadsign_t *light = place(koord(3, 3), ribi_t::northsouth, d);
	light->set_ticks_ns(0);
	light->set_ticks_ew(0);
	light->set_ticks_offset(3);
	const std::string file = dir.path() + "/light.sve";
	{
		// The inner block ends the writing, so the file is closed and complete before it is opened
		// for reading.
		loadsave_t out;
		ASSERT_TRUE(out.wr_open(file.c_str(), loadsave_t::binary, "pak/", KEL_SAVEGAME_VER_STR));
		light->rdwr(&out);
		ASSERT_EQ(out.close(), nullptr);
	}
	loadsave_t in;
	ASSERT_TRUE(in.rd_open(file.c_str()));
	roadsign_t loaded(&in);
	loaded.set_flag(obj_t::not_on_map);
	// The kind is still registered, so the loaded sign gets the same descriptor again.
	EXPECT_EQ(loaded.get_desc(), d);
	EXPECT_EQ(loaded.get_ticks_ns(), 1);
	EXPECT_EQ(loaded.get_ticks_ew(), 1);
	EXPECT_EQ(loaded.get_ticks_offset(), 3);
	EXPECT_EQ(loaded.get_open_dirs(), 165);
	// Stepping it is safe.
	run_to(4096);
}


TEST_F(Signs, PrivateWaySignsAllowTheirOwnerOrAllButThePublicServiceFromOldFiles)
{
	build(koord(3, 3), road, ribi_t::northsouth);
	const roadsign_desc_t *d = kind("private", roadsign_desc_t::PRIVATE_ROAD, road_wt, 4, 200);
	struct case_t { uint8 owner, ns, ew; };
	ASSERT_EQ(world().init_new_player(3, 1), nullptr);
	ASSERT_EQ(world().init_new_player(9, 1), nullptr);
	// For private signs the two phase bytes form one mask with a bit per company: companies 0 to 7
	// in the first byte, the others in the second. Company 3 gives 1 << 3 = 8; company 9 gives bit
	// 1 of the second byte, which is 2.
	for(const case_t &c : { case_t{ 3, 8, 0 }, case_t{ 0, 1, 0 }, case_t{ 9, 0, 2 } }) {
		grund_t *gr = ground(koord(3, 3));
		ASSERT_NE(world().get_player(c.owner), nullptr);
		roadsign_t sign(world().get_player(c.owner), gr->get_pos(), ribi_t::north, d, true);
		sign.set_flag(obj_t::not_on_map);
		EXPECT_EQ(sign.get_ticks_ns(), c.ns) << (int)c.owner;
		EXPECT_EQ(sign.get_ticks_ew(), c.ew) << (int)c.owner;
	}

	// A file of version 110006 knows no masks.
	roadsign_t sign(nullptr, ground(koord(3, 3))->get_pos(), ribi_t::north, d, true);
	sign.set_flag(obj_t::not_on_map);
	const std::string file = dir.path() + "/private.sve";
	{
		loadsave_t out;
		ASSERT_TRUE(out.wr_open(file.c_str(), loadsave_t::binary, "pak/", "0.110.6"));
		sign.rdwr(&out);
		ASSERT_EQ(out.close(), nullptr);
	}
	loadsave_t in;
	ASSERT_TRUE(in.rd_open(file.c_str()));
	roadsign_t loaded(&in);
	loaded.set_flag(obj_t::not_on_map);
	// All bits are set except that of company 1, the public service: 255 - 2 = 253.
	EXPECT_EQ(loaded.get_ticks_ns(), 253);
	EXPECT_EQ(loaded.get_ticks_ew(), 255);

	// The sign shows the open image to the allowed companies.
	roadsign_t *shown = place(koord(3, 3), ribi_t::north, d, 0);
	shown->set_ticks_ns(1);  // company 0, the local one
	// A step of no time is enough to choose the image again after the mask has changed.
	shown->sync_step(0);
	// The open images follow the two closed ones, so north is 200 when closed and 202 when open.
	EXPECT_EQ(image_mark(shown->get_image()), 202);
	shown->set_ticks_ns(2);
	shown->sync_step(0);
	EXPECT_EQ(image_mark(shown->get_image()), 200);
}


// Right-hand signs show a lone north image in front; driving on the left
// moves it behind the vehicles and off by twice the left offset.
TEST_F(Signs, LeftAndRightPlacement)
{
	build(koord(3, 3), road, ribi_t::northsouth);
	const roadsign_desc_t *d = kind("oneway", roadsign_desc_t::ONE_WAY, road_wt, 4, 100, 6);
	roadsign_t *sign = place(koord(3, 3), ribi_t::north, d);
	EXPECT_EQ(image_mark(sign->get_front_image()), 100);
	EXPECT_EQ(sign->get_image(), NO_IMAGE);
	EXPECT_EQ(sign->get_xoff(), 0);
	EXPECT_EQ(sign->get_yoff(), 0);

	world().get_settings().set_drive_left(true);
	// Changing the setting does not touch signs already placed; the image has to be worked out
	// again.
	sign->calc_image();
	EXPECT_EQ(image_mark(sign->get_image()), 100);
	EXPECT_EQ(sign->get_front_image(), NO_IMAGE);
	// The left offset is 6: twice that to the side and once upwards.
	EXPECT_EQ(sign->get_xoff(), -12);
	EXPECT_EQ(sign->get_yoff(), -6);

	// Right-hand placement of the four directions, one at a time.
	world().get_settings().set_drive_left(false);
	struct case_t { ribi_t::ribi d; int back, front; };
	// The images are ordered north, south, west, east. A lone north or east image stands in front,
	// a lone south or west image behind. Two directions share the two places: north goes behind
	// when east is in front, and south comes to the front when west is behind.
	for(const case_t &c : { case_t{ ribi_t::east, -1, 103 }, case_t{ ribi_t::west, 102, -1 }, case_t{ ribi_t::south, 101, -1 },
			case_t{ ribi_t::northeast, 100, 103 }, case_t{ ribi_t::southwest, 102, 101 } }) {
		sign->set_dir(c.d);
		EXPECT_EQ(image_mark(sign->get_image()), c.back) << (int)c.d;
		EXPECT_EQ(image_mark(sign->get_front_image()), c.front) << (int)c.d;
	}
}


TEST_F(Signs, SignalsMaskTheirTrackAndShowTheirAspect)
{
	build(koord(3, 3), rail, ribi_t::northsouth);
	const roadsign_desc_t *d = kind("signal", roadsign_desc_t::SIGN_SIGNAL, track_wt, 12, 300);
	signal_t *sig = place<signal_t>(koord(3, 3), ribi_t::north, d);
	weg_t *track = ground(koord(3, 3))->get_weg(track_wt);
	// The mask goes on the track when the signal is finished, not when its image is drawn.
	EXPECT_EQ(track->get_ribi_maske(), ribi_t::north);
	EXPECT_TRUE(track->has_signal());
	// Drawn for the other direction of the track: south, aspect 0.
	EXPECT_EQ(image_mark(sig->get_image()), 301);
	sig->set_state(1);
	sig->calc_image();
	// Each aspect has four images, one per direction: aspect 1 and south give 300 + 4 + 1.
	EXPECT_EQ(image_mark(sig->get_image()), 305);

	// The signal is taken off its tile before it is deleted; the track must then be free of the
	// mask and of both flags.
	ground(koord(3, 3))->obj_remove(sig);
	delete sig;
	EXPECT_EQ(track->get_ribi_maske(), ribi_t::none);
	EXPECT_FALSE(track->has_signal());
	EXPECT_FALSE(track->has_sign());
}


// A one-way sign finds the first junction ahead against its direction over
// one-way roads; a two-way road in between ends the search.
TEST_F(Signs, TheJunctionAheadOfAOneWaySign)
{
	for(sint16 x = 1; x <= 6; x++) {
		build(koord(x, 3), road, ribi_t::eastwest);
	}
	// The side road is linked from both ends, which gives (2, 3) a third direction and makes it a
	// junction.
	ground(koord(2, 3))->weg_erweitern(road_wt, ribi_t::south);
	build(koord(2, 4), road, ribi_t::north);
	for(sint16 x = 1; x <= 6; x++) {
		static_cast<strasse_t *>(ground(koord(x, 3))->get_weg(road_wt))->set_overtaking_mode(oneway_mode);
	}
	const roadsign_desc_t *d = kind("oneway", roadsign_desc_t::ONE_WAY, road_wt, 4, 100);
	roadsign_t *sign = place(koord(5, 3), ribi_t::east, d);
	// The sign points east, so the search runs west from (5, 3) over (4, 3) and (3, 3) to the
	// junction.
	EXPECT_EQ(sign->get_intersection(), koord3d(2, 3, 0));

	static_cast<strasse_t *>(ground(koord(3, 3))->get_weg(road_wt))->set_overtaking_mode(twoway_mode);
	// The tile at (3, 3) lies before the junction, so the search ends there without a result.
	EXPECT_EQ(sign->get_intersection(), koord3d::invalid);
}
