/*
 * Checks how script instances of descriptor classes turn into native descriptor pointers and back,
 * on a small class hierarchy that the fixture builds itself. SetUp registers one road descriptor,
 * loads the base scripts and exports the classes with two native helpers; the tests then evaluate
 * script expressions against them. A pointer that a script passes to takes_way reaches the C++
 * checks through the file-wide described_way, which SetUp clears first. The classes have to be
 * created base first, as each names its parent.
 */
#include "script/api/api_obj_desc_base.h"
#include "script/api_class.h"
#include "script/api_function.h"
#include "script/script_api_env.h"

#include "bauer/wegbauer.h"
#include "support/nature_fixture.h"
#include "support/way_desc_double.h"

using namespace script_api;

namespace {

const way_desc_t *described_way;

// Gives both sides a view of the conversion: the script sees whether a pointer arrived, and the
// test reads which one from described_way.
bool takes_way(const way_desc_t *way)
{
	described_way = way;
	return way != nullptr;
}

const obj_named_desc_t *no_class_lookup(const char *)
{
	return nullptr;
}

const way_desc_t *give_way(const char *name)
{
	return way_builder_t::get_desc(name);
}

class ApiDescTest : public ScriptApiTest {
protected:
	void SetUp() override
	{
		ScriptApiTest::SetUp();
		ASSERT_TRUE(load_base_scripts()) << env->last_error();
		// Static, so that the address given to register_desc stays valid after SetUp returns.
		static way_desc_double_t road("desc-test-road", 0, 0);
		way_builder_t::reset();
		way_builder_t::register_desc(&road);
		clear_nature_registries();
		described_way = nullptr;
		// Must follow the base scripts: obj_desc_x extends extend_get, which export_classes does
		// not create itself.
		export_classes(vm());
	}
	void TearDown() override
	{
		way_builder_t::reset();
		ScriptApiTest::TearDown();
	}

	// The descriptor classes as the descriptor API makes them.
	static void export_classes(HSQUIRRELVM vm)
	{
		sq_pushroottable(vm);
		create_class(vm, "obj_desc_x", "extend_get");
		// create_class leaves the class on top of the stack until end_class, so the tag goes to
		// index -1. The tags of the three base classes let a way_desc_x instance be read as each
		// of its base kinds.
		sq_settypetag(vm, -1, param<const obj_named_desc_t *>::tag());
		end_class(vm);
		create_class(vm, "obj_desc_time_x", "obj_desc_x");
		sq_settypetag(vm, -1, param<const obj_desc_timelined_t *>::tag());
		end_class(vm);
		create_class(vm, "obj_desc_transport_x", "obj_desc_time_x");
		sq_settypetag(vm, -1, param<const obj_desc_transport_related_t *>::tag());
		end_class(vm);
		// The look-up handed over here is what the constructor uses to turn a name into a
		// descriptor.
		begin_desc_class(vm, "way_desc_x", "obj_desc_transport_x", param<const way_desc_t *>::getfunc());
		export_is_valid<const way_desc_t *>(vm);
		end_class(vm);
		begin_desc_class(vm, "tree_desc_x", "obj_desc_x", param<const tree_desc_t *>::getfunc());
		export_is_valid<const tree_desc_t *>(vm);
		end_class(vm);
		register_method(vm, &takes_way, "takes_way");
		register_method(vm, &give_way, "give_way");
		sq_poptop(vm);
	}

	// Accepts null, so a failed conversion shows up as a text mismatch instead of a crash.
	static std::string name_of(const obj_named_desc_t *desc) { return desc ? desc->get_name() : "<none>"; }
};

TEST_F(ApiDescTest, InstancesHoldTheDescriptorOfTheirName)
{
	EXPECT_EQ(eval_int("way_desc_x(\"desc-test-road\").is_valid() ? 1 : 0"), 1);
	EXPECT_EQ(eval_int("takes_way(way_desc_x(\"desc-test-road\")) ? 1 : 0"), 1);
	EXPECT_EQ(name_of(described_way), "desc-test-road");
	// An unknown name makes an instance without a descriptor, and no error.
	EXPECT_EQ(eval_int("way_desc_x(\"no-such-road\").is_valid() ? 1 : 0"), 0);
	sq_reseterror(vm());
	EXPECT_EQ(eval_int("takes_way(way_desc_x(\"no-such-road\")) ? 1 : 0"), 0);
	EXPECT_EQ(described_way, nullptr);
	// Without tree kinds loaded no name finds one.
	EXPECT_EQ(eval_int("tree_desc_x(\"desc-test-road\").is_valid() ? 1 : 0"), 0);
}

// A failed get returns null and leaves its message as the last error; it does not pop the value.
// The test therefore pops each value itself and compares the stack top at the end.
TEST_F(ApiDescTest, AnotherKindIsNotTakenForIt)
{
	const SQInteger top = sq_gettop(vm());
	ASSERT_TRUE(push_value("tree_desc_x(\"desc-test-road\")"));
	EXPECT_EQ(param<const way_desc_t *>::get(vm(), -1), nullptr);
	EXPECT_EQ(env->last_error(), "Expected instance of class way_desc_x.");
	sq_poptop(vm());
	ASSERT_TRUE(push_value("{}"));
	EXPECT_EQ(param<const way_desc_t *>::get(vm(), -1), nullptr);
	EXPECT_EQ(env->last_error(), "Expected instance of class way_desc_x.");
	sq_poptop(vm());
	// A way is accepted where its base kinds are expected.
	ASSERT_TRUE(push_value("way_desc_x(\"desc-test-road\")"));
	EXPECT_EQ(name_of(param<const obj_desc_transport_related_t *>::get(vm(), -1)), "desc-test-road");
	EXPECT_EQ(name_of(param<const obj_named_desc_t *>::get(vm(), -1)), "desc-test-road");
	EXPECT_EQ(param<const tree_desc_t *>::get(vm(), -1), nullptr);
	EXPECT_EQ(env->last_error(), "Expected instance of class tree_desc_x.");
	sq_poptop(vm());
	EXPECT_EQ(sq_gettop(vm()), top);
	// A class without a registered look-up cannot construct descriptors.
	sq_pushroottable(vm());
	create_class(vm(), "untagged_desc_x");
	// The constructor takes exactly two arguments, the instance (x) and a string (s), so the call
	// below passes the argument check and fails only for want of a look-up.
	register_function(vm(), &get_desc_pointer, "constructor", 2, "xs");
	end_class(vm());
	sq_poptop(vm());
	eval_error("untagged_desc_x(\"desc-test-road\")");
}

// A null descriptor is pushed as the script's null, unlike construction from an unknown name,
// which gives an instance that is not valid.
TEST_F(ApiDescTest, PushedDescriptorsComeBackAsThemselves)
{
	const way_desc_t *road = way_builder_t::get_desc("desc-test-road");
	ASSERT_NE(road, nullptr);
	ASSERT_EQ(param<const way_desc_t *>::push(vm(), road), 1);
	EXPECT_EQ(param<const way_desc_t *>::get(vm(), -1), road);
	sq_poptop(vm());
	ASSERT_EQ(param<const way_desc_t *>::push(vm(), nullptr), 1);
	EXPECT_EQ(sq_gettype(vm(), -1), OT_NULL);
	sq_poptop(vm());
	EXPECT_EQ(eval_int("give_way(\"desc-test-road\").is_valid() ? 1 : 0"), 1);
	EXPECT_EQ(eval_int("give_way(\"no-such-road\") == null ? 1 : 0"), 1);
}

TEST_F(ApiDescTest, LookupsAreRegisteredOnceForAllInstances)
{
	// SetUp has already exported the classes once, so the second export below must add nothing to
	// this count.
	const uint32 count = get_registered_lookup_count();
	EXPECT_TRUE(is_registered_lookup(param<const way_desc_t *>::getfunc()));
	// A second script instance makes the same classes.
	sq_script_env_t other;
	ASSERT_TRUE(other.run_file(base_script("script_base.nut"))) << other.last_error();
	export_classes(other.v);
	EXPECT_EQ(get_registered_lookup_count(), count);
	// Every script instance registers all kinds, so only a look-up that no
	// class carries is unknown.
	EXPECT_FALSE(is_registered_lookup(&no_class_lookup));
}

} // namespace
