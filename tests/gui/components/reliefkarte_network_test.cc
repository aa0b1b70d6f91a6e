// The minimap's network overlay: the segments built from the schedules of
// lines and convoys with their lanes, colours and filters, the rebuild on
// the world's schedule counter, and the thick lines and elbows it draws.

#include <gtest/gtest.h>

#ifdef KEL_HAVE_GAME_FONT

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "bauer/goods_manager.h"
#include "dataobj/schedule.h"
#include "display/kelgraph_images.h"
#include "display/kelgraph_prims.h"
#include "display/viewport.h"
#include "gui/components/reliefkarte.h"
#include "kelconvoi.h"
#include "kelevent.h"
#include "kelhalt.h"
#include "kelline.h"
#include "kellinemgmt.h"
#include "kelware.h"
#include "kelworld.h"
#include "player/kelplay.h"
#include "support/frame_check.h"
#include "support/test_world.h"
#include "support/vehicle_kinds.h"
#include "tpl/minivec_tpl.h"
#include "utils/palette.h"
#include "../gui_picture_fixture.h"

namespace {

system_color_t pal(int i)
{
	return specialcolormap_all_day[i];
}

// A bus whose load a test sets, as a stop would load it.
class loaded_bus_t : public kind_vehicle_t
{
public:
	using kind_vehicle_t::kind_vehicle_t;

	void carry(uint32 amount)
	{
		ware_t w(goods_manager_t::passengers);
		w.set_menge(amount);
		slist_tpl<ware_t> load;
		load.append(w);
		merge_loaded(load);
	}
};

// A 16 x 16 world with stops of the first company where a test puts them,
// lines and convoys of buses (20 passengers), vans (20 mail), aircraft (20
// passengers), trams, trains and ferries (nothing) between them, and the minimap in network mode at 1:1.
class NetworkOverlayTest : public gui_picture_test_t
{
protected:
	std::unique_ptr<test_world_t> w;
	std::unique_ptr<vehicle_kinds_t> kinds;
	std::vector<convoihandle_t> convoys;
	reliefkarte_t *karte = nullptr;
	player_t *company = nullptr;

	static pak_vehicle_t carrying(const char *name, uint8 wt, const char *freight)
	{
		pak_vehicle_t v = plain_vehicle_kind(name, wt);
		v.capacity = 20;
		v.freight = freight;
		return v;
	}

	void SetUp() override
	{
		gui_picture_test_t::SetUp();
		haltestelle_t::destroy_all();
		kinds = std::make_unique<vehicle_kinds_t>(std::vector<pak_vehicle_t>{ carrying("Bus", road_wt, "Passagiere"),
			carrying("Van", road_wt, "Post"), carrying("Plane", air_wt, "Passagiere"), plain_vehicle_kind("Tram", tram_wt),
			plain_vehicle_kind("Train", track_wt), plain_vehicle_kind("Ferry", water_wt) });
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(16, 16, o);
		company = w->world().get_player(0);
		ASSERT_NE(company, nullptr);
		karte = reliefkarte_t::get_karte();
		karte->isometric = false;
		while(karte->get_zoom_out() > 1 || karte->get_zoom_in() > 1) {
			karte->change_zoom_factor(karte->get_zoom_out() > 1);
		}
		reset_filters();
		reliefkarte_t::mode = reliefkarte_t::last_mode = reliefkarte_t::MAP_NETWORK;
		karte->init();
	}

	void TearDown() override
	{
		if(karte) {
			reset_filters();
			reliefkarte_t::mode = reliefkarte_t::last_mode = reliefkarte_t::MAP_TOWNS;
			karte->init();
			while(karte->get_zoom_out() > 1 || karte->get_zoom_in() > 1) {
				karte->change_zoom_factor(karte->get_zoom_out() > 1);
			}
		}
		for(convoihandle_t c : convoys) {
			if(c.is_bound()) {
				c->destroy();
			}
		}
		haltestelle_t::destroy_all();
		w.reset();
		kinds.reset();
		gui_picture_test_t::TearDown();
	}

	void reset_filters()
	{
		karte->colour_by_load = false;
		karte->company_filter = -1;
		karte->linetype_filter = 0;
		karte->freight_filter = nullptr;
	}

	karte_t &world() { return w->world(); }

	// A stop of the company at k (one at a square, made on first use).
	halthandle_t stop_at(koord k, player_t *owner = nullptr)
	{
		owner = owner ? owner : company;
		halthandle_t h = haltestelle_t::get_halt(w->surface(k)->get_pos(), owner);
		if(!h.is_bound()) {
			h = haltestelle_t::create(k, owner);
			h->add_grund(w->surface(k));
		}
		return h;
	}

	// A schedule of the line type through the squares, each a stop unless
	// listed as bare.
	schedule_t *schedule_through(kelline_t::linetype type, std::initializer_list<koord> points,
		std::initializer_list<koord> bare = {})
	{
		schedule_t *s = kelline_t::new_schedule(type);
		for(koord k : points) {
			bool is_bare = false;
			for(koord b : bare) {
				is_bare |= b == k;
			}
			if(!is_bare) {
				stop_at(k);
			}
			s->entries.append(schedule_entry_t(w->surface(k)->get_pos(), 0, 0));
		}
		s->finish_editing();
		return s;
	}

	convoihandle_t vehicles(std::initializer_list<const char *> names, convoi_t::states state, player_t *owner = nullptr)
	{
		owner = owner ? owner : company;
		convoi_t *cnv = new convoi_t(owner);
		for(const char *n : names) {
			cnv->add_vehikel(new loaded_bus_t(kinds->get(n), owner));
		}
		cnv->set_state(state);
		convoys.push_back(cnv->self_handle());
		return cnv->self_handle();
	}

	// A line of the company through the stops with a convoy of those
	// vehicles in each of the states.
	linehandle_t line_through(std::initializer_list<koord> points, std::initializer_list<convoi_t::states> states = { convoi_t::DRIVING },
		kelline_t::linetype type = kelline_t::truckline, const char *vehicle = "Bus")
	{
		schedule_t *s = schedule_through(type, points);
		const linehandle_t line = company->get_line_list().create_line(type, company, s);
		delete s;
		for(convoi_t::states st : states) {
			const convoihandle_t cnv = vehicles({ vehicle }, convoi_t::INITIAL);
			cnv->set_line(line);
			cnv->set_state(st);
		}
		// as when the convoys left the depot
		line->recalc_catg_index();
		return line;
	}

	// A convoy without a line through the points.
	convoihandle_t convoy_through(std::initializer_list<koord> points, const char *vehicle = "Bus",
		convoi_t::states state = convoi_t::DRIVING, kelline_t::linetype type = kelline_t::truckline,
		std::initializer_list<koord> bare = {})
	{
		const convoihandle_t cnv = vehicles({ vehicle }, state);
		schedule_t *s = schedule_through(type, points, bare);
		EXPECT_TRUE(cnv->set_schedule(s));
		cnv->set_state(state);
		return cnv;
	}

	// The overlay after the world's schedules changed.
	const vector_tpl<reliefkarte_t::line_segment_t> &rebuilt()
	{
		karte->invalidate_map_lines_cache();
		karte->update_network();
		return karte->get_segment_cache();
	}

	static std::vector<std::pair<koord, koord>> points_of(const vector_tpl<reliefkarte_t::line_segment_t> &segs)
	{
		std::vector<std::pair<koord, koord>> out;
		for(const auto &s : segs) {
			out.emplace_back(s.start, s.end);
		}
		return out;
	}

	static const reliefkarte_t::line_segment_t *find(const vector_tpl<reliefkarte_t::line_segment_t> &segs, koord a, koord b)
	{
		for(const auto &s : segs) {
			if((s.start == a && s.end == b) || (s.start == b && s.end == a)) {
				return &s;
			}
		}
		return nullptr;
	}
};

} // namespace


TEST_F(NetworkOverlayTest, SchedulesBecomeChainsOfSegmentsClosedFromThreeStopsOn)
{
	const koord a(2, 2), b(9, 2), c(9, 9), d(2, 9);
	const struct { std::vector<koord> stops; std::vector<std::pair<koord, koord>> segments; } cases[] = {
		{ { a }, {} },
		{ { b, a }, { { a, b } } },
		// stored with the smaller x first, on equal x the smaller y first,
		// in the order of start x then end x
		{ { a, b, c }, { { a, b }, { a, c }, { b, c } } },
		{ { a, b, c, d }, { { a, d }, { a, b }, { d, c }, { b, c } } },
	};
	for(const auto &t : cases) {
		SCOPED_TRACE(t.stops.size());
		karte->set_current_cnv(convoihandle_t());
		const convoihandle_t cnv = vehicles({ "Bus" }, convoi_t::DRIVING);
		schedule_t *s = kelline_t::new_schedule(kelline_t::truckline);
		for(koord k : t.stops) {
			stop_at(k);
			s->entries.append(schedule_entry_t(w->surface(k)->get_pos(), 0, 0));
		}
		ASSERT_TRUE(cnv->set_schedule(s));
		karte->add_to_schedule_cache(cnv, false);
		EXPECT_EQ(points_of(karte->get_segment_cache()), t.segments);
		for(const auto &seg : karte->get_segment_cache()) {
			EXPECT_EQ(seg.owner, company);
			EXPECT_EQ(seg.waytype, road_wt);
		}
		cnv->destroy();
	}
}


TEST_F(NetworkOverlayTest, LinesServingTheSameStopsInAnotherOrderShareTheirSegments)
{
	const koord a(2, 2), b(9, 2), c(9, 9);
	line_through({ a, b, c });
	line_through({ a, c, b });
	const auto &segs = rebuilt();
	EXPECT_EQ(points_of(segs), (std::vector<std::pair<koord, koord>>{ { a, b }, { a, c }, { b, c } }));
	// a third line calling at two of them is another route
	line_through({ b, a });
	EXPECT_EQ(rebuilt().get_count(), 4u);
}


TEST_F(NetworkOverlayTest, ASecondScheduleAtAStopTakesTheNextLaneButAirStaysOnThePoint)
{
	const koord a(2, 2), b(9, 2), c(9, 9);
	line_through({ a, b });
	line_through({ b, c });
	line_through({ a, c }, { convoi_t::DRIVING }, kelline_t::airline, "Plane");
	const auto &segs = rebuilt();
	ASSERT_EQ(segs.get_count(), 3u);
	const auto *first = find(segs, a, b);
	const auto *second = find(segs, b, c);
	const auto *air = find(segs, a, c);
	ASSERT_TRUE(first && second && air);
	EXPECT_EQ(first->start_lane, 0);
	EXPECT_EQ(first->end_lane, 0);
	// b is passed by the first line already; c is new to the network
	EXPECT_EQ(second->start_lane, 1);
	EXPECT_EQ(second->end_lane, 0);
	EXPECT_EQ(air->waytype, air_wt);
	EXPECT_EQ(air->start_lane, 0);
	EXPECT_EQ(air->end_lane, 0);
	// the air route takes no lane at its stops
	EXPECT_EQ(reliefkarte_t::schedules_at(a), 1u);
	EXPECT_EQ(reliefkarte_t::schedules_at(b), 2u);
	EXPECT_EQ(reliefkarte_t::schedules_at(c), 1u);
}


TEST_F(NetworkOverlayTest, OnlyLinesWithARunningConvoyAreShown)
{
	const struct { std::vector<convoi_t::states> states; bool shown; } cases[] = {
		{ {}, false },
		{ { convoi_t::INITIAL }, false },
		{ { convoi_t::INITIAL, convoi_t::ENTERING_DEPOT, convoi_t::SELF_DESTRUCT }, false },
		{ { convoi_t::INITIAL, convoi_t::LOADING }, true },
		{ { convoi_t::DRIVING }, true },
	};
	int row = 1;
	for(const auto &t : cases) {
		SCOPED_TRACE(row);
		const koord a(2, (sint16)row), b(12, (sint16)row);
		schedule_t *s = schedule_through(kelline_t::truckline, { a, b });
		const linehandle_t line = company->get_line_list().create_line(kelline_t::truckline, company, s);
		delete s;
		for(convoi_t::states st : t.states) {
			const convoihandle_t cnv = vehicles({ "Bus" }, convoi_t::INITIAL);
			cnv->set_line(line);
			cnv->set_state(st);
		}
		EXPECT_EQ(find(rebuilt(), a, b) != nullptr, t.shown);
		row += 2;
	}
	// convoys without a line follow the same rule
	const convoihandle_t parked = convoy_through({ koord(2, 14), koord(12, 14) }, "Bus", convoi_t::INITIAL);
	const convoihandle_t running = convoy_through({ koord(2, 15), koord(12, 15) }, "Bus", convoi_t::DRIVING);
	EXPECT_EQ(find(rebuilt(), koord(2, 14), koord(12, 14)), nullptr);
	EXPECT_NE(find(rebuilt(), koord(2, 15), koord(12, 15)), nullptr);
	EXPECT_TRUE(parked.is_bound() && running.is_bound());
}


TEST_F(NetworkOverlayTest, ColoursWalkThePaletteRampsAndStartAgainOnARebuild)
{
	line_through({ koord(1, 1), koord(5, 1) });
	line_through({ koord(1, 3), koord(5, 3) });
	line_through({ koord(1, 5), koord(5, 5) });
	for(int rebuild = 0; rebuild < 2; rebuild++) {
		SCOPED_TRACE(rebuild);
		world().set_schedule_counter();
		karte->update_network();
		const auto &segs = karte->get_segment_cache();
		ASSERT_EQ(segs.get_count(), 3u);
		EXPECT_EQ(find(segs, koord(1, 1), koord(5, 1))->colour, 8);
		EXPECT_EQ(find(segs, koord(1, 3), koord(5, 3))->colour, 16);
		EXPECT_EQ(find(segs, koord(1, 5), koord(5, 5))->colour, 24);
	}

	// after the last ramp the next shade of the first one
	karte->set_current_cnv(convoihandle_t());
	std::vector<int> colours;
	for(sint16 y = 0; y < 14; y++) {
		for(sint16 x = 1; x <= 2; x++) {
			const convoihandle_t cnv = convoy_through({ koord(0, y), koord((sint16)(x * 5), y) });
			karte->add_to_schedule_cache(cnv, false);
			colours.push_back(find(karte->get_segment_cache(), koord(0, y), koord((sint16)(x * 5), y))->colour);
		}
	}
	std::vector<int> expected;
	for(int c = 8; c < 208; c += 8) {
		expected.push_back(c);
	}
	expected.insert(expected.end(), { 1, 9, 17 });
	EXPECT_EQ(colours, expected);
}


TEST_F(NetworkOverlayTest, ColourByLoadGoesFromRedWhenEmptyToVioletWhenFull)
{
	karte->colour_by_load = true;
	const struct { const char *vehicle; std::vector<uint32> loads; int palette; } cases[] = {
		{ "Tram", { 0 }, 132 },          // no capacity at all
		{ "Bus", { 0 }, 132 },           // empty
		{ "Bus", { 1 }, 132 },           // under a tenth
		{ "Bus", { 10 }, 30 },           // half full
		{ "Bus", { 20, 20 }, 106 },      // two full buses
		{ "Bus", { 20, 0 }, 30 },        // one of two full
	};
	for(const auto &t : cases) {
		SCOPED_TRACE(testing::Message() << t.vehicle << " " << t.loads.size() << " " << t.loads[0]);
		karte->set_current_cnv(convoihandle_t());
		schedule_t *s = schedule_through(kelline_t::truckline, { koord(2, 2), koord(9, 2) });
		const linehandle_t line = company->get_line_list().create_line(kelline_t::truckline, company, s);
		delete s;
		convoihandle_t first;
		for(uint32 load : t.loads) {
			const convoihandle_t cnv = vehicles({ t.vehicle }, convoi_t::INITIAL);
			cnv->set_line(line);
			cnv->set_state(convoi_t::DRIVING);
			static_cast<loaded_bus_t *>(cnv->get_vehikel(0))->carry(load);
			first = first.is_bound() ? first : cnv;
		}
		// a convoy in the depot counts for nothing
		const convoihandle_t parked = vehicles({ "Bus" }, convoi_t::INITIAL);
		parked->set_line(line);
		parked->set_state(convoi_t::INITIAL);
		static_cast<loaded_bus_t *>(parked->get_vehikel(0))->carry(20);

		karte->add_to_schedule_cache(first, false);
		ASSERT_EQ(karte->get_segment_cache().get_count(), 1u);
		EXPECT_EQ(karte->get_segment_cache()[0].colour, t.palette);
	}
}


TEST_F(NetworkOverlayTest, TheFreightFilterByGoodsAndByMapMode)
{
	const goods_desc_t *pax = goods_manager_t::passengers;
	const goods_desc_t *mail = goods_manager_t::mail;
	const goods_desc_t *freight = goods_manager_t::none;
	ASSERT_TRUE(pax && mail && freight);
	const struct { const goods_desc_t *filter; uint32 mode; std::vector<uint8> categories; bool passes; } cases[] = {
		{ nullptr, 0, {}, true },
		{ nullptr, 0, { 1 }, true },
		{ pax, 0, { 1, 0 }, true },
		{ pax, 0, { 1 }, false },
		{ mail, 0, { 1 }, true },
		{ mail, 0, { 0, 3 }, false },
		{ freight, 0, { 3 }, true },
		{ freight, 0, { 0, 1, 2 }, false },
		{ nullptr, reliefkarte_t::MAP_PASSENGERS, { 1 }, false },
		{ nullptr, reliefkarte_t::MAP_PASSENGERS, { 0 }, true },
		{ nullptr, reliefkarte_t::MAP_MAIL, { 1 }, true },
		{ nullptr, reliefkarte_t::MAP_FREIGHT, { 2 }, false },
		{ nullptr, reliefkarte_t::MAP_FREIGHT, { 4 }, true },
		// the filter chosen in the window wins over the map mode
		{ mail, reliefkarte_t::MAP_PASSENGERS, { 1 }, true },
	};
	for(const auto &t : cases) {
		SCOPED_TRACE(testing::Message() << (t.filter ? t.filter->get_name() : "none") << " mode " << t.mode << " first "
		                                << (t.categories.empty() ? -1 : t.categories[0]));
		karte->freight_filter = t.filter;
		reliefkarte_t::mode = reliefkarte_t::MAP_NETWORK | t.mode;
		minivec_tpl<uint8> cats;
		for(uint8 c : t.categories) {
			cats.append(c);
		}
		EXPECT_EQ(karte->is_matching_freight_catg(cats), t.passes);
	}
}


TEST_F(NetworkOverlayTest, TheWindowFiltersChooseCompaniesLineTypesAndGoods)
{
	line_through({ koord(1, 1), koord(9, 1) });                                               // bus line
	line_through({ koord(1, 3), koord(9, 3) }, { convoi_t::DRIVING }, kelline_t::truckline, "Van");  // mail line
	line_through({ koord(1, 5), koord(9, 5) }, { convoi_t::DRIVING }, kelline_t::airline, "Plane");
	convoy_through({ koord(1, 7), koord(9, 7) });                                             // a bus without a line
	player_t *other = world().get_player(1);
	if(other == nullptr) {
		world().init_new_player(1, 1);
		other = world().get_player(1);
	}
	ASSERT_NE(other, nullptr);
	{
		const convoihandle_t cnv = vehicles({ "Bus" }, convoi_t::DRIVING, other);
		schedule_t *s = kelline_t::new_schedule(kelline_t::truckline);
		for(koord k : { koord(1, 9), koord(9, 9) }) {
			stop_at(k, other);
			s->entries.append(schedule_entry_t(w->surface(k)->get_pos(), 0, 0));
		}
		ASSERT_TRUE(cnv->set_schedule(s));
	}
	const struct { sint32 company; sint32 linetype; const goods_desc_t *freight; std::vector<sint16> rows; } cases[] = {
		{ -1, 0, nullptr, { 1, 3, 5, 7, 9 } },
		{ 0, 0, nullptr, { 1, 3, 5, 7 } },
		{ 1, 0, nullptr, { 9 } },
		{ -1, kelline_t::airline, nullptr, { 5 } },
		{ -1, kelline_t::truckline, nullptr, { 1, 3, 7, 9 } },
		{ -1, 0, goods_manager_t::mail, { 3 } },
		{ 0, kelline_t::truckline, goods_manager_t::passengers, { 1, 7 } },
	};
	for(const auto &t : cases) {
		SCOPED_TRACE(testing::Message() << t.company << " " << t.linetype);
		karte->company_filter = t.company;
		karte->linetype_filter = t.linetype;
		karte->freight_filter = t.freight;
		std::vector<sint16> rows;
		for(const auto &seg : rebuilt()) {
			rows.push_back(seg.start.y);
		}
		std::sort(rows.begin(), rows.end());
		EXPECT_EQ(rows, t.rows);
	}
}


TEST_F(NetworkOverlayTest, TheOverlayFollowsTheScheduleCounterUnlessOneConvoyIsShown)
{
	line_through({ koord(1, 1), koord(9, 1) });
	const convoihandle_t own = convoy_through({ koord(1, 5), koord(6, 5), koord(6, 9) }, "Bus", convoi_t::DRIVING,
		kelline_t::truckline, { koord(6, 5) });
	world().set_schedule_counter();
	karte->update_network();
	// the bare square of the convoy is no point of the whole network
	EXPECT_EQ(points_of(karte->get_segment_cache()),
		(std::vector<std::pair<koord, koord>>{ { koord(1, 5), koord(6, 9) }, { koord(1, 1), koord(9, 1) } }));

	// unchanged schedules: no rebuild
	line_through({ koord(1, 3), koord(9, 3) });
	karte->update_network();
	const uint8 counter = world().get_schedule_counter();
	world().set_schedule_counter();
	karte->update_network();
	EXPECT_EQ(karte->get_segment_cache().get_count(), 3u);
	EXPECT_NE(counter, world().get_schedule_counter());

	// a schedule window shows its convoy only, bare squares as waypoints
	karte->set_current_cnv(own);
	EXPECT_EQ(points_of(karte->get_segment_cache()),
		(std::vector<std::pair<koord, koord>>{ { koord(1, 5), koord(6, 5) }, { koord(1, 5), koord(6, 9) }, { koord(6, 5), koord(6, 9) } }));
	world().set_schedule_counter();
	karte->update_network();
	EXPECT_EQ(karte->get_segment_cache().get_count(), 3u);
	EXPECT_EQ(karte->get_stop_list().get_count(), 2u);

	// closed: the whole network again
	karte->set_current_cnv(convoihandle_t());
	EXPECT_TRUE(karte->get_segment_cache().empty());
	karte->update_network();
	EXPECT_EQ(karte->get_segment_cache().get_count(), 3u);

	// without the network mode nothing is kept
	reliefkarte_t::mode = reliefkarte_t::MAP_TOWNS;
	karte->update_network();
	EXPECT_TRUE(karte->get_segment_cache().empty());
}


TEST_F(NetworkOverlayTest, ThickLinesLaySideBySideAcrossTheirDirection)
{
	const system_color_t ink = pal(8);
	const struct { sint16 x2, y2; sint16 width; bool dotted; int pixels; } cases[] = {
		{ 40, 0, 3, false, 3 * 41 },
		{ 0, 40, 2, false, 2 * 41 },
		// 45 degrees: pairs of lines, n = width * 7 / 8 of them
		{ 10, 10, 1, false, 0 },
		{ 10, 10, 2, false, 2 * 11 },
		{ 10, 10, 4, false, 6 * 11 },
		{ 10, 10, 5, false, 8 * 11 },
		{ 10, -10, 4, false, 6 * 11 },
		{ 40, 0, 0, false, 0 },
		// dashes of 5 pixels with gaps of 3, the first one shorter
		{ 40, 0, 1, true, 4 + 4 * 5 + 2 },
	};
	for(const auto &t : cases) {
		SCOPED_TRACE(testing::Message() << t.x2 << "," << t.y2 << " width " << t.width);
		fb_clear(pal(0));
		display_thick_line(100, 100, (sint16)(100 + t.x2), (sint16)(100 + t.y2), ink, t.dotted, t.width);
		int count = 0;
		for(int y = 40; y < 160; y++) {
			for(int x = 40; x < 160; x++) {
				count += fb_pixel(x, y) == ink;
			}
		}
		EXPECT_EQ(count, t.pixels);
	}
}


TEST_F(NetworkOverlayTest, DiagonalSegmentsBendAtAnElbow)
{
	const system_color_t ink = pal(8);
	const scr_coord S(100, 100), E(140, 120);
	// which pixels the road (2 wide) covers on the way from S to E
	const struct { bool flip; sint32 start_lane, end_lane; std::vector<scr_coord> on, off; } cases[] = {
		// straight first: along to (120, 100), then down the diagonal
		{ false, 0, 0, { { 110, 100 }, { 130, 110 } }, { { 110, 110 } } },
		// diagonal first: down to (120, 120), then along
		{ true, 0, 0, { { 110, 110 }, { 130, 120 } }, { { 110, 100 } } },
		// a lane at the far end alone turns the elbow round too
		{ false, 0, 1, { { 110, 110 }, { 130, 123 } }, { { 110, 100 } } },
		// a lane at the near end moves the start 3 pixels right and down
		{ false, 1, 0, { { 110, 103 } }, { { 110, 100 } } },
	};
	for(const auto &t : cases) {
		SCOPED_TRACE(testing::Message() << t.flip << " " << t.start_lane << " " << t.end_lane);
		fb_clear(pal(0));
		display_network_segment(S, E, t.start_lane, t.end_lane, road_wt, t.flip, ink);
		for(scr_coord p : t.on) {
			EXPECT_EQ(fb_pixel(p.x, p.y), ink) << p.x << "," << p.y;
		}
		for(scr_coord p : t.off) {
			EXPECT_NE(fb_pixel(p.x, p.y), ink) << p.x << "," << p.y;
		}
	}
}


TEST_F(NetworkOverlayTest, TheShownNetworkDimsTheMapAndDrawsLanesThreePixelsApart)
{
	while(karte->change_zoom_factor(true) && karte->get_zoom_in() < 8) {
	}
	ASSERT_EQ(karte->get_zoom_in(), 8);
	karte->wanted_offset = scr_coord(0, 0);
	karte->wanted_size = scr_size(128, 128);
	fb_clear(pal(0));
	karte->draw(scr_coord(0, 0));
	const system_color_t plain = fb_pixel(60, 120);

	const koord a(1, 2), b(8, 2), c(14, 2);
	line_through({ a, b });
	line_through({ a, c });
	world().set_schedule_counter();
	fb_clear(pal(0));
	karte->draw(scr_coord(0, 0));
	ASSERT_EQ(karte->get_segment_cache().get_count(), 2u);
	EXPECT_NE(fb_pixel(60, 120), plain) << "the map is dimmed";
	// at 8 pixels a square: the first line along y = 16, the second one
	// lane further at y = 19, both 2 pixels thick
	const scr_coord middle(50, 16);
	EXPECT_EQ(fb_pixel(middle.x, 16), pal(8));
	EXPECT_EQ(fb_pixel(middle.x, 15), pal(8));
	EXPECT_EQ(fb_pixel(middle.x, 19), pal(16));
	EXPECT_EQ(fb_pixel(middle.x, 18), pal(16));
	EXPECT_EQ(fb_pixel(middle.x, 17), fb_pixel(60, 120));

	// without segments nothing is dimmed
	karte->set_current_cnv(convoihandle_t());
	karte->company_filter = 5;
	karte->invalidate_map_lines_cache();
	fb_clear(pal(0));
	karte->draw(scr_coord(0, 0));
	EXPECT_TRUE(karte->get_segment_cache().empty());
	EXPECT_EQ(fb_pixel(60, 120), plain);
}


TEST_F(NetworkOverlayTest, NetworkDrawnForAPersonToLookAt)
{
	while(karte->change_zoom_factor(true) && karte->get_zoom_in() < 12) {
	}
	ASSERT_EQ(karte->get_zoom_in(), 12);
	karte->wanted_offset = scr_coord(0, 0);
	karte->wanted_size = scr_size(192, 192);
	const koord a(1, 2), b(8, 2), c(8, 9), d(2, 13), e(13, 13), f(13, 3), g(14, 9);
	// a round trip of three stops with its closing elbow, a second line on
	// two of them in the next lane, a railway, a ferry and a flight
	line_through({ a, b, c });
	line_through({ b, a });
	line_through({ d, e }, { convoi_t::DRIVING }, kelline_t::trainline, "Train");
	line_through({ f, g }, { convoi_t::DRIVING }, kelline_t::shipline, "Ferry");
	line_through({ a, e }, { convoi_t::DRIVING }, kelline_t::airline, "Plane");
	world().set_schedule_counter();
	// the outline of the main view follows the tile size, which other tests
	// change; the mouse away from every stop shows no name
	const sint16 saved_raster = tile_raster_width;
	tile_raster_width = 64;
	if(viewport_t *view = world().get_viewport()) {
		view->change_world_position(koord3d(koord(8, 8), world().min_hgt(koord(8, 8))));
	}
	event_t away;
	away.ev_class = EV_MOVE;
	away.mx = away.my = 186;
	karte->infowin_event(&away);
	fb_clear(pal(0));
	karte->draw(scr_coord(4, 4));
	tile_raster_width = saved_raster;
	EXPECT_EQ(karte->get_segment_cache().get_count(), 7u);
	EXPECT_EQ(dr_screenshot(picture_path("minimap_network.bmp").c_str(), 0, 0, 200, 200), 1);
	// pinned after looking at the picture
	EXPECT_EQ(fb_checksum(), 2047285257u);
}


TEST_F(NetworkOverlayTest, AShownConvoyIsDrawnInItsCompanyColourAndItsLanesCollapse)
{
	while(karte->change_zoom_factor(true) && karte->get_zoom_in() < 8) {
	}
	karte->wanted_offset = scr_coord(0, 0);
	karte->wanted_size = scr_size(128, 128);
	const koord a(1, 2), b(8, 2), c(14, 2), d(14, 9);
	line_through({ a, b });
	const convoihandle_t own = convoy_through({ b, c, d });
	world().set_schedule_counter();
	karte->update_network();
	ASSERT_EQ(reliefkarte_t::schedules_at(b), 2u);

	// the convoy's own schedule passes b in lane 1 of the whole network
	karte->set_current_cnv(own);
	const auto &segs = karte->get_segment_cache();
	ASSERT_EQ(points_of(segs), (std::vector<std::pair<koord, koord>>{ { b, c }, { b, d }, { c, d } }));
	EXPECT_EQ(segs[0].start_lane, 1);
	EXPECT_EQ(segs[1].start_lane, 1);
	fb_clear(pal(0));
	karte->draw(scr_coord(0, 0));
	const system_color_t own_colour = pal(company->get_player_color1() + 1);
	// b to c along y = 16, or three pixels lower in its lane
	bool along = false;
	for(sint16 y : { 15, 16, 18, 19 }) {
		along |= fb_pixel(90, y) == own_colour;
	}
	EXPECT_TRUE(along);
	// the second segment of one colour in a row ends the lanes: the closing
	// piece leaves b itself, diagonally first
	EXPECT_EQ(fb_pixel(88, 40), own_colour);
}

#endif
