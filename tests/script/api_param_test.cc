/*
 * Checks how values cross between native code and the script engine through param<T>, where get
 * reads a stack entry as a native type and push leaves a script value on the stack. A typical test
 * evaluates a script expression with push_value, reads the result from the top and pops it, so
 * each case starts from the same stack height. Positions, directions and slopes also pass through
 * coordinate_transform_t, whose rotation is shared static state that tests set before converting.
 * Objects such as companies and convoys travel as numbers and are looked up again on every read.
 */
#include "script/api_param.h"
#include "script/script_api_env.h"

#include "player/kelplay.h"
#include "tpl/quickstone_tpl.h"

#include <cmath>

using namespace script_api;

namespace {

// Adds the base scripts to the plain environment, because the cases build values such as coord,
// player_x and convoy_x from script classes.
class ApiParamTest : public ScriptApiTest {
protected:
	void SetUp() override
	{
		// The base SetUp has to come first, since it creates the world and the VM that
		// load_base_scripts fills. A failed assertion here ends the test before its body runs.
		ScriptApiTest::SetUp();
		ASSERT_TRUE(load_base_scripts()) << env->last_error();
	}
};

// --- the script orientation ---------------------------------------------------

TEST_F(ApiParamTest, PositionsTurnBetweenMapAndScriptAndBack)
{
	// The expected values follow from the 100 x 60 map. Rotation 1 gives (y, 99 - x), so (10, 20)
	// becomes (20, 89); rotation 2 gives (99 - x, 59 - y), so (89, 39); rotation 3 gives (59 - y,
	// x), so (39, 10). Rotation 4 means unknown and leaves a position as it is.
	struct {
		uint8 rotation;
		koord map, script;
	} cases[] = {
		{0, {10, 20}, {10, 20}},
		{1, {10, 20}, {20, 89}},
		{2, {10, 20}, {89, 39}},
		{3, {10, 20}, {39, 10}},
		{1, {0, 0}, {0, 99}},
		{3, {99, 59}, {0, 99}},
		{4, {10, 20}, {10, 20}},
	};
	for(const auto &c : cases) {
		coordinate_transform_t::set_rotation(c.rotation);
		koord k = c.map;
		coordinate_transform_t::koord_w2sq(k);
		EXPECT_EQ(k, c.script) << "rotation " << (int)c.rotation;
		// Turning back starts from the converted value, so a wrong inverse shows even where the
		// forward turn is right.
		coordinate_transform_t::koord_sq2w(k);
		EXPECT_EQ(k, c.map) << "rotation " << (int)c.rotation;
	}
	// No position is not turned.
	for(uint8 r = 0; r <= 4; r++) {
		coordinate_transform_t::set_rotation(r);
		// Without this exception, rotation 1 would turn (-1, -1) into (-1, 100), which no longer
		// compares equal to the invalid position.
		koord k = koord::invalid;
		coordinate_transform_t::koord_w2sq(k);
		EXPECT_EQ(k, koord::invalid);
		coordinate_transform_t::koord_sq2w(k);
		EXPECT_EQ(k, koord::invalid);
	}
}

TEST_F(ApiParamTest, DirectionsAndSlopesTurnAndComeBack)
{
	// Fixed values pin the sense of the turn: under rotation 1 north becomes west and slope 4
	// becomes 12. The round trips below could not show this, as they would also pass if both
	// conversions turned the wrong way.
	coordinate_transform_t::set_rotation(1);
	ribi_t::ribi north = ribi_t::north;
	coordinate_transform_t::ribi_w2sq(north);
	EXPECT_EQ(north, ribi_t::west);
	sint8 south_edge = 4;
	coordinate_transform_t::slope_w2sq(south_edge);
	EXPECT_EQ(south_edge, 12);

	for(uint8 r = 0; r <= 4; r++) {
		coordinate_transform_t::set_rotation(r);
		// Directions are sets of four bits, so 0 to 15 covers each combination, including the
		// empty and the full set.
		for(ribi_t::ribi d = 0; d < 16; d++) {
			ribi_t::ribi x = d;
			coordinate_transform_t::ribi_w2sq(x);
			// A turn keeps the kind of a direction set (a quarter turn
			// swaps north-south with east-west).
			const uint8 kind = ribi_t::single | ribi_t::bend | ribi_t::twoway | ribi_t::threeway;
			EXPECT_EQ(ribi_t::flags[x] & kind, ribi_t::flags[d] & kind);
			EXPECT_EQ(ribi_t::is_straight(x), ribi_t::is_straight(d));
			coordinate_transform_t::ribi_sq2w(x);
			EXPECT_EQ(x, d) << "rotation " << (int)r;
		}
		// Slopes and the values above them; below 0 there are none.
		for(int s = 0; s < 128; s++) {
			// The counter is an int because its bound, 128, does not fit a sint8; the values
			// handed over, 0 to 127, do.
			sint8 x = (sint8)s;
			coordinate_transform_t::slope_w2sq(x);
			coordinate_transform_t::slope_sq2w(x);
			EXPECT_EQ(x, s) << "rotation " << (int)r;
		}
		// Slope 80 must come out unchanged from a single conversion, under each rotation and not
		// just after a round trip.
		sint8 top = 80;
		coordinate_transform_t::slope_w2sq(top);
		EXPECT_EQ(top, 80);
	}
}

TEST_F(ApiParamTest, RotationFollowsTheMapAndStartsUnknown)
{
	// A known rotation counts on modulo 4, so 3 is followed by 0. The value 4 stands for unknown
	// and is not counted on, otherwise turning the map before initialize would produce a rotation
	// that looks valid.
	coordinate_transform_t::set_rotation(3);
	rotate90();
	EXPECT_EQ(coordinate_transform_t::get_rotation(), 0);
	new_world();
	EXPECT_EQ(coordinate_transform_t::get_rotation(), 4);
	rotate90();
	EXPECT_EQ(coordinate_transform_t::get_rotation(), 4);

	// initialize takes the rotation from the world's settings only while it is unknown. The first
	// call therefore reads 2, and the second ignores the changed setting.
	world->get_settings().set_rotation(2);
	coordinate_transform_t::initialize();
	EXPECT_EQ(coordinate_transform_t::get_rotation(), 2);
	// Once known it is kept.
	world->get_settings().set_rotation(1);
	coordinate_transform_t::initialize();
	EXPECT_EQ(coordinate_transform_t::get_rotation(), 2);
}

// --- scalars ------------------------------------------------------------------

TEST_F(ApiParamTest, IntegersAreCutToTheirNativeWidth)
{
	// Narrow types keep the low bits: 300 - 256 = 44 for 8 bits, and 40000 - 65536 = -25536 for
	// sint16. A negative number wraps in uint8 and uint16, so -5 gives 251 and 65531, but becomes
	// 0 in uint32 and uint64. Fractions are cut towards zero, and null, texts and tables read as
	// 0.
	struct {
		const char *value;
		uint8 u8;
		sint8 s8;
		uint16 u16;
		sint16 s16;
		uint32 u32;
		sint32 s32;
		uint64 u64;
	} cases[] = {
		{"-5", 251, -5, 65531, -5, 0, -5, 0},
		{"4294967303", 7, 7, 7, 7, 7, 7, 4294967303ull},  // 2^32 + 7
		{"300", 44, 44, 300, 300, 300, 300, 300},
		{"40000", 64, 64, 40000, -25536, 40000, 40000, 40000},
		{"2147483648", 0, 0, 0, 0, 2147483648u, (sint32)0x80000000u, 2147483648ull},
		{"2.9", 2, 2, 2, 2, 2, 2, 2},
		{"-2.9", 254, -2, 65534, -2, 0, -2, 0},
		{"true", 1, 1, 1, 1, 1, 1, 1},
		{"null", 0, 0, 0, 0, 0, 0, 0},
		{"\"12\"", 0, 0, 0, 0, 0, 0, 0},
		{"{}", 0, 0, 0, 0, 0, 0, 0},
	};
	for(const auto &c : cases) {
		// One pushed value serves all seven reads, which works because get leaves the stack entry
		// in place.
		ASSERT_TRUE(push_value(c.value)) << c.value;
		EXPECT_EQ(param<uint8>::get(vm(), -1), c.u8) << c.value;
		EXPECT_EQ(param<sint8>::get(vm(), -1), c.s8) << c.value;
		EXPECT_EQ(param<uint16>::get(vm(), -1), c.u16) << c.value;
		EXPECT_EQ(param<sint16>::get(vm(), -1), c.s16) << c.value;
		EXPECT_EQ(param<uint32>::get(vm(), -1), c.u32) << c.value;
		EXPECT_EQ(param<sint32>::get(vm(), -1), c.s32) << c.value;
		EXPECT_EQ(param<uint64>::get(vm(), -1), c.u64) << c.value;
		sq_poptop(vm());
	}
	// 65535 has its low 16 bits set, so it reads as -1 for the signed way type and as 255 for the
	// system type.
	ASSERT_TRUE(push_value("65535"));
	EXPECT_EQ(param<waytype_t>::get(vm(), -1), (waytype_t)-1);
	EXPECT_EQ(param<systemtype_t>::get(vm(), -1), (systemtype_t)255);
	sq_poptop(vm());
}

TEST_F(ApiParamTest, NumbersTextsAndTruthValues)
{
	ASSERT_TRUE(push_value("3"));
	EXPECT_EQ(param<double>::get(vm(), -1), 3.0);
	sq_poptop(vm());
	// A text is not parsed as a number, so it gives 0.0, yet it counts as true.
	ASSERT_TRUE(push_value("\"3\""));
	EXPECT_EQ(param<double>::get(vm(), -1), 0.0);
	EXPECT_TRUE(param<bool>::get(vm(), -1));
	sq_poptop(vm());
	// A double goes out as a 32-bit float.
	param<double>::push(vm(), 0.1);
	// Compared with 0.1f, not 0.1: the nearest float differs from the nearest double, so the
	// double constant would not match.
	SQFloat f = 0;
	sq_getfloat(vm(), -1, &f);
	EXPECT_EQ(f, 0.1f);
	sq_poptop(vm());

	ASSERT_TRUE(push_value("12"));
	// Clears an earlier error, so that the text checked below can only come from this read. Asking
	// for a const char * does not convert a number; it answers null and sets an error.
	sq_reseterror(vm());
	EXPECT_EQ(param<const char *>::get(vm(), -1), nullptr);
	EXPECT_EQ(env->last_error(), "Supplied string parameter is null");
	// A plain string converts any value by the engine's text conversion.
	EXPECT_STREQ(param<plainstring>::get(vm(), -1).c_str(), "12");
	sq_poptop(vm());
	ASSERT_TRUE(push_value("null"));
	// Script null stays a null pointer and does not become a text such as "null" or an empty one.
	EXPECT_EQ(param<plainstring>::get(vm(), -1).c_str(), nullptr);
	EXPECT_FALSE(param<bool>::get(vm(), -1));
	sq_poptop(vm());
	ASSERT_TRUE(push_value("\"abc\""));
	EXPECT_STREQ(param<const char *>::get(vm(), -1), "abc");
	sq_poptop(vm());
}

// --- positions ----------------------------------------------------------------

TEST_F(ApiParamTest, CoordsReadWithTurningAndTheInvalidPosition)
{
	// Values are in script coordinates and expectations in map coordinates, so coord(20, 89) under
	// rotation 1 is (10, 20). A component that is -1 or absent makes the whole position invalid.
	// Components are cut to 16 bits: 65538 - 65536 = 2.
	struct {
		uint8 rotation;
		const char *value;
		koord expected;
	} cases[] = {
		{0, "coord(3, 4)", {3, 4}},
		{1, "coord(20, 89)", {10, 20}},
		{0, "coord(-1, 5)", koord::invalid},
		{1, "coord(5, -1)", koord::invalid},
		{0, "{x = 7}", koord::invalid},
		{0, "{x = 7, y = 65538}", {7, 2}},
		{0, "{}", koord::invalid},
	};
	for(const auto &c : cases) {
		coordinate_transform_t::set_rotation(c.rotation);
		ASSERT_TRUE(push_value(c.value)) << env->last_error();
		EXPECT_EQ(param<koord>::get(vm(), -1), c.expected) << c.value;
		// Relative and absolute indices read the same value.
		EXPECT_EQ(param<koord>::get(vm(), sq_gettop(vm())), c.expected) << c.value;
		sq_poptop(vm());
	}
}

TEST_F(ApiParamTest, PositionsArePushedInScriptCoordinates)
{
	// The height is compared at the end, so a push or get_slot that leaves an extra entry behind
	// is noticed.
	const SQInteger top = sq_gettop(vm());
	coordinate_transform_t::set_rotation(1);
	ASSERT_EQ(param<koord>::push(vm(), koord(10, 20)), 1);
	SQInteger x = 0, y = 0;
	EXPECT_TRUE(get_slot(vm(), -1, "x", x));
	EXPECT_TRUE(get_slot(vm(), -1, "y", y));
	EXPECT_EQ(x, 20);
	EXPECT_EQ(y, 89);
	sq_poptop(vm());
	// A position with one component -1 is no position.
	ASSERT_EQ(param<koord>::push(vm(), koord(-1, 5)), 1);
	// Both components must read -1, so a script never sees the half-valid (-1, 5), and the -1 is
	// not turned although rotation 1 is still set.
	EXPECT_TRUE(get_slot(vm(), -1, "x", x));
	EXPECT_TRUE(get_slot(vm(), -1, "y", y));
	EXPECT_EQ(x, -1);
	EXPECT_EQ(y, -1);
	sq_poptop(vm());

	// Only x and y are turned. The height passes unchanged, which the direct read of z below
	// confirms.
	ASSERT_EQ(param<koord3d>::push(vm(), koord3d(10, 20, -3)), 1);
	EXPECT_EQ(param<koord3d>::get(vm(), -1), koord3d(10, 20, -3));
	SQInteger z = 0;
	EXPECT_TRUE(get_slot(vm(), -1, "z", z));
	EXPECT_EQ(z, -3);
	sq_poptop(vm());
	EXPECT_EQ(sq_gettop(vm()), top);
}

TEST_F(ApiParamTest, Coord3dNeedsAHeight)
{
	// A missing z makes the whole position invalid. With z present but x being -1, only the x and
	// y part becomes invalid and the height survives, cut to 8 bits: 300 - 256 = 44.
	ASSERT_TRUE(push_value("{x = 3, y = 4}"));
	EXPECT_EQ(param<koord3d>::get(vm(), -1), koord3d::invalid);
	sq_poptop(vm());
	ASSERT_TRUE(push_value("{x = -1, y = 4, z = 300}"));
	EXPECT_EQ(param<koord3d>::get(vm(), -1), koord3d(-1, -1, 44));
	sq_poptop(vm());
	ASSERT_TRUE(push_value("coord3d(3, 4, 5)"));
	EXPECT_EQ(param<koord3d>::get(vm(), -1), koord3d(3, 4, 5));
	sq_poptop(vm());
}

TEST_F(ApiParamTest, PushingAnInstanceOfAMissingOrFailingClassLeavesNothing)
{
	// The class exists but its constructor throws, so the failure comes after the class was found.
	// In both failing cases push_instance answers -1 and has to remove whatever it had put on the
	// stack.
	run("class thrower { constructor(a) { throw \"no\" } }");
	const SQInteger top = sq_gettop(vm());
	EXPECT_EQ(push_instance(vm(), "no_such_class", 1), -1);
	EXPECT_EQ(env->last_error(), "class no_such_class not found");
	EXPECT_EQ(sq_gettop(vm()), top);
	EXPECT_EQ(push_instance(vm(), "thrower", 1), -1);
	EXPECT_EQ(sq_gettop(vm()), top);

	// A constructor that never ends runs out of its instructions, and the
	// machine is not left suspended by it.
	sq_script_env_t fresh;
	// Compiling leaves the closure on the stack, the root table becomes its this, and running it
	// defines the class. The call removes its argument but not the closure, hence the single pop
	// afterwards.
	const std::string looper = "class looper { constructor(a) { while(true) {} } }";
	ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(fresh.v, looper.data(), (SQInteger)looper.size(), "looper", SQTrue)));
	sq_pushroottable(fresh.v);
	ASSERT_TRUE(SQ_SUCCEEDED(sq_call_restricted(fresh.v, 1, SQFalse, SQTrue, 100)));
	sq_poptop(fresh.v);
	const SQInteger fresh_top = sq_gettop(fresh.v);
	EXPECT_EQ(push_instance(fresh.v, "looper", 1), -1);
	EXPECT_EQ(sq_gettop(fresh.v), fresh_top);
	// State 0 is idle. A VM left suspended here could not take an ordinary call next.
	EXPECT_EQ(sq_getvmstate(fresh.v), 0);
}

// --- objects ------------------------------------------------------------------

TEST_F(ApiParamTest, CompaniesByNumber)
{
	// a new world already holds the human company 0
	if(world->get_player(0) == nullptr) {
		// init_new_player answers null on success, so null is the wanted result here.
		ASSERT_EQ(world->init_new_player(0, 1), nullptr);
	}
	ASSERT_EQ(world->init_new_player(3, 1), nullptr);
	// The number is cut to 8 bits before the lookup: 259 - 256 = 3 finds company 3, and 271 - 256
	// = 15 is out of range. An empty slot such as 4 gives null without an error. A table without
	// nr reads as 0 and so finds company 0.
	struct {
		const char *value;
		int expected_nr;  // -1: none
		const char *error;
	} cases[] = {
		{"player_x(3)", 3, nullptr},
		{"player_x(4)", -1, nullptr},
		{"player_x(15)", -1, "Invalid player index 15"},
		{"player_x(271)", -1, "Invalid player index 15"},
		{"{}", 0, nullptr},
		{"player_x(256)", 0, nullptr},
		{"player_x(259)", 3, nullptr},
	};
	for(const auto &c : cases) {
		ASSERT_TRUE(push_value(c.value));
		sq_reseterror(vm());
		const player_t *p = param<player_t *>::get(vm(), -1);
		EXPECT_EQ(p ? (int)p->get_player_nr() : -1, c.expected_nr) << c.value;
		if(c.error) {
			EXPECT_EQ(env->last_error(), c.error) << c.value;
		}
		sq_poptop(vm());
	}

	SQInteger nr = 0;
	// No company is pushed as number 16, not as script null, so a script still gets an object with
	// an nr slot.
	ASSERT_EQ(param<player_t *>::push(vm(), nullptr), 1);
	EXPECT_TRUE(get_slot(vm(), -1, "nr", nr));
	EXPECT_EQ(nr, 16);
	sq_poptop(vm());
	ASSERT_EQ(param<player_t *>::push(vm(), world->get_player(3)), 1);
	EXPECT_TRUE(get_slot(vm(), -1, "nr", nr));
	EXPECT_EQ(nr, 3);
	sq_poptop(vm());
}

TEST_F(ApiParamTest, TheScriptsOwnCompanyComesFromTheRegistry)
{
	ASSERT_EQ(world->init_new_player(2, 1), nullptr);
	const SQInteger top = sq_gettop(vm());
	// Without a my_player_nr entry in the registry there is no own company.
	EXPECT_EQ(get_my_player(vm()), nullptr);
	struct {
		SQInteger nr;
		bool found;
	} cases[] = {{2, true}, {258, true}, {5, false}, {15, false}, {-1, false}};
	for(const auto &c : cases) {
		// The new slot is written to the table at -3, below key and value. sq_newslot pops those
		// two, and the last pop removes the registry table. Number 258 is cut to 2 and so finds
		// the company.
		sq_pushregistrytable(vm());
		sq_pushstring(vm(), "my_player_nr", -1);
		sq_pushinteger(vm(), c.nr);
		sq_newslot(vm(), -3, SQFalse);
		sq_poptop(vm());
		EXPECT_EQ(get_my_player(vm()), c.found ? world->get_player(2) : nullptr) << c.nr;
	}
	EXPECT_EQ(sq_gettop(vm()), top);
}

TEST_F(ApiParamTest, ConvoyHandlesAreLookedUpAgain)
{
	// A table of 8 has the ids 0 to 7, so 8 is already too large. Id 0 is the null handle, and 5
	// is in range but bound to nothing.
	quickstone_tpl<convoi_t>::init(8);
	int dummy = 0;
	// The dummy only lends its address, as the test compares the resulting pointer with null and
	// does not use it as a convoy.
	quickstone_tpl<convoi_t> bound(reinterpret_cast<convoi_t *>(&dummy));
	const std::string id = std::to_string(bound.get_id());
	struct {
		std::string value;
		bool found;
		const char *error;
	} cases[] = {
		{"convoy_x(" + id + ")", true, nullptr},
		{"convoy_x(8)", false, "Invalid id 8, too large"},
		{"convoy_x(0)", false, "Invalid convoi id 0"},
		{"convoy_x(5)", false, "Invalid convoi id 5"},
		{"{}", false, "Invalid convoi id 0"},
	};
	for(const auto &c : cases) {
		ASSERT_TRUE(push_value(c.value));
		const convoi_t *cnv = param<convoi_t *>::get(vm(), -1);
		EXPECT_EQ(cnv != nullptr, c.found) << c.value;
		if(c.error) {
			EXPECT_EQ(env->last_error(), c.error) << c.value;
		}
		sq_poptop(vm());
	}
	// The handle gives up its entry while the table still exists; only then is the table emptied
	// for later tests.
	bound.detach();
	quickstone_tpl<convoi_t>::init(0);

	// Stops and lines say which table they came from.
	quickstone_tpl<haltestelle_t>::init(4);
	quickstone_tpl<kelline_t>::init(4);
	ASSERT_TRUE(push_value("halt_x(1)"));
	EXPECT_EQ(param<const haltestelle_t *>::get(vm(), -1), nullptr);
	EXPECT_EQ(env->last_error(), "Invalid halt id 1");
	// The same halt_x value is read as a line. The class is not checked, only the id counts, so
	// the table named in the error follows from the requested type.
	EXPECT_EQ(param<kelline_t *>::get(vm(), -1), nullptr);
	EXPECT_EQ(env->last_error(), "Invalid line id 1");
	sq_poptop(vm());
	quickstone_tpl<haltestelle_t>::init(0);
	quickstone_tpl<kelline_t>::init(0);
}

TEST_F(ApiParamTest, ListsBecomeArrays)
{
	vector_tpl<koord> list;
	list.append(koord(1, 2));
	list.append(koord(-1, 3));
	EXPECT_EQ(param<vector_tpl<koord>>::squirrel_type(), "array<coord>");
	ASSERT_EQ(param<vector_tpl<koord>>::push(vm(), list), 1);
	EXPECT_EQ(sq_getsize(vm(), -1), 2);
	// sq_get replaces the index with the element, leaving array and element to be popped together.
	// The element (-1, 3) has come back as the invalid position.
	sq_pushinteger(vm(), 1);
	ASSERT_TRUE(SQ_SUCCEEDED(sq_get(vm(), -2)));
	EXPECT_EQ(param<koord>::get(vm(), -1), koord::invalid);
	sq_pop(vm(), 2);
}

} // namespace
