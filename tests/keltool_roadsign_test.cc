// The sign and signal tool on a flat track map: where a click may place a
// sign, how a second click turns it, and which tiles a drag gives a signal
// at a spacing; and turning buildings into their next layout.

#include "keltool_roadsign.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "network/memory_rw.h"
#include "support/fake_window_services.h"
#include "support/pak_loading.h"
#include "vehicle/rail_fixture.h"

namespace {

constexpr uint32 PRICE = 5000;

class SignToolTest : public rail_test_t
{
protected:
	fake_window_services_t services;

	void SetUp() override
	{
		make_world(12, 8);
		std::vector<pak_node_t> signs;
		const struct { const char *name; uint16 flags; int images; } extra[] = {
			{ "ToolSignal", SIGNAL, 4 },
			{ "ToolPre", SIGNAL | roadsign_desc_t::SIGN_PRE_SIGNAL, 4 },
			{ "ToolOneWay", roadsign_desc_t::ONE_WAY, 4 },
			{ "ToolLights", 0, 8 },
			{ "ToolPrivate", roadsign_desc_t::PRIVATE_ROAD, 4 },
		};
		for(const auto &k : extra) {
			pak_roadsign_t s;
			s.name = k.name;
			s.flags = k.flags;
			s.price = PRICE;
			s.waytype = (uint8)track_wt;
			s.images = empty_image_list(k.images);
			signs.push_back(pak_roadsign_node(s));
		}
		read_pak_nodes(dir, std::move(signs), "tool_signs.pak");
	}

	koord3d at(sint16 x, sint16 y) const { return ground(koord(x, y))->get_pos(); }

	roadsign_t *sign_at(koord k) const
	{
		if(obj_t *s = ground(k)->suche_obj(obj_t::signal)) {
			return static_cast<roadsign_t *>(s);
		}
		return static_cast<roadsign_t *>(ground(k)->suche_obj(obj_t::roadsign));
	}

	// One click as the local company; the result text, "(null)" for done.
	std::string click(tool_build_roadsign_t &tool, koord k, player_t *player = nullptr)
	{
		player = player ? player : owner;
		tool.flags = TOOL_FLAG_LOCAL;
		if(!tool.init(player)) {
			return "(refused)";
		}
		const char *r = tool.work(player, at(k.x, k.y));
		return r ? r : "(null)";
	}

	// A ctrl-click at `from`, then a click at `to`.
	std::string drag(tool_build_roadsign_t &tool, koord from, koord to)
	{
		tool.flags = TOOL_FLAG_LOCAL;
		if(!tool.init(owner)) {
			return "(refused)";
		}
		tool.flags = TOOL_FLAG_LOCAL | TOOL_FLAG_CTRL;
		const char *first = tool.work(owner, at(from.x, from.y));
		if(first && *first) {
			return std::string("first: ") + first;
		}
		tool.flags = TOOL_FLAG_LOCAL;
		const char *r = tool.work(owner, at(to.x, to.y));
		return r ? r : "(null)";
	}

	// The columns of row y that hold a sign.
	std::vector<sint16> signed_columns(sint16 y) const
	{
		std::vector<sint16> xs;
		for(sint16 x = 0; x < 12; x++) {
			if(sign_at(koord(x, y))) {
				xs.push_back(x);
			}
		}
		return xs;
	}

	// A second company, made when its slot is empty.
	player_t *rival()
	{
		if(!world().get_player(3)) {
			world().init_new_player(3, 1);
		}
		return world().get_player(3);
	}

	double balance() const { return owner->get_account_balance_as_double(); }
};

} // namespace


// Where a single click may place a sign of each kind.
TEST_F(SignToolTest, AClickPlacesASignOnlyWhereItsKindFits)
{
	lay(row(1, 1, 6));            // straight, dead ends at 1 and 6
	lay({ koord(3, 0), koord(3, 1), koord(3, 2) }); // junction at (3,1)
	const char *refused = "Hier kann kein\nSignal aufge-\nstellt werden!\n";
	struct case_t { const char *kind; koord where; const char *result; };
	const case_t cases[] = {
		{ "ToolSignal", koord(5, 1), "(null)" },
		{ "ToolSignal", koord(3, 1), refused },   // junction
		{ "ToolSignal", koord(6, 1), refused },   // dead end: one direction only
		{ "ToolSignal", koord(8, 4), refused },   // no track
		{ "ToolOneWay", koord(5, 1), "(null)" },
		{ "ToolOneWay", koord(3, 1), refused },
		{ "ToolLights", koord(3, 1), "(null)" },  // traffic lights go on junctions
		{ "ToolLights", koord(5, 1), refused },
		{ "ToolPrivate", koord(6, 1), "(null)" },
		{ "ToolPrivate", koord(3, 1), refused },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(std::string(c.kind) + " at " + c.where.get_str());
		tool_build_roadsign_t tool;
		tool.default_param = c.kind;
		const double before = balance();
		EXPECT_EQ(click(tool, c.where), c.result);
		roadsign_t *s = sign_at(c.where);
		if(std::string(c.result) == "(null)") {
			ASSERT_NE(s, nullptr);
			EXPECT_STREQ(s->get_desc()->get_name(), c.kind);
			EXPECT_EQ(s->get_owner(), owner);
			EXPECT_DOUBLE_EQ(before - balance(), PRICE / 100.0);
			s->cleanup(owner);
			delete s;
		}
		else {
			EXPECT_EQ(s, nullptr);
			EXPECT_DOUBLE_EQ(before, balance());
		}
	}
}


TEST_F(SignToolTest, UnknownKindRefusesTheTool)
{
	tool_build_roadsign_t tool;
	tool.default_param = "NoSuchSign";
	EXPECT_FALSE(tool.init(owner));
	tool.default_param = nullptr;
	EXPECT_FALSE(tool.init(owner));
	EXPECT_EQ(tool.get_tooltip(owner), nullptr);
}


// Clicking a signal again cycles its direction without cost; another
// company's signal is refused; a different kind on the tile is refused.
TEST_F(SignToolTest, ClickingASignalAgainCyclesItsDirection)
{
	lay(row(1, 1, 6));
	lay({ koord(8, 1), koord(8, 2), koord(8, 3) });
	struct case_t { koord where; std::vector<ribi_t::ribi> cycle; };
	const case_t cases[] = {
		{ koord(4, 1), { ribi_t::east | ribi_t::west, ribi_t::east, ribi_t::west, ribi_t::east | ribi_t::west } },
		{ koord(8, 2), { ribi_t::north | ribi_t::south, ribi_t::north, ribi_t::south, ribi_t::north | ribi_t::south } },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.where.get_str());
		tool_build_roadsign_t tool;
		tool.default_param = "ToolSignal";
		for(size_t i = 0; i < c.cycle.size(); i++) {
			const double before = balance();
			ASSERT_EQ(click(tool, c.where), "(null)");
			ASSERT_NE(sign_at(c.where), nullptr);
			EXPECT_EQ(sign_at(c.where)->get_dir(), c.cycle[i]) << "click " << i;
			if(i > 0) {
				EXPECT_DOUBLE_EQ(before, balance()) << "turning costs nothing";
			}
		}
		EXPECT_EQ(click(tool, c.where, rival()), "Hier kann kein\nSignal aufge-\nstellt werden!\n") << "not the rival's track";
		sign_at(c.where)->set_owner(rival());
		EXPECT_EQ(click(tool, c.where), "Das Feld gehoert\neinem anderen Spieler\n");
		EXPECT_EQ(sign_at(c.where)->get_dir(), c.cycle.back());
		sign_at(c.where)->set_owner(owner);
		tool_build_roadsign_t pre;
		pre.default_param = "ToolPre";
		EXPECT_EQ(click(pre, c.where), "Hier kann kein\nSignal aufge-\nstellt werden!\n");
		EXPECT_STREQ(sign_at(c.where)->get_desc()->get_name(), "ToolSignal");
	}
}


TEST_F(SignToolTest, AOneWaySignClickedAgainIsReversed)
{
	lay(row(1, 1, 6));
	tool_build_roadsign_t tool;
	tool.default_param = "ToolOneWay";
	ASSERT_EQ(click(tool, koord(3, 1)), "(null)");
	EXPECT_EQ(sign_at(koord(3, 1))->get_dir(), ribi_t::east);
	const double before = balance();
	ASSERT_EQ(click(tool, koord(3, 1)), "(null)");
	EXPECT_EQ(sign_at(koord(3, 1))->get_dir(), ribi_t::west);
	ASSERT_EQ(click(tool, koord(3, 1)), "(null)");
	EXPECT_EQ(sign_at(koord(3, 1))->get_dir(), ribi_t::east);
	EXPECT_DOUBLE_EQ(before, balance());
}


// A drag along a straight track puts signals at the spacing; signals that
// stand between them go when the company's own and the flag is set.
TEST_F(SignToolTest, ADragPlacesSignalsAtTheSpacing)
{
	struct case_t { const char *name; uint8 spacing; bool remove; std::vector<sint16> before, after; };
	const case_t cases[] = {
		{ "spacing 2", 2, true, {}, { 1, 3, 5, 7, 9 } },
		{ "spacing 3", 3, true, {}, { 1, 4, 7, 10 } },
		{ "removing between", 3, true, { 2, 5, 6 }, { 1, 4, 7, 10 } },
		{ "keeping between", 3, false, { 2, 5 }, { 1, 2, 4, 5, 7, 10 } },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.name);
		lay(row(1, 0, 11));
		tool_build_roadsign_t tool;
		tool.default_param = "ToolSignal";
		for(sint16 x : c.before) {
			ASSERT_EQ(click(tool, koord(x, 1)), "(null)");
		}
		tool.set_values(owner, c.spacing, c.remove, true);
		EXPECT_EQ(drag(tool, koord(1, 1), koord(10, 1)), "(null)");
		EXPECT_EQ(signed_columns(1), c.after);
		for(sint16 x : c.after) {
			if(std::find(c.before.begin(), c.before.end(), x) == c.before.end()) {
				EXPECT_EQ(sign_at(koord(x, 1))->get_dir(), ribi_t::west) << x << ": faces back along the drag";
			}
		}
		for(sint16 x = 0; x < 12; x++) {
			if(roadsign_t *s = sign_at(koord(x, 1))) {
				s->cleanup(owner);
				delete s;
			}
		}
	}
}


// A tile holding a signal of another kind: skipped without the replace flag
// (the due signal goes to the next tile), replaced with it; another
// company's signal is never touched.
TEST_F(SignToolTest, ADragReplacesOtherKindsOnlyWithTheFlag)
{
	struct case_t { const char *name; bool replace; bool rival; std::vector<sint16> plain, other; };
	const case_t cases[] = {
		{ "replace", true, false, { 1, 3, 5, 7 }, {} },
		{ "skip", false, false, { 1, 4, 6 }, { 3 } },
		{ "rival's", true, true, { 1, 4, 6 }, { 3 } },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.name);
		lay(row(1, 0, 9));
		tool_build_roadsign_t pre;
		pre.default_param = "ToolPre";
		ASSERT_EQ(click(pre, koord(3, 1)), "(null)");
		if(c.rival) {
			sign_at(koord(3, 1))->set_owner(rival());
		}
		tool_build_roadsign_t tool;
		tool.default_param = "ToolSignal";
		tool.set_values(owner, 2, false, c.replace);
		EXPECT_EQ(drag(tool, koord(1, 1), koord(7, 1)), "(null)");
		std::vector<sint16> plain, other;
		for(sint16 x = 0; x < 10; x++) {
			if(roadsign_t *s = sign_at(koord(x, 1))) {
				(std::string(s->get_desc()->get_name()) == "ToolSignal" ? plain : other).push_back(x);
				s->cleanup(s->get_owner());
				delete s;
			}
		}
		EXPECT_EQ(plain, c.plain);
		EXPECT_EQ(other, c.other);
	}
}


// The options are kept per company; init takes the acting company's; a
// network command carries the current ones and keeps the spacing in range.
TEST_F(SignToolTest, OptionsArePerCompanyAndTravelWithACommand)
{
	tool_build_roadsign_t tool;
	tool.default_param = "ToolSignal";
	tool.set_values(rival(), 7, false, false);
	ASSERT_TRUE(tool.init(owner));
	EXPECT_EQ(tool.get_current().spacing, 2);
	EXPECT_TRUE(tool.get_current().remove_intermediate);
	ASSERT_TRUE(tool.init(rival()));
	EXPECT_EQ(tool.get_current().spacing, 7);
	EXPECT_FALSE(tool.get_current().replace_other);

	struct case_t { uint8 sent, got; };
	const case_t cases[] = { { 5, 5 }, { 0, 1 }, { 200, 50 } };
	for(const case_t &c : cases) {
		tool_build_roadsign_t sender;
		sender.default_param = "ToolSignal";
		sender.set_values(owner, c.sent, false, true);
		uint8 buffer[256];
		memory_rw_t out(buffer, sizeof(buffer), true);
		sender.rdwr_custom_data(&out);
		memory_rw_t in(buffer, out.get_current_index(), false);
		tool_build_roadsign_t receiver;
		receiver.default_param = "ToolSignal";
		receiver.init(owner);
		receiver.rdwr_custom_data(&in);
		EXPECT_EQ(receiver.get_current().spacing, c.got);
		EXPECT_FALSE(receiver.get_current().remove_intermediate);
		EXPECT_TRUE(receiver.get_current().replace_other);
	}
}


// A ctrl-selection by the local user opens the spacing window under the
// tool; leaving the tool closes it.
TEST_F(SignToolTest, CtrlSelectingOpensTheSpacingWindow)
{
	std::vector<tool_build_roadsign_t *> opened;
	std::vector<ptrdiff_t> closed;
	services.on_open_signal_spacing = [&](player_t *, tool_build_roadsign_t *t) { opened.push_back(t); };
	services.on_close_window = [&](ptrdiff_t magic) { closed.push_back(magic); };
	struct case_t { uint8 flags; bool opens; };
	const case_t cases[] = {
		{ TOOL_FLAG_LOCAL | TOOL_FLAG_CTRL, true },
		{ TOOL_FLAG_LOCAL, false },
		{ TOOL_FLAG_CTRL, false },
		{ TOOL_FLAG_LOCAL | TOOL_FLAG_CTRL | TOOL_FLAG_SCRIPT, false },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE((int)c.flags);
		opened.clear();
		closed.clear();
		tool_build_roadsign_t tool;
		tool.default_param = "ToolSignal";
		tool.flags = c.flags;
		EXPECT_TRUE(tool.init(owner));
		EXPECT_EQ(opened, c.opens ? std::vector<tool_build_roadsign_t *>{ &tool } : std::vector<tool_build_roadsign_t *>{});
		opened.clear();
		tool.exit(owner);
		EXPECT_EQ(closed, std::vector<ptrdiff_t>{ (ptrdiff_t)&tool });
		EXPECT_TRUE(opened.empty()) << "leaving does not open it again";
	}
}
