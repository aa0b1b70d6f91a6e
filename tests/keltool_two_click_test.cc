#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "keltool.h"
#include "kelplan.h"
#include "boden/monorailboden.h"
#include "network/memory_rw.h"
#include "obj/zeiger.h"
#include "support/log_capture.h"
#include "support/test_world.h"

namespace {

const koord3d A(1, 1, 0);
const koord3d B(3, 1, 0);
const koord3d C(3, 3, 0);
const koord3d INV = koord3d::invalid;

struct range_t
{
	koord3d start, end;
	bool operator==(const range_t &o) const { return start == o.start && end == o.end; }
};

std::ostream &operator<<(std::ostream &os, const range_t &r)
{
	return os << "(" << r.start.get_str() << " -> " << r.end.get_str() << ")";
}


// A two-click tool that records what the protocol asks of it. Every
// position is valid with `validity`, except `refused_at`, which gives 0 and
// `refusal` as error. With `preview_ground` set, mark_tiles puts its marker
// on a temporary elevated ground there, as the way previews do.
class fake_two_click_t : public two_click_tool_t
{
public:
	fake_two_click_t() : two_click_tool_t(GENERAL_TOOL | TOOL_FOREST) {}

	uint8 validity = POS_VALID_SINGLE | POS_VALID_ENDPOINT;
	koord3d refused_at = koord3d::invalid;
	const char *refusal = nullptr;
	koord3d preview_ground = koord3d::invalid;
	int markers_per_preview = 1;
	bool wants_preview_removed = false;
	// Only a single click may act here.
	koord3d single_only_at = koord3d::invalid;

	std::vector<range_t> done;
	std::vector<range_t> marked;
	int inits = 0;

	void set_one_click_mode(bool b) { one_click_mode = b; }
	uint32 preview_count() const { return preview_markers.get_count(); }

	bool is_init_network_save() const override { return true; }
	bool remove_preview_necessary() const override { return wants_preview_removed; }

	bool init(player_t *player) override
	{
		inits++;
		return two_click_tool_t::init(player);
	}

protected:
	void mark_tiles(player_t *, const koord3d &start, const koord3d &end) override
	{
		marked.push_back({ start, end });
		if(preview_ground != koord3d::invalid) {
			planquadrat_t *plan = karte_t::world->access(preview_ground.get_2d());
			grund_t *gr = plan->get_boden_in_hoehe(preview_ground.z);
			if(!gr) {
				gr = new monorailboden_t(preview_ground, slope_t::flat);
				plan->boden_hinzufuegen(gr);
			}
			for(int i = 0; i < markers_per_preview; i++) {
				zeiger_t *marker = new zeiger_t(preview_ground, nullptr);
				gr->obj_add(marker);
				preview_markers.append(marker);
			}
		}
	}

	const char *do_work(player_t *, const koord3d &start, const koord3d &end) override
	{
		done.push_back({ start, end });
		return nullptr;
	}

	uint8 is_valid_pos(player_t *, const koord3d &pos, const char *&error, const koord3d &) override
	{
		if(pos == refused_at) {
			error = refusal;
			return 0;
		}
		return pos == single_only_at ? (uint8)POS_VALID_SINGLE : validity;
	}
};


// The world's part: the modifier keys go into the flags for the call and
// are cleared afterwards.
const char *click(tool_t &tool, koord3d pos, uint8 keys = 0, uint8 local = 0)
{
	tool.flags = (uint8)(keys | local);
	const char *result = tool.work(nullptr, pos);
	tool.flags = 0;
	return result;
}


void drag(tool_t &tool, koord3d pos, uint16 button = 1, uint8 local = 0)
{
	tool.flags = local;
	tool.move(nullptr, button, pos);
	tool.flags = 0;
}



// Puts the underground view back after a test.
struct underground_view_guard_t
{
	uint8 mode = grund_t::underground_mode;
	sint8 level = grund_t::underground_level;
	~underground_view_guard_t()
	{
		grund_t::underground_mode = mode;
		grund_t::underground_level = level;
	}
};

}


TEST(TwoClickTool, ClicksCtrlClicksAndDragsGiveTheirActions)
{
	enum kind_t { CLICK, CTRL_CLICK, MOVE, MOVE_NO_BUTTON };
	struct step_t { kind_t kind; koord3d pos; };
	const struct {
		const char *name;
		bool one_click;
		uint8 validity;
		std::vector<step_t> steps;
		std::vector<range_t> done;
		std::vector<range_t> marked;
		bool first_click_after;
		koord3d start_after;
	} cases[] = {
		{ "a single click acts at once", false, 3, { { CLICK, A } }, { { A, INV } }, {}, true, INV },
		{ "ctrl sets a start, the second click acts", false, 3, { { CTRL_CLICK, A }, { CLICK, B } }, { { A, B } }, {}, true, INV },
		{ "ctrl on the second click changes nothing", false, 3, { { CTRL_CLICK, A }, { CTRL_CLICK, B } }, { { A, B } }, {}, true, INV },
		{ "an end point only sets a start", false, 2, { { CLICK, A } }, {}, {}, false, A },
		{ "end point, then end", false, 2, { { CLICK, A }, { CLICK, B } }, { { A, B } }, {}, true, INV },
		{ "single only: ctrl acts too", false, 1, { { CTRL_CLICK, A } }, { { A, INV } }, {}, true, INV },
		{ "single only: every click acts alone", false, 1, { { CTRL_CLICK, A }, { CLICK, B } }, { { A, INV }, { B, INV } }, {}, true, INV },
		{ "one-click mode acts on the first click", true, 2, { { CLICK, A } }, { { A, INV } }, {}, true, INV },
		{ "one-click mode acts with ctrl as well", true, 2, { { CTRL_CLICK, A } }, { { A, INV } }, {}, true, INV },
		{ "a drag starts, previews and ends on release", false, 3,
		  { { MOVE, A }, { MOVE, B }, { MOVE, C }, { CLICK, C } }, { { A, C } }, { { A, B }, { A, C } }, true, INV },
		{ "a move without button changes nothing", false, 3, { { MOVE_NO_BUTTON, A } }, {}, {}, true, INV },
		{ "a move without button keeps a drag", false, 3, { { MOVE, A }, { MOVE_NO_BUTTON, B } }, {}, {}, false, A },
		{ "back onto the start a drag begins anew there", false, 3,
		  { { MOVE, A }, { MOVE, B }, { MOVE, A } }, {}, { { A, B } }, false, A },
		{ "after the restart the drag goes on", false, 3,
		  { { MOVE, A }, { MOVE, B }, { MOVE, A }, { MOVE, C }, { CLICK, C } }, { { A, C } }, { { A, B }, { A, C } }, true, INV },
	};
	for(const auto &c : cases) {
		log_capture_t log;
		fake_two_click_t tool;
		tool.set_one_click_mode(c.one_click);
		tool.validity = c.validity;
		for(const step_t &s : c.steps) {
			switch(s.kind) {
				case CLICK: click(tool, s.pos); break;
				case CTRL_CLICK: click(tool, s.pos, TOOL_FLAG_CTRL); break;
				case MOVE: drag(tool, s.pos); break;
				case MOVE_NO_BUTTON: drag(tool, s.pos, 0); break;
			}
		}
		EXPECT_EQ(tool.done, c.done) << c.name;
		EXPECT_EQ(tool.marked, c.marked) << c.name;
		EXPECT_EQ(tool.is_first_click(), c.first_click_after) << c.name;
		EXPECT_EQ(tool.get_start(), c.start_after) << c.name;
	}
}


TEST(TwoClickTool, RefusedPositionsResetTheToolAndNeverReportSuccess)
{
	log_capture_t log;
	fake_two_click_t tool;
	tool.refused_at = C;

	tool.refusal = "Too steep";
	EXPECT_STREQ(click(tool, C), "Too steep");
	click(tool, A, TOOL_FLAG_CTRL);
	ASSERT_FALSE(tool.is_first_click());
	EXPECT_STREQ(click(tool, C), "Too steep");
	EXPECT_TRUE(tool.is_first_click());
	EXPECT_EQ(tool.get_start(), INV);

	// No error text: the empty text, never null.
	tool.refusal = nullptr;
	const char *result = click(tool, C);
	ASSERT_NE(result, nullptr);
	EXPECT_STREQ(result, "");
	EXPECT_TRUE(tool.done.empty());

	// A second click where no end may be: no action, the tool is reset.
	tool.single_only_at = B;
	click(tool, A, TOOL_FLAG_CTRL);
	result = click(tool, B);
	ASSERT_NE(result, nullptr);
	EXPECT_STREQ(result, "");
	EXPECT_TRUE(tool.done.empty());
	EXPECT_TRUE(tool.is_first_click());

	// A drag over a refused position keeps its start and shows nothing.
	drag(tool, A);
	drag(tool, C);
	EXPECT_EQ(tool.get_start(), A);
	EXPECT_TRUE(tool.marked.empty());
	// The ctrl bit was taken back before the tool was reset.
	tool.flags = TOOL_FLAG_CTRL | TOOL_FLAG_SHIFT;
	tool.work(nullptr, C);
	EXPECT_EQ(tool.flags & (TOOL_FLAG_CTRL | TOOL_FLAG_SHIFT), 0);
}


TEST(TwoClickTool, OnlyClicksThatMerelySetAStartRunLocally)
{
	const struct {
		bool one_click;
		uint8 validity;
		bool ctrl;
		bool started;
		bool local;
	} cases[] = {
		{ true, 3, false, false, false },
		{ true, 3, true, false, true },
		{ false, 3, false, true, false },   // the second click is sent
		{ false, 0, false, false, true },
		{ false, 2, false, false, true },
		{ false, 3, false, false, false },
		{ false, 3, true, false, true },
		{ false, 1, true, false, false },
	};
	for(const auto &c : cases) {
		log_capture_t log;
		fake_two_click_t tool;
		tool.set_one_click_mode(c.one_click);
		if(c.started) {
			tool.validity = POS_VALID_ENDPOINT;
			click(tool, A);
		}
		tool.validity = c.validity;
		tool.flags = c.ctrl ? TOOL_FLAG_CTRL : 0;
		EXPECT_EQ(tool.is_work_here_network_save(nullptr, B), c.local)
			<< c.one_click << " " << (int)c.validity << " " << c.ctrl << " " << c.started;
	}
}


TEST(TwoClickTool, CustomDataCarriesTheClickStateIncludingAnInvalidStart)
{
	log_capture_t log;
	const struct { bool started; koord3d start; } cases[] = {
		{ true, koord3d(300, -2, -5) },
		{ false, koord3d::invalid },
	};
	for(const auto &c : cases) {
		fake_two_click_t sender;
		if(c.started) {
			sender.validity = POS_VALID_ENDPOINT;
			click(sender, c.start);
		}
		uint8 buffer[16];
		memset(buffer, 0xAA, sizeof(buffer));
		memory_rw_t out(buffer, sizeof(buffer), true);
		sender.rdwr_custom_data(&out);
		ASSERT_FALSE(out.is_overflow());
		// first_click, x, y (16 bits each), z (8 bits).
		EXPECT_EQ(out.get_current_index(), 6u);
		if(!c.started) {
			const uint8 expected[6] = { 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF };
			EXPECT_EQ(memcmp(buffer, expected, 6), 0);
		}

		// The receiver had a start of its own; the sent state wins.
		fake_two_click_t receiver;
		receiver.validity = POS_VALID_ENDPOINT;
		click(receiver, C);
		memory_rw_t in(buffer, 6, false);
		receiver.rdwr_custom_data(&in);
		EXPECT_FALSE(in.is_overflow());
		EXPECT_EQ(receiver.is_first_click(), !c.started);
		EXPECT_EQ(receiver.get_start(), c.start);
	}
}


TEST(TwoClickTool, MarkersAndTemporaryGroundsGoAwayWithTheNextClick)
{
	log_capture_t log;
	test_world_t w(8, 8);
	karte_t &welt = w.world();
	const koord3d elevated(2, 2, 3);
	fake_two_click_t tool;
	tool.preview_ground = elevated;

	// Ctrl sets the start; locally a start marker stands on its ground.
	click(tool, A, TOOL_FLAG_CTRL, TOOL_FLAG_LOCAL);
	EXPECT_EQ(welt.get_two_click_start(), A);
	EXPECT_NE(w.surface(A.get_2d())->suche_obj(obj_t::zeiger), nullptr);

	drag(tool, C, 1, TOOL_FLAG_LOCAL);
	ASSERT_EQ(tool.preview_count(), 1u);
	ASSERT_NE(w.square(elevated.get_2d())->get_boden_in_hoehe(elevated.z), nullptr);
	// The drag keeps the start marker; the next preview replaces the old one.
	drag(tool, B, 1, TOOL_FLAG_LOCAL);
	EXPECT_EQ(tool.preview_count(), 1u);
	EXPECT_NE(w.surface(A.get_2d())->suche_obj(obj_t::zeiger), nullptr);

	click(tool, B, 0, TOOL_FLAG_LOCAL);
	EXPECT_EQ(tool.done, (std::vector<range_t>{ { A, B } }));
	EXPECT_EQ(tool.preview_count(), 0u);
	EXPECT_EQ(w.square(elevated.get_2d())->get_boden_in_hoehe(elevated.z), nullptr);
	EXPECT_EQ(w.square(elevated.get_2d())->get_boden_count(), 1);
	EXPECT_EQ(w.surface(A.get_2d())->suche_obj(obj_t::zeiger), nullptr);
	EXPECT_EQ(welt.get_two_click_start(), INV);

	// Putting the tool away removes a start marker as well.
	click(tool, A, TOOL_FLAG_CTRL, TOOL_FLAG_LOCAL);
	ASSERT_NE(w.surface(A.get_2d())->suche_obj(obj_t::zeiger), nullptr);
	tool.flags = TOOL_FLAG_LOCAL;
	EXPECT_TRUE(tool.exit(nullptr));
	EXPECT_EQ(w.surface(A.get_2d())->suche_obj(obj_t::zeiger), nullptr);
	EXPECT_TRUE(tool.is_first_click());

	// A start where no ground is: the marker waits off the map.
	click(tool, koord3d(4, 4, 9), TOOL_FLAG_CTRL, TOOL_FLAG_LOCAL);
	EXPECT_EQ(tool.get_start(), koord3d(4, 4, 9));
	EXPECT_EQ(w.surface(koord(4, 4))->obj_count(), 0);
	tool.flags = TOOL_FLAG_LOCAL;
	tool.exit(nullptr);
	EXPECT_FALSE(log.contains("couldn't remove"));

	// Two markers on one temporary ground: the ground goes with the last.
	tool.markers_per_preview = 2;
	click(tool, A, TOOL_FLAG_CTRL, TOOL_FLAG_LOCAL);
	drag(tool, C, 1, TOOL_FLAG_LOCAL);
	ASSERT_EQ(tool.preview_count(), 2u);
	EXPECT_EQ(w.square(elevated.get_2d())->get_boden_in_hoehe(elevated.z)->obj_count(), 2);
	click(tool, C, 0, TOOL_FLAG_LOCAL);
	EXPECT_EQ(tool.preview_count(), 0u);
	EXPECT_EQ(w.square(elevated.get_2d())->get_boden_in_hoehe(elevated.z), nullptr);
	EXPECT_FALSE(log.contains("couldn't remove"));
}


TEST(TwoClickTool, SurfaceVariantTakesEveryPositionAsAStartOnTheSurface)
{
	log_capture_t log;
	underground_view_guard_t view;
	test_world_t w(6, 6);
	w.set_land(koord(2, 2), 5);
	struct surface_tool_t : two_click_kartenboden_tool_t
	{
		surface_tool_t() : two_click_kartenboden_tool_t(GENERAL_TOOL | TOOL_BUILD_HOUSE) {}
	} tool;
	tool.work(nullptr, A);
	EXPECT_FALSE(tool.is_first_click());
	EXPECT_EQ(tool.get_start(), A);
	// The surface counts, whatever the height asked.
	grund_t::underground_mode = grund_t::ugm_level;
	grund_t::underground_level = 3;
	EXPECT_STREQ(tool.check_pos(nullptr, koord3d(2, 2, -9)), "");
	grund_t::underground_level = 5;
	EXPECT_EQ(tool.check_pos(nullptr, koord3d(2, 2, -9)), nullptr);
}


TEST(TwoClickTool, ACommandRemovesThePreviewOfTheSelectedToolWhenItAsks)
{
	log_capture_t log;
	// Selected after each round, so that no deleted tool stays selected.
	std::unique_ptr<tool_t> query(create_tool(GENERAL_TOOL | TOOL_QUERY));
	test_world_t w(8, 8);
	karte_t &welt = w.world();
	player_t *player = welt.get_active_player();
	ASSERT_NE(player, nullptr);
	const koord3d elevated(2, 2, 3);
	for(bool asks : { false, true }) {
		fake_two_click_t tool;
		tool.preview_ground = elevated;
		tool.wants_preview_removed = asks;
		welt.local_set_tool(&tool, player);
		ASSERT_EQ(welt.get_tool(welt.get_active_player_nr()), &tool);
		click(tool, A, TOOL_FLAG_CTRL, TOOL_FLAG_LOCAL);
		drag(tool, C, 1, TOOL_FLAG_LOCAL);
		ASSERT_EQ(tool.preview_count(), 1u);

		two_click_tool_t::remove_preview_of_selected_tool();
		EXPECT_EQ(tool.preview_count(), asks ? 0u : 1u) << asks;
		// The start stays: the player's action goes on.
		EXPECT_EQ(tool.get_start(), A) << asks;
		EXPECT_NE(w.surface(A.get_2d())->suche_obj(obj_t::zeiger), nullptr) << asks;

		tool.flags = TOOL_FLAG_LOCAL;
		tool.exit(player);
		tool.flags = 0;
		welt.local_set_tool(query.get(), player);
		EXPECT_EQ(w.square(elevated.get_2d())->get_boden_in_hoehe(elevated.z), nullptr);
		// Nothing selected that could hold a preview.
		two_click_tool_t::remove_preview_of_selected_tool();
	}
}


// What a network command may carry as the click state: a start on the map
// (its grid corners included), or none while the first click is pending.
// A second click never acts from a start off the map: it would reach over
// everything between.
TEST(TwoClickTool, OnlyAStartOnTheMapIsValidCustomDataAndActs)
{
	log_capture_t log;
	test_world_t w(8, 8);
	const struct { bool first_click; koord3d start; bool valid; } cases[] = {
		{ true, INV, true },
		{ false, C, true },
		{ false, koord3d(8, 8, 0), true },          // the far grid corner
		{ false, INV, false },                      // a second click needs a start
		{ false, koord3d(9, 8, 0), false },
		{ false, koord3d(-2, 3, 0), false },
		{ false, koord3d(13568, 25321, 0), false },
		{ true, koord3d(13568, 25321, 0), false },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(std::string(c.first_click ? "first " : "second ") + c.start.get_str());
		uint8 buffer[6];
		memory_rw_t out(buffer, sizeof(buffer), true);
		bool first = c.first_click;
		sint16 x = c.start.x, y = c.start.y;
		sint8 z = c.start.z;
		out.rdwr_bool(first);
		out.rdwr_short(x);
		out.rdwr_short(y);
		out.rdwr_byte(z);
		fake_two_click_t tool;
		memory_rw_t in(buffer, sizeof(buffer), false);
		tool.rdwr_custom_data(&in);
		EXPECT_EQ(tool.is_custom_data_valid(), c.valid);
		if(!c.first_click) {
			const char *r = click(tool, A);
			const bool acted = !tool.done.empty();
			EXPECT_EQ(acted, c.valid);
			if(!acted) {
				EXPECT_STREQ(r ? r : "(null)", "");
				EXPECT_TRUE(tool.is_first_click());
			}
		}
	}
}
