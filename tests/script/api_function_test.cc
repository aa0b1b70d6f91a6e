/*
 * Checks how native functions become script methods: the argument counts, type masks and
 * signatures derived from their C++ types, the conversion of arguments and results, bound extra
 * values, class lookup and iteration by index. Several native functions count their calls in
 * `calls`, so a test can tell a call refused beforehand from one that arrived. That counter,
 * `last_call` and `the_command` are globals which SetUp sets back for each test. Registration adds
 * to the class or table on top of the VM stack, so each begin_class or create_class is paired with
 * end_class.
 */
#include "script/api_function.h"
#include "script/api_class.h"
#include "script/script_api_env.h"
#include "script/api/api_obj_desc_base.h"

#include "kelsys.h"
#include "support/log_capture.h"
#include "support/tempdir.h"
#include "tpl/quickstone_tpl.h"

#include <climits>

// A native command object as the command class holds one.
struct test_command_t {
	uint8 flags = 0;
	// The offset of 100 tells this result apart from get_flags: flags of 44 give 144.
	uint8 get_mode() const { return (uint8)(flags + 100); }
	void add(sint32 a, sint32 b) { flags = (uint8)(flags + a + b); }
};

namespace script_api {
// This specialisation lets the registration templates take a test_command_t pointer as an argument
// or receiver: get() fetches it from the stack, typemask() feeds the engine's argument check and
// squirrel_type() the logged signature.
template<> struct param<test_command_t *> {
	static test_command_t *get(HSQUIRRELVM vm, SQInteger index)
	{
		return static_cast<test_command_t *>(get_instanceup(vm, index, tag(), "command_x"));
	}
	static const char *typemask() { return "x"; }
	static std::string squirrel_type() { return "command_x"; }
	static SQUserPointer tag()
	{
		// Just the address matters, not the value. A function-local static has one address for the
		// whole run, so setting the tag and looking it up agree.
		static const char unique = 0;
		return (SQUserPointer)&unique;
	}
};
} // namespace script_api

using namespace script_api;

namespace {

int calls = 0;
std::string last_call;

uint8 get_flags(test_command_t *cmd)
{
	calls++;
	return cmd->flags;
}

void set_flags(test_command_t *cmd, uint8 f)
{
	calls++;
	cmd->flags = f;
}

// Returning nullptr reaches the script as null. The arguments are written to last_call so that a
// test can see how each one was converted.
const char *build_way(player_t *, koord3d from, koord3d to, const way_desc_t *way, bool straight)
{
	calls++;
	// get_str() answers in one buffer.
	last_call = from.get_str();
	// The first position is already copied into last_call here; asking for both texts in one
	// expression could show the same position twice.
	last_call += " ";
	last_call += to.get_str();
	last_call += std::string(" ") + (way ? "way" : "null") + " " + (straight ? "straight" : "any");
	return nullptr;
}

// The weights give each argument its own decimal digits as long as b and c stay below 100, so the
// result shows which value landed in which place.
sint64 sum3(sint64 a, sint64 b, sint64 c)
{
	calls++;
	return a * 10000 + b * 100 + c;
}

// The convoy is not looked at, which lets a test bind a pointer that is no real convoy.
uint16 convoy_speed(convoi_t *)
{
	calls++;
	return 7;
}

// Each command_x instance points at this one object, so tests can read the effect of a script call
// directly from it.
test_command_t the_command;

SQInteger command_constructor(HSQUIRRELVM vm)
{
	// Stack index 1 is the instance being constructed. No release hook is set, so the VM does not
	// free the object, which is static.
	sq_setinstanceup(vm, 1, &the_command);
	return 0;
}

class ApiFunctionTest : public ScriptApiTest {
protected:
	void SetUp() override
	{
		ScriptApiTest::SetUp();
		ASSERT_TRUE(load_base_scripts()) << env->last_error();
		calls = 0;
		last_call.clear();
		the_command = test_command_t();
		saved_level = env_t::verbose_debug;
		char buf[4096];
		ASSERT_NE(dr_getcwd(buf, sizeof(buf)), nullptr);
		saved_cwd = buf;
	}
	void TearDown() override
	{
		// Ends a log that a test left open when an assertion stopped it halfway. Folder and level
		// are put back for the same reason.
		end_squirrel_type_logging();
		dr_chdir(saved_cwd.c_str());
		env_t::verbose_debug = saved_level;
		ScriptApiTest::TearDown();
	}

	// The command class with the three registrations of the examples.
	void register_commands()
	{
		sq_pushroottable(vm());
		create_class(vm(), "command_x");
		// The tag goes on the class while it is on top of the stack. It must be the one
		// param<test_command_t *>::get asks for, or the receivers would not be recognised.
		sq_settypetag(vm(), -1, param<test_command_t *>::tag());
		register_function(vm(), &command_constructor, "constructor", 1, "x");
		register_method(vm(), &get_flags, "get_flags", true);
		register_method(vm(), &set_flags, "set_flags", true);
		// Not a method, but static: the receiver is not passed on, and the function can be called
		// on the class itself.
		register_method(vm(), &build_way, "build_way", false, true);
		register_method(vm(), &test_command_t::get_mode, "get_mode");
		register_method(vm(), &test_command_t::add, "add");
		end_class(vm());
		sq_poptop(vm());
	}

	uint8 saved_level = 0;
	std::string saved_cwd;
};

TEST_F(ApiFunctionTest, CountsMasksAndSignaturesOfTheFamilies)
{
	using gf = func_signature_t<decltype(&get_flags)>;
	using sf = func_signature_t<decltype(&set_flags)>;
	using bw = func_signature_t<decltype(&build_way)>;
	using mode = func_signature_t<decltype(&test_command_t::get_mode)>;
	using add = func_signature_t<decltype(&test_command_t::add)>;
	using s3 = func_signature_t<decltype(&sum3)>;

	// With the method flag the first C++ parameter is the receiver, so it is counted and masked
	// but left out of the signature's argument list.
	EXPECT_EQ(gf::get_nparams(true, 0), 1);
	EXPECT_EQ(gf::get_typemask(true), "x");
	EXPECT_EQ(gf::get_squirrel_type(true, 0), "integer()");
	EXPECT_EQ(sf::get_nparams(true, 0), 2);
	EXPECT_EQ(sf::get_typemask(true), "xi");
	EXPECT_EQ(sf::get_squirrel_type(true, 0), "void(integer)");
	// Without the flag the receiver still takes a place: five arguments and one ignored receiver
	// make 6, and the mask begins with "." for any type.
	EXPECT_EQ(bw::get_nparams(false, 0), 6);
	EXPECT_EQ(bw::get_typemask(false), ".t|x|yt|x|yt|x|yt|x|y.");
	EXPECT_EQ(bw::get_squirrel_type(false, 0), "string(player_x, coord3d, coord3d, way_desc_x, bool)");
	// Member functions always count and test their object.
	EXPECT_EQ(mode::get_nparams(false, 0), 1);
	EXPECT_EQ(mode::get_typemask(true), "x");
	EXPECT_EQ(mode::get_squirrel_type(true, 0), "integer()");
	EXPECT_EQ(add::get_nparams(true, 0), 3);
	EXPECT_EQ(add::get_typemask(false), "xii");
	EXPECT_EQ(add::get_squirrel_type(false, 0), "void(integer, integer)");
	EXPECT_EQ(add::get_log_class(false), "command_x");
	// Bound values leave the count and the signature.
	EXPECT_EQ(s3::get_nparams(false, 2), 2);
	// Of the three parameters two are bound, which leaves one for the script; the count of 2 above
	// includes the receiver.
	EXPECT_EQ(s3::get_squirrel_type(false, 2), "integer(integer)");
	EXPECT_EQ(s3::get_squirrel_type(true, 3), "integer()");
	EXPECT_EQ(s3::get_param_squirrel_type(1, 2), "integer, integer");
}

TEST_F(ApiFunctionTest, TheTypeLogOfTheCommandExamples)
{
	temp_dir_t dir;
	// The log is written to the working folder under a fixed name, so the change of folder has to
	// come before the log is started.
	ASSERT_EQ(dr_chdir(dir.path().c_str()), 0);
	env_t::verbose_debug = 2;
	start_squirrel_type_logging("scenario");
	// The constructor goes through register_function, which logs nothing, so it has no line in the
	// expected text.
	register_commands();
	end_squirrel_type_logging();
	EXPECT_EQ(temp_dir_t::read(dir.file("squirrel_types_scenario.awk")),
	          "# file used to generate doxygen documentation of squirrel API\n"
	          "# needs to be copied to trunk/script/api\n"
	          "BEGIN {\n"
	          "\texport_types[\"command_x::get_flags\"] = \"integer()\"\n"
	          "\texport_types[\"command_x::set_flags\"] = \"void(integer)\"\n"
	          "\texport_types[\"command_x::build_way\"] = \"string(player_x, coord3d, coord3d, way_desc_x, bool)\"\n"
	          "\texport_types[\"command_x::get_mode\"] = \"integer()\"\n"
	          "\texport_types[\"command_x::add\"] = \"void(integer, integer)\"\n"
	          "}\n");

	// Rewritten for the next instance; at level 1 nothing is written.
	start_squirrel_type_logging("scenario");
	end_squirrel_type_logging();
	EXPECT_EQ(temp_dir_t::read(dir.file("squirrel_types_scenario.awk")),
	          "# file used to generate doxygen documentation of squirrel API\n"
	          "# needs to be copied to trunk/script/api\n"
	          "BEGIN {\n"
	          "}\n");
	env_t::verbose_debug = 1;
	start_squirrel_type_logging("ai");
	end_squirrel_type_logging();
	EXPECT_EQ(temp_dir_t::read(dir.file("squirrel_types_ai.awk")), "");
}

TEST_F(ApiFunctionTest, RegisteredFunctionsConvertTheirArgumentsAndResults)
{
	register_commands();
	run("cmd <- command_x()");
	EXPECT_EQ(eval_int("cmd.get_flags()"), 0);
	// Eight bits keep 300 - 256 = 44, which the following checks build on: 44 + 100 = 144, then 44
	// + 1 + 2 = 47.
	run("cmd.set_flags(300)");
	EXPECT_EQ(the_command.flags, 44);
	EXPECT_EQ(eval_int("cmd.get_mode()"), 144);
	run("cmd.add(1, 2)");
	EXPECT_EQ(the_command.flags, 47);
	// get_flags and set_flags count themselves; the two member functions do not.
	EXPECT_EQ(calls, 2);

	// Without the method flag the receiver is ignored: the class itself will do.
	run("local r = command_x.build_way(player_x(0), coord3d(1, 2, 3), coord3d(4, 5, 6), {}, true)\n"
	    "if (r != null) throw \"not null\"");
	// The empty table given as way_desc_x arrives as a null pointer, hence "null" in the text.
	EXPECT_EQ(last_call, "1,2,3 4,5,6 null straight");

	// The engine refuses wrong counts and wrong types before the call.
	calls = 0;
	EXPECT_NE(eval_error("cmd.set_flags()").find("wrong number of parameters"), std::string::npos);
	const std::string wrong_type =
		eval_error("command_x.build_way(player_x(0), coord3d(1, 2, 3), 5, {}, true)");
	// Positions count from the receiver as 0, so the player is 1, the first coordinate 2 and the 5
	// in place of a coordinate 3.
	EXPECT_NE(wrong_type.find("parameter 3"), std::string::npos) << wrong_type;
	EXPECT_NE(eval_error("command_x.get_flags.call({})").find("parameter 0"), std::string::npos);
	EXPECT_EQ(calls, 0);
}

TEST_F(ApiFunctionTest, AReceiverThatCannotBeFoundFailsBeforeTheCall)
{
	// Four slots make id 2 valid in range but unbound, while 9 lies beyond the table; the two
	// failures have different messages.
	quickstone_tpl<convoi_t>::init(4);
	sq_pushroottable(vm());
	begin_class(vm(), "convoy_x");
	register_method(vm(), &convoy_speed, "get_speed", true);
	export_is_valid<convoi_t *>(vm());
	end_class(vm());
	sq_poptop(vm());

	EXPECT_EQ(eval_error("convoy_x(2).get_speed()"), "Invalid convoi id 2");
	EXPECT_EQ(eval_error("convoy_x(9).get_speed()"), "Invalid id 9, too large");
	EXPECT_EQ(calls, 0);
	// Unlike get_speed, is_valid answers for a missing convoy instead of raising an error.
	EXPECT_EQ(eval_int("convoy_x(2).is_valid() ? 1 : 0"), 0);

	int dummy = 0;
	// Binding id 2 needs a non-null pointer and nothing more, since convoy_speed does not read
	// through it.
	quickstone_tpl<convoi_t> bound(reinterpret_cast<convoi_t *>(&dummy), (uint16)2);
	EXPECT_EQ(eval_int("convoy_x(2).get_speed()"), 7);
	EXPECT_EQ(eval_int("convoy_x(2).is_valid() ? 1 : 0"), 1);
	// The handle is released before init replaces the table it belongs to.
	bound.detach();
	quickstone_tpl<convoi_t>::init(0);
}

TEST_F(ApiFunctionTest, BoundValuesFollowTheScriptArguments)
{
	sq_pushroottable(vm());
	// Bound values fill the last parameters: sum_one(1) calls sum3(1, 20, 30) and gives 10000 +
	// 2000 + 30 = 12030. The script may pass just the unbound ones, so a second argument is
	// refused.
	register_method_fv(vm(), &sum3, "sum_one", freevariable2<sint64, sint64>(20, 30));
	register_method_fv(vm(), &sum3, "sum_none", freevariable3<sint64, sint64, sint64>(4, 5, 6));
	register_method_fv(vm(), &sum3, "sum_two", freevariable<sint64>(9));
	sq_poptop(vm());
	EXPECT_EQ(eval_int("sum_one(1)"), 12030);
	EXPECT_EQ(eval_int("sum_none()"), 40506);
	EXPECT_EQ(eval_int("sum_two(1, 2)"), 10209);
	EXPECT_NE(eval_error("sum_one(1, 2)").find("wrong number of parameters"), std::string::npos);
}

TEST_F(ApiFunctionTest, MissingClassesDoNotStopTheRegistration)
{
	log_capture_t log;
	const SQInteger top = sq_gettop(vm());
	sq_pushroottable(vm());
	// A failed begin_class still leaves the stack so that register_method and end_class can
	// follow. The function registered in between is lost and does not end up in the root table.
	EXPECT_EQ(begin_class(vm(), "no_such_x"), -1);
	EXPECT_EQ(env->last_error(), "class no_such_x not found");
	register_method(vm(), &sum3, "lost");
	end_class(vm());
	begin_class(vm(), "dir");
	register_method(vm(), &sum3, "kept", false, true);
	end_class(vm());

	// A missing base is logged but does not prevent the class: it is created without a base, and
	// the result is 0.
	EXPECT_EQ(create_class(vm(), "derived_x", "no_base_x"), 0);
	EXPECT_EQ(env->last_error(), "base class no_base_x to derive derived_x from it not found");
	end_class(vm());
	EXPECT_TRUE(log.contains("base class 'no_base_x' to derive derived_x from it not found"));
	EXPECT_EQ(create_class(vm(), "world_x", "extend_get"), 0);
	end_class(vm());
	sq_poptop(vm());
	EXPECT_EQ(sq_gettop(vm()), top);

	EXPECT_EQ(eval_int("dir.kept(1, 2, 3)"), 10203);
	EXPECT_EQ(eval_int("\"lost\" in getroottable() ? 1 : 0"), 0);
	EXPECT_EQ(eval_int("derived_x().getclass().getbase() == null ? 1 : 0"), 1);
	EXPECT_EQ(eval_int("world_x().getclass().getbase() == extend_get ? 1 : 0"), 1);
	// push_class leaves the stack as it was when it fails, so there is nothing to pop after it.
	EXPECT_EQ(push_class(vm(), "nothing_x"), -1);
	EXPECT_EQ(sq_gettop(vm()), top);
}

TEST_F(ApiFunctionTest, ARefusedRegistrationIsLogged)
{
	log_capture_t log;
	// Adding a new key to this table calls the delegate's _newslot, which throws, so the
	// registration below is turned down by the script side.
	run("guarded <- {}.setdelegate({ function _newslot(k, v) { throw \"no new slots\" } })");
	ASSERT_TRUE(push_value("guarded"));
	register_method(vm(), &sum3, "late", false, true);
	sq_poptop(vm());
	EXPECT_TRUE(log.contains("cannot register")) << log.text();
	EXPECT_TRUE(log.contains("late")) << log.text();
}

SQInteger list_next(HSQUIRRELVM vm)
{
	SQInteger count = 0;
	// Index 1 is the list itself; the previous index that generic_get_next reads is on top of the
	// stack.
	get_slot(vm, 1, "count", count);
	return generic_get_next(vm, (uint32)count);
}

sint32 skip_odd(sint32 previous)
{
	return previous + 2;
}

SQInteger sparse_next(HSQUIRRELVM vm)
{
	// 7 is an exclusive limit: the indices are 0, 2, 4 and 6, and the next one, 8, ends the
	// iteration.
	return generic_get_next_f(vm, 7, &skip_odd);
}

TEST_F(ApiFunctionTest, ListsIterateByIndex)
{
	run("class list_x { count = 0; constructor(n) { count = n } function _get(i) { return i * 10 } }\n"
	    "class sparse_x { function _get(i) { return i } }");
	sq_pushroottable(vm());
	begin_class(vm(), "list_x");
	// The mask allows null or an integer as second argument, because foreach passes null for the
	// first step and the previous index after that.
	register_function(vm(), &list_next, "_nexti", 2, "x o|i");
	end_class(vm());
	begin_class(vm(), "sparse_x");
	register_function(vm(), &sparse_next, "_nexti", 2, "x o|i");
	end_class(vm());
	sq_poptop(vm());

	run("seen <- \"\"\nforeach (i, v in list_x(3)) seen += i + \":\" + v + \" \"");
	ASSERT_TRUE(push_value("seen"));
	const SQChar *s = nullptr;
	sq_getstring(vm(), -1, &s);
	EXPECT_STREQ(s, "0:0 1:10 2:20 ");
	sq_poptop(vm());
	EXPECT_EQ(eval_int("function() { local n = 0; foreach (i in list_x(0)) n++; return n }()"), 0);
	EXPECT_EQ(eval_int("function() { local n = 0; foreach (i in sparse_x()) n += i; return n }()"), 0 + 2 + 4 + 6);
	// A negative previous index, or one at the end of the 32-bit range, ends.
	for(SQInteger previous : {(SQInteger)-1, (SQInteger)INT_MAX, (SQInteger)2}) {
		// With a count of 3, index 2 is the last one. INT_MAX must end as well, because adding one
		// to it would overflow 32 bits.
		sq_pushinteger(vm(), previous);
		EXPECT_EQ(generic_get_next(vm(), 3), 1);
		EXPECT_EQ(sq_gettype(vm(), -1), OT_NULL) << previous;
		// Two values go: the previous index pushed here and the result.
		sq_pop(vm(), 2);
	}
	sq_pushinteger(vm(), 1);
	generic_get_next(vm(), 3);
	EXPECT_EQ(get_integer(vm(), -1), 2);
	sq_pop(vm(), 2);
}

} // namespace
