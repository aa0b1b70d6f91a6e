/*
 * Checks the direction, slope, coordinate and time conversions offered to scripts, by evaluating
 * script expressions and comparing what comes back with fixed values. SetUp loads the base scripts
 * before export_simple, so that script classes such as coord exist when native helpers are added
 * to them. The map rotation is static state of coordinate_transform_t and stays as last set, so
 * the tests that compare orientations set it themselves.
 */
#include "script/api/api_simple.h"
#include "script/script_api_env.h"

#include "kelsys.h"
#include "script/api_function.h"
#include "support/tempdir.h"

using namespace script_api;

namespace {

class ApiSimpleTest : public ScriptApiTest {
protected:
	void SetUp() override
	{
		ScriptApiTest::SetUp();
		ASSERT_TRUE(load_base_scripts()) << env->last_error();
		// The export works on the table on top of the stack, so the root table is pushed for it
		// and popped again afterwards.
		sq_pushroottable(vm());
		export_simple(vm());
		sq_poptop(vm());
		sq_reseterror(vm());
	}

	std::string coord_text(const std::string &expr)
	{
		if(!push_value(expr)) {
			return "error: " + env->last_error();
		}
		// No test expects 99, so a slot that is not filled in shows up as a mismatch instead of
		// passing for 0.
		SQInteger x = 99, y = 99;
		get_slot(vm(), -1, "x", x);
		get_slot(vm(), -1, "y", y);
		sq_poptop(vm());
		return std::to_string(x) + "," + std::to_string(y);
	}
};

TEST_F(ApiSimpleTest, DirectionTableInEveryOrientation)
{
	// The row number is the direction as four bits: 1 is north, 2 east, 4 south and 8 west. The
	// vector is the sum of the set bits, so 7 gives "1,0" because north and south cancel. Going
	// backward from 7 gives the missing side, 8, while the straight pairs 5 and 10 give
	// themselves.
	struct {
		bool single, twoway, threeway, curve, straight;
		int doubled, backward, slope;
		const char *coord;
	} table[16] = {
		{false, false, false, false, false, 0, 15, 0, "0,0"},
		{true, false, false, false, true, 5, 4, 36, "0,-1"},
		{true, false, false, false, true, 10, 8, 12, "1,0"},
		{false, true, false, true, false, 0, 12, 0, "1,-1"},
		{true, false, false, false, true, 5, 1, 4, "0,1"},
		{false, true, false, false, true, 5, 5, 0, "0,0"},
		{false, true, false, true, false, 0, 9, 0, "1,1"},
		{false, false, true, false, false, 0, 8, 0, "1,0"},
		{true, false, false, false, true, 10, 2, 28, "-1,0"},
		{false, true, false, true, false, 0, 6, 0, "-1,-1"},
		{false, true, false, false, true, 10, 10, 0, "0,0"},
		{false, false, true, false, false, 0, 4, 0, "0,-1"},
		{false, true, false, true, false, 0, 3, 0, "-1,1"},
		{false, false, true, false, false, 0, 2, 0, "-1,0"},
		{false, false, true, false, false, 0, 1, 0, "0,1"},
		{false, false, true, false, false, 0, 0, 0, "0,0"},
	};
	for(uint8 r = 0; r < 4; r++) {
		coordinate_transform_t::set_rotation(r);
		for(int d = 0; d < 16; d++) {
			// The same row serves all four rotations, so a conversion that turned its argument or
			// its result alone would miss it in a rotated pass.
			const auto &row = table[d];
			const std::string a = "(" + std::to_string(d) + ")";
			SCOPED_TRACE("rotation " + std::to_string(r) + " direction " + std::to_string(d));
			EXPECT_EQ(eval_int("dir.is_single" + a + " ? 1 : 0"), row.single);
			EXPECT_EQ(eval_int("dir.is_twoway" + a + " ? 1 : 0"), row.twoway);
			EXPECT_EQ(eval_int("dir.is_threeway" + a + " ? 1 : 0"), row.threeway);
			EXPECT_EQ(eval_int("dir.is_curve" + a + " ? 1 : 0"), row.curve);
			EXPECT_EQ(eval_int("dir.is_straight" + a + " ? 1 : 0"), row.straight);
			EXPECT_EQ(eval_int("dir.double" + a), row.doubled);
			EXPECT_EQ(eval_int("dir.backward" + a), row.backward);
			EXPECT_EQ(eval_int("dir.to_slope" + a), row.slope);
			// A vector is not turned.
			EXPECT_EQ(coord_text("dir.to_coord" + a), row.coord);
		}
	}
}

TEST_F(ApiSimpleTest, OutOfRangeDirectionsAndSlopesPointNowhere)
{
	// 200 has 8 in its low four bits, which alone would give "-1,0"; the expected "0,0" shows that
	// higher bits are not just cut off.
	for(const char *d : {"16", "200", "255", "-1"}) {
		EXPECT_EQ(coord_text(std::string("dir.to_coord(") + d + ")"), "0,0") << d;
	}
	// The slopes 4, 12, 28 and 36 lead back to the directions dir.to_slope made them from, and
	// their doubles 8, 24, 56 and 72 lead the same way. 251 is -5 in eight bits, so both spellings
	// must give 0.
	struct {
		int slope, dir;
	} cases[] = {
		{4, 4}, {8, 4}, {12, 2}, {24, 2}, {28, 8}, {56, 8}, {36, 1}, {72, 1}, {0, 0}, {40, 0}, {80, 0},
		{81, 0}, {127, 0}, {-5, 0}, {-128, 0}, {251, 0},
	};
	for(uint8 r = 0; r < 4; r++) {
		coordinate_transform_t::set_rotation(r);
		for(const auto &c : cases) {
			EXPECT_EQ(eval_int("slope.to_dir(" + std::to_string(c.slope) + ")"), c.dir)
				<< "slope " << c.slope << " rotation " << (int)r;
		}
	}
}

TEST_F(ApiSimpleTest, DirectionOfACoord)
{
	// The signs decide, not the lengths: x = 3 gives 2 and y = -2 gives 1, together 3.
	EXPECT_EQ(eval_int("coord(3, -2).to_dir()"), 3);
	EXPECT_EQ(eval_int("coord(0, 0).to_dir()"), 0);
	// The derived class took its members before the method was added.
	EXPECT_NE(eval_error("coord3d(-4, 1, 0).to_dir()").find("to_dir"), std::string::npos);
	// Code outside any class can ask too.
	EXPECT_EQ(eval_int("coord_to_dir(coord(-1, 0))"), 8);
	EXPECT_EQ(eval_int("coord_to_dir({x = 0, y = 5})"), 4);
	coordinate_transform_t::set_rotation(1);
	EXPECT_EQ(eval_int("coord(3, -2).to_dir()"), 3);
}

TEST_F(ApiSimpleTest, TheTypeLogOfTheHelpers)
{
	// The export in SetUp ran outside this log, so the helpers are registered a second time inside
	// the callback.
	const std::string log = type_log("ai", [this] {
		sq_pushroottable(vm());
		export_simple(vm());
		sq_poptop(vm());
	});
	// Hand-written functions are not logged.
	EXPECT_EQ(log,
	          "# file used to generate doxygen documentation of squirrel API\n"
	          "# needs to be copied to trunk/script/api\n"
	          "BEGIN {\n"
	          "\texport_types[\"dir::is_single\"] = \"bool(dir)\"\n"
	          "\texport_types[\"dir::is_twoway\"] = \"bool(dir)\"\n"
	          "\texport_types[\"dir::is_threeway\"] = \"bool(dir)\"\n"
	          "\texport_types[\"dir::is_curve\"] = \"bool(dir)\"\n"
	          "\texport_types[\"dir::is_straight\"] = \"bool(dir)\"\n"
	          "\texport_types[\"dir::double\"] = \"dir(dir)\"\n"
	          "\texport_types[\"dir::backward\"] = \"dir(dir)\"\n"
	          "\texport_types[\"dir::to_slope\"] = \"slope(dir)\"\n"
	          "\texport_types[\"slope::to_dir\"] = \"dir(slope)\"\n"
	          "}\n");
}

TEST_F(ApiSimpleTest, TimesAsTables)
{
	// The raw value counts months: 2000 * 12 + 6 = 24006, with months numbered from 0.
	ASSERT_EQ(param<mytime_t>::push(vm(), mytime_t(24006)), 1);
	SQInteger raw = 0, year = 0, month = 0;
	EXPECT_TRUE(get_slot(vm(), -1, "raw", raw));
	EXPECT_TRUE(get_slot(vm(), -1, "year", year));
	EXPECT_TRUE(get_slot(vm(), -1, "month", month));
	EXPECT_EQ(raw, 24006);
	EXPECT_EQ(year, 2000);
	EXPECT_EQ(month, 6);
	sq_poptop(vm());

	ASSERT_EQ(param<mytime_ticks_t>::push(vm(), mytime_ticks_t(13, 500, 1024, 1100)), 1);
	SQInteger ticks = 0, per_month = 0, next = 0;
	EXPECT_TRUE(get_slot(vm(), -1, "ticks", ticks));
	EXPECT_TRUE(get_slot(vm(), -1, "ticks_per_month", per_month));
	EXPECT_TRUE(get_slot(vm(), -1, "next_month_ticks", next));
	// `year` still holds 2000 from the first table, so reading 1 (13 / 12) proves that this table
	// has its own slot.
	EXPECT_TRUE(get_slot(vm(), -1, "year", year));
	EXPECT_EQ(ticks, 500);
	EXPECT_EQ(per_month, 1024);
	EXPECT_EQ(next, 1100);
	EXPECT_EQ(year, 1);
	sq_poptop(vm());

	// A time is accepted as an integer or as a table with raw. 70000 comes back as 70000 - 65536 =
	// 4464, and negative, absent or null input falls back to 1.
	struct {
		const char *value;
		uint32 raw;
	} cases[] = {
		{"24006", 24006}, {"{raw = 70000}", 4464}, {"-3", 1}, {"{}", 1}, {"{raw = -8}", 1}, {"null", 1},
	};
	for(const auto &c : cases) {
		ASSERT_TRUE(push_value(c.value));
		EXPECT_EQ(param<mytime_t>::get(vm(), -1).raw, c.raw) << c.value;
		sq_poptop(vm());
	}
}

} // namespace
