/*
 * Runs script_vm_t against small script files in a temporary folder and checks its call modes,
 * error reports, callbacks and waiting scripts. Forced calls run on the main VM and must finish at
 * once, whereas queued calls run on a separate thread that may suspend and is resumed by the next
 * queued call. Results that come late reach the host only through prepared callbacks, which
 * record_callback collects in callback_calls. Error reports are caught by capture_window in shown.
 * Both lists are global and cleared in SetUp.
 */
#include "script/script.h"

#include "dataobj/environment.h"
#include "script/api/api.h"
#include "script/api_param.h"
#include "support/fake_window_services.h"
#include "support/log_capture.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the window layer was handed.
struct shown_t {
	// Identifies the window; the tests expect the address of the reporting instance here.
	ptrdiff_t magic;
	std::string text;
	std::string title;
};
std::vector<shown_t> shown;

// Copies the texts, since the pointers need not outlive the call, and turns null into an empty
// text because a std::string cannot be built from null.
void capture_window(ptrdiff_t magic, const char *text, const char *title)
{
	shown.push_back({magic, text ? text : "", title ? title : ""});
}

// Calls of the registry callback: its arguments as texts.
std::vector<std::vector<std::string>> callback_calls;

// Arguments start at index 2, as index 1 holds this. sq_tostring pushes a converted copy, which
// must be popped in each pass: otherwise the top would grow as fast as i and the loop would not
// end. The text is copied before that pop.
SQInteger record_callback(HSQUIRRELVM vm)
{
	std::vector<std::string> args;
	for(SQInteger i = 2; i <= sq_gettop(vm); i++) {
		sq_tostring(vm, i);
		const char *s = "";
		sq_getstring(vm, -1, &s);
		args.push_back(s);
		sq_poptop(vm);
	}
	callback_calls.push_back(args);
	return 0;
}

// A native that waits for a network result, as a tool call of a script in
// a network game does.
uint32 waiting_key = 0;
// Asks first whether the calling VM may suspend; -1 raises the script error. The VM is registered
// under its key before it suspends, so that a result can find it. The value of sq_suspendvm must
// be returned directly, because that is how the engine learns of the suspension.
SQInteger wait_for_server(HSQUIRRELVM vm)
{
	if(!script_vm_t::may_suspend(vm, "wait_for_server")) {
		return -1;
	}
	waiting_key = suspended_scripts_t::get_unique_key(&waiting_key);
	suspended_scripts_t::register_suspended_script(waiting_key, vm);
	return sq_suspendvm(vm);
}

// Script functions used by the tests. work returns the number of instructions its loop took, not
// the sum. napper suspends three times before it returns 7. try_include turns a thrown error into
// an ordinary result, and netjob appends "!" to whatever the server result is, which shows that
// the script really went on after waiting.
const char *const FIXTURE = R"(
function work(n) {
	local a = get_ops_total()
	local s = 0
	for(local i = 0; i < n; i++) { s += i }
	return get_ops_total() - a
}
function forever() { while(true) {} }
function quick(x) { return x * 2 }
function napper() { for(local i = 0; i < 3; i++) { sleep() }; return 7 }
function pauser() { suspend(); return 1 }
function try_include(name) { try { include(name); return "ok" } catch(e) { return e } }
function lib_value() { return libf() }
function ops_drop() { local a = get_ops_remaining(); local b = get_ops_remaining(); return a > b }
function netjob() { return wait_for_server() + "!" }
)";

// Gives each test an instance rooted in the folder scen, with the fixture functions already
// loaded. outside.nut lies next to that folder, as a target that include must not reach.
class ScriptVmTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		shown.clear();
		callback_calls.clear();
		// Must be set before any script runs, so that no report is missed.
		windows.on_show_script_error = &capture_window;
		saved_rotation = script_api::coordinate_transform_t::get_rotation();
		std::filesystem::create_directories(dir.file("scen/sub"));
		ASSERT_TRUE(dir.write("scen/main.nut", FIXTURE));
		ASSERT_TRUE(dir.write("scen/lib.nut", "function libf() { return 42 }\n"));
		ASSERT_TRUE(dir.write("scen/sub/deep.nut", "deep_loaded <- true\n"));
		ASSERT_TRUE(dir.write("outside.nut", "outside_loaded <- true\n"));
		script = make_instance("script-scenario.log");
		// Running the file defines the fixture functions in the root table; null means success.
		ASSERT_EQ(script->call_script(dir.file("scen/main.nut").c_str()), nullptr) << script->get_error();
	}

	void TearDown() override
	{
		// Destroys the instance explicitly while the fake window services still exist. They are
		// declared after it and would otherwise be destroyed first.
		script.reset();
		script_api::coordinate_transform_t::set_rotation(saved_rotation);
	}

	// Builds an instance with the control functions and the two test natives. wait_for_server goes
	// into the root table, where scripts can call it; record_callback goes into the registry,
	// which callbacks are taken from and scripts do not see by name.
	std::unique_ptr<script_vm_t> make_instance(const char *log_name)
	{
		auto s = std::make_unique<script_vm_t>(dir.file("scen").c_str(), dir.file(log_name).c_str());
		HSQUIRRELVM vm = s->get_vm();
		sq_pushroottable(vm);
		export_control(vm);
		sq_pushstring(vm, "wait_for_server", -1);
		sq_newclosure(vm, &wait_for_server, 0);
		sq_newslot(vm, -3, SQFalse);
		sq_poptop(vm);
		sq_pushregistrytable(vm);
		sq_pushstring(vm, "record_callback", -1);
		sq_newclosure(vm, &record_callback, 0);
		sq_newslot(vm, -3, SQFalse);
		sq_poptop(vm);
		return s;
	}

	bool in_registry(const char *key)
	{
		HSQUIRRELVM vm = script->get_vm();
		sq_pushregistrytable(vm);
		sq_pushstring(vm, key, -1);
		const bool found = SQ_SUCCEEDED(sq_rawget(vm, -2));
		// sq_rawget pops the key and pushes a value only on success. So two entries have to go
		// when the key was found, and just the registry table when it was not.
		sq_settop(vm, found ? sq_gettop(vm) - 2 : sq_gettop(vm) - 1);
		return found;
	}

	// Relies on the queue entry being present, which holds from the construction of an instance
	// on, as the result of sq_rawget is not checked.
	SQInteger queue_length()
	{
		HSQUIRRELVM vm = script->get_vm();
		sq_pushregistrytable(vm);
		sq_pushstring(vm, "queue", -1);
		sq_rawget(vm, -2);
		const SQInteger n = sq_getsize(vm, -1);
		sq_pop(vm, 2);
		return n;
	}

	// The host's step for the thread: one QUEUED call that resumes it.
	const char *step(sint64 x = 1)
	{
		// The result is thrown away, since the tests that use this watch the callbacks and the
		// queue. Steps with equal x are equal calls and can merge in the queue; a different x
		// makes a different call.
		sint64 r = 0;
		return script->call_function(script_vm_t::QUEUED, "quick", r, x);
	}

	std::string last_report() const { return shown.empty() ? std::string() : shown.back().text; }

	temp_dir_t dir;
	std::unique_ptr<script_vm_t> script;
	fake_window_services_t windows;
	uint8 saved_rotation = 4;
};

TEST_F(ScriptVmTest, ANewInstanceHoldsOnlyItsThreadAndAnEmptyQueue)
{
	// The new instance is built before the one from SetUp is destroyed by the assignment.
	script = make_instance("fresh.log");
	for(const char *key : {"thread", "queue", "queued_callbacks"}) {
		EXPECT_TRUE(in_registry(key)) << key;
	}
	// These entries belong to a running or waiting call, or to a company set later, so a new
	// instance must not have them yet.
	for(const char *key : {"pending_callback", "active_callbacks", "retvalue", "nparams", "wait_external",
	                       "was_queued", "my_player_nr"}) {
		EXPECT_FALSE(in_registry(key)) << key;
	}
	EXPECT_EQ(script->get_error(), nullptr);
	EXPECT_NE(temp_dir_t::read(dir.file("fresh.log")).find("script engine started."), std::string::npos);
	script->set_my_player(3);
	SQInteger nr = -1;
	// Written through the instance and read through its thread: main VM and thread share one
	// registry.
	HSQUIRRELVM vm = script->get_thread();
	sq_pushregistrytable(vm);
	sq_pushstring(vm, "my_player_nr", -1);
	ASSERT_TRUE(SQ_SUCCEEDED(sq_rawget(vm, -2)));
	sq_getinteger(vm, -1, &nr);
	sq_pop(vm, 2);
	EXPECT_EQ(nr, 3);
	// Both VMs carry a pointer to their instance, so native code called on either of them can find
	// it.
	EXPECT_EQ(sq_getforeignptr(script->get_vm()), script.get());
	EXPECT_EQ(sq_getforeignptr(script->get_thread()), script.get());
}

TEST_F(ScriptVmTest, TheErrorWindowGetsOneMarkedUpReportPerInstance)
{
	// Report lines come with stray newlines around them.
	HSQUIRRELVM vm = script->get_vm();
	// The report is collected from its opening mark to its closing mark, and only the closing one
	// shows a window. Three calls therefore give one entry in shown.
	script_vm_t::errorfunc(vm, "\n<error>\n");
	script_vm_t::errorfunc(vm, "line %d\n", 7);
	script_vm_t::errorfunc(vm, "\n</error>");
	ASSERT_EQ(shown.size(), 1u);
	EXPECT_EQ(shown[0].text, "<st>An error occured within a script!</st><br>\nline 7<br>");
	EXPECT_EQ(shown[0].title, "Script error occurred");
	// The instance's address keeps the windows of different instances apart.
	EXPECT_EQ(shown[0].magic, (ptrdiff_t)script.get());
	EXPECT_STREQ(script->get_error(), shown[0].text.c_str());

	// A real run-time error: the engine's report, with the script's text
	// as an argument (a "%s" in it stays as it is).
	EXPECT_NE(script->eval_string("throw \"boom %s\""), nullptr);
	ASSERT_EQ(shown.size(), 2u);
	EXPECT_EQ(shown[1].magic, (ptrdiff_t)script.get());
	// Finding the text at position 0 means that the report starts with it.
	EXPECT_EQ(shown[1].text.rfind("<st>An error occured within a script!</st><br>\n", 0), 0u);
	EXPECT_NE(shown[1].text.find("boom %s"), std::string::npos);
	// The collected text has to start afresh with each report, so nothing of the first may appear
	// in the second.
	EXPECT_EQ(shown[1].text.find("line 7"), std::string::npos);
	EXPECT_STREQ(script->get_error(), shown[1].text.c_str());

	log_capture_t level;  // the instance logs write at the program's log level
	auto other = make_instance("other.log");
	EXPECT_NE(other->eval_string("local x = null; x.y = 1"), nullptr);
	ASSERT_EQ(shown.size(), 3u);
	EXPECT_EQ(shown[2].magic, (ptrdiff_t)other.get());
	EXPECT_NE(temp_dir_t::read(dir.file("other.log")).find("Error"), std::string::npos);
}

TEST_F(ScriptVmTest, FileAndLineErrorsAnswerTheirTexts)
{
	EXPECT_STREQ(script->call_script(dir.file("scen/missing.nut").c_str()), "Reading / compiling script failed");
	// A file that cannot be read gives an answer to the caller but no report, so get_error is
	// still null. The malformed file below fails with the same answer, but there the compiler does
	// report an error.
	EXPECT_EQ(script->get_error(), nullptr);

	ASSERT_TRUE(dir.write("bad.nut", "function ( {\n"));
	EXPECT_STREQ(script->call_script(dir.file("bad.nut").c_str()), "Reading / compiling script failed");
	EXPECT_FALSE(shown.empty());

	ASSERT_TRUE(dir.write("throws.nut", "throw \"top\"\n"));
	// This file compiles and fails while running, hence the other answer.
	EXPECT_STREQ(script->call_script(dir.file("throws.nut").c_str()), "Call script failed");

	EXPECT_STREQ(script->eval_string("local = ;"), "Error compiling string buffer");
	// The last error stays until another replaces it.
	EXPECT_STREQ(script->eval_string("local a = 1"), "Error compiling string buffer");
	EXPECT_EQ(sq_gettop(script->get_vm()), 0);
}

TEST_F(ScriptVmTest, ForcedCallsAnswerAtOnceWithinTheirBudget)
{
	log_capture_t log;
	sint64 r = 0;
	// The result is written to r, and null means that the call succeeded. The cast fixes the
	// argument type, as a plain 21 would be an int.
	EXPECT_EQ(script->call_function(script_vm_t::FORCE, "quick", r, (sint64)21), nullptr);
	EXPECT_EQ(r, 42);

	bool dropped = false;
	// The script reads its remaining instructions twice and answers true if the second number is
	// smaller, so the budget really is counted down during a call.
	EXPECT_EQ(script->call_function(script_vm_t::FORCE, "ops_drop", dropped), nullptr);
	EXPECT_TRUE(dropped);

	EXPECT_STREQ(script->call_function(script_vm_t::FORCE, "nope", r), "Function not found");
	// The blocker that forbids suspending during a forced call must also be gone after the early
	// exit for an unknown function.
	EXPECT_EQ(sq_get_suspend_blocker(script->get_vm()), nullptr);

	// The loop's cost, measured once, lies between the two budgets.
	sint64 cost = 0;
	// FORCEX allows more instructions than FORCE, so the same loop passes here and fails below
	// with FORCE.
	ASSERT_EQ(script->call_function(script_vm_t::FORCEX, "work", cost, (sint64)6000), nullptr);
	ASSERT_GT(cost, 20000);
	ASSERT_LT(cost, 60000);

	// A spent budget is an error; afterwards the machine holds no saved-up
	// instructions, so each call gets just its own budget.
	r = -1;
	EXPECT_STREQ(script->call_function(script_vm_t::FORCE, "forever", r), "Call function failed");
	EXPECT_NE(last_report().find("script took too long"), std::string::npos);
	EXPECT_STREQ(script->call_function(script_vm_t::FORCE, "work", r, (sint64)6000), "Call function failed");
	// A failed call leaves the result variable untouched.
	EXPECT_EQ(r, -1);
	EXPECT_EQ(script->call_function(script_vm_t::FORCEX, "work", r, (sint64)6000), nullptr);
	// Instruction counts are repeatable, so an equal cost shows that the earlier overrun neither
	// used up nor enlarged this budget.
	EXPECT_EQ(r, cost);

	EXPECT_EQ(sq_getvmstate(script->get_vm()), 0);
	EXPECT_EQ(sq_gettop(script->get_vm()), 0);
	EXPECT_FALSE(log.contains("stack in")) << log.text();
}

TEST_F(ScriptVmTest, TheMainVmNeverStaysSuspended)
{
	log_capture_t log;
	ASSERT_TRUE(dir.write("sleeps.nut", "sleep()\n"));
	ASSERT_TRUE(dir.write("suspends.nut", "suspend()\n"));
	const std::string sleeps = dir.file("sleeps.nut");
	const std::string suspends = dir.file("suspends.nut");
	// Covers the ways to run code on the main VM: two forced modes, a file and a single line. The
	// error names the function that tried to wait; for a file this is its path, and for a line it
	// is userdefinedstringmethod.
	struct {
		const char *what;
		std::function<const char *()> run;
		const char *answer;
		std::string error;
	} cases[] = {
		{"FORCE + sleep", [&] { sint64 r; return script->call_function(script_vm_t::FORCE, "napper", r); },
		 "Call function failed", "Cannot call sleep from within `napper'."},
		{"FORCEX + suspend", [&] { sint64 r; return script->call_function(script_vm_t::FORCEX, "pauser", r); },
		 "Call function failed", "Cannot call suspend from within `pauser'."},
		{"file + sleep", [&] { return script->call_script(sleeps.c_str()); }, "Call script failed",
		 "Cannot call sleep from within `" + sleeps + "'."},
		{"file + suspend", [&] { return script->call_script(suspends.c_str()); }, "Call script failed",
		 "Cannot call suspend from within `" + suspends + "'."},
		{"line + sleep", [&] { return script->eval_string("sleep()"); }, nullptr,
		 "Cannot call sleep from within `userdefinedstringmethod'."},
	};
	for(const auto &c : cases) {
		// Cleared per row, so that last_report cannot return the error of the row before.
		shown.clear();
		const char *answer = c.run();
		// A row without a fixed answer skips just this comparison; its report is still checked
		// below.
		if(c.answer) {
			EXPECT_STREQ(answer, c.answer) << c.what;
		}
		EXPECT_NE(last_report().find(c.error), std::string::npos) << c.what << "\n" << last_report();
		EXPECT_EQ(sq_getvmstate(script->get_vm()), 0) << c.what;
		EXPECT_EQ(sq_get_suspend_blocker(script->get_vm()), nullptr) << c.what;
		EXPECT_EQ(sq_gettop(script->get_vm()), 0) << c.what;
		// A further call shows that the VM can still be used after the refused suspension.
		sint64 r = 0;
		EXPECT_EQ(script->call_function(script_vm_t::FORCE, "quick", r, (sint64)2), nullptr) << c.what;
		EXPECT_EQ(r, 4) << c.what;
	}
	EXPECT_FALSE(log.contains("stack in")) << log.text();
}

TEST_F(ScriptVmTest, AQueuedCallGoesOnInTheNextStepAndFeedsCallbacks)
{
	log_capture_t log;
	// Starts at -1, so an early write to it would be noticed.
	sint64 cost = -1;
	// The number after the name is the position, counted from 1, of the argument that the result
	// replaces. Here the 0 in first place is only a placeholder.
	ASSERT_TRUE(script->prepare_callback("record_callback", 1, (sint64)0));
	EXPECT_STREQ(script->call_function(script_vm_t::QUEUED, "work", cost, (sint64)3000), "suspended");
	// Clearing follows directly after the call the callback was prepared for, so that it cannot
	// attach to a later one.
	script->clear_pending_callback();
	EXPECT_EQ(cost, -1);
	// State 2 is suspended: the loop needed more instructions than one step grants and goes on in
	// the next step.
	EXPECT_EQ(sq_getvmstate(script->get_thread()), 2);
	EXPECT_TRUE(callback_calls.empty());

	// The next step queues its call behind, resumes the first, which
	// finishes, and then runs the queued one; both results reach only the
	// callbacks.
	ASSERT_TRUE(script->prepare_callback("record_callback", 2, (sint64)5, (sint64)0));
	sint64 r = -1;
	// The answer is "suspended" although the call does run within this step. Its result goes to
	// the callback, not to r, because the call went through the queue.
	EXPECT_STREQ(script->call_function(script_vm_t::QUEUED, "quick", r, (sint64)3), "suspended");
	script->clear_pending_callback();
	EXPECT_EQ(r, -1);
	ASSERT_EQ(callback_calls.size(), 2u);
	ASSERT_EQ(callback_calls[0].size(), 1u);
	EXPECT_GT(std::stoll(callback_calls[0][0]), 10000);
	// The result 3 * 2 = 6 has replaced the second argument, and the fixed 5 was passed through.
	// The order of the two entries also shows that the older call finished first.
	EXPECT_EQ(callback_calls[1], (std::vector<std::string>{"5", "6"}));
	EXPECT_EQ(sq_getvmstate(script->get_thread()), 0);
	EXPECT_EQ(queue_length(), 0);

	// An idle thread answers at once; its callback stays unused.
	ASSERT_TRUE(script->prepare_callback("record_callback", 1, (sint64)0));
	// Nothing is running or waiting, so the call is made directly and 8 * 2 = 16 comes back in r.
	// The callback count stays at 2.
	EXPECT_EQ(script->call_function(script_vm_t::QUEUED, "quick", r, (sint64)8), nullptr);
	script->clear_pending_callback();
	EXPECT_EQ(r, 16);
	EXPECT_EQ(callback_calls.size(), 2u);

	EXPECT_EQ(sq_gettop(script->get_thread()), 0);
	EXPECT_FALSE(log.contains("stack in")) << log.text();
}

TEST_F(ScriptVmTest, EqualWaitingCallsMergeAndRunTheLastCallbackOnly)
{
	log_capture_t log;
	sint64 r = 0;
	// The first of three sleeps; each later step wakes the script once.
	EXPECT_STREQ(script->call_function(script_vm_t::QUEUED, "napper", r), "suspended");
	// Because the thread is busy, this call is not queued at all. The queue length of 1 below
	// counts only quick(4).
	EXPECT_STREQ(script->call_function(script_vm_t::SKIP_IF_BUSY, "quick", r, (sint64)1), "suspended");

	ASSERT_TRUE(script->prepare_callback("record_callback", 2, (sint64)100, (sint64)0));
	EXPECT_STREQ(step(4), "suspended");  // queued; the napper wakes and sleeps again
	script->clear_pending_callback();
	ASSERT_TRUE(script->prepare_callback("record_callback", 2, (sint64)200, (sint64)0));
	EXPECT_STREQ(step(4), "suspended");  // merged; wakes and sleeps a third time
	script->clear_pending_callback();
	// Two requests for quick(4) share one entry, since function and argument are equal.
	EXPECT_EQ(queue_length(), 1);
	EXPECT_TRUE(callback_calls.empty());

	// A different call waits behind, in arrival order.
	ASSERT_TRUE(script->prepare_callback("record_callback", 1, (sint64)0));
	EXPECT_STREQ(step(5), "suspended");  // the napper ends, the first waiting call runs
	script->clear_pending_callback();
	ASSERT_EQ(callback_calls.size(), 1u);
	// quick(4) gave 8 and ran once. Of the two merged callbacks only the later one, marked 200,
	// was called. quick(5) stays in the queue, as only one waiting call is run per step.
	EXPECT_EQ(callback_calls[0], (std::vector<std::string>{"200", "8"}));
	EXPECT_EQ(queue_length(), 1);

	// An idle thread with a waiting call: the next step queues itself behind
	// and runs the waiting one.
	EXPECT_STREQ(step(6), "suspended");
	ASSERT_EQ(callback_calls.size(), 2u);
	// quick(5) gave 10 in the step that asked for quick(6), which now waits itself. The last step
	// merges with it and runs it, which empties the queue.
	EXPECT_EQ(callback_calls[1], (std::vector<std::string>{"10"}));
	EXPECT_EQ(queue_length(), 1);
	EXPECT_STREQ(step(6), "suspended");
	EXPECT_EQ(queue_length(), 0);

	EXPECT_EQ(sq_gettop(script->get_thread()), 0);
	EXPECT_FALSE(log.contains("stack in")) << log.text();
}

TEST_F(ScriptVmTest, AScriptWaitingForTheServerGoesOnOnlyOnceTheResultCame)
{
	log_capture_t log;
	plainstring text;
	ASSERT_TRUE(script->prepare_callback("record_callback", 1, (sint64)0));
	EXPECT_STREQ(script->call_function(script_vm_t::QUEUED, "netjob", text), "suspended");
	script->clear_pending_callback();
	// Set by the native while the script ran, so a value other than 0 also proves that it got as
	// far as waiting.
	ASSERT_NE(waiting_key, 0u);

	// Steps alone must not wake a script that waits for an outside result, unlike one that sleeps.
	// They only queue their own call, and the two equal ones merge.
	EXPECT_STREQ(step(), "suspended");
	EXPECT_STREQ(step(), "suspended");
	EXPECT_TRUE(callback_calls.empty());
	EXPECT_EQ(sq_getvmstate(script->get_thread()), 2);

	// Delivers the result but does not resume the script; that happens in the next step. The first
	// delivery also removes the entry, so a second one with the same key finds nothing.
	suspended_scripts_t::tell_return_value(waiting_key, (const char *)"done");
	suspended_scripts_t::tell_return_value(waiting_key, (const char *)"again");  // gone: nothing happens
	EXPECT_STREQ(step(), "suspended");
	ASSERT_EQ(callback_calls.size(), 1u);
	EXPECT_EQ(callback_calls[0], (std::vector<std::string>{"done!"}));
	EXPECT_FALSE(log.contains("stack in")) << log.text();

	// A forced call may not wait.
	shown.clear();
	// A forced call runs on the main VM, where may_suspend refuses, so the native fails before it
	// registers a key.
	EXPECT_STREQ(script->call_function(script_vm_t::FORCE, "netjob", text), "Call function failed");
	EXPECT_NE(last_report().find("Cannot call wait_for_server from within `netjob'."), std::string::npos);

	// An instance that goes leaves no entry behind.
	EXPECT_STREQ(script->call_function(script_vm_t::QUEUED, "netjob", text), "suspended");
	// Kept in a local variable to look up this entry after the instance is gone.
	const uint32 key = waiting_key;
	script.reset();
	// Null means that there is no entry. One left behind would still point to a VM that was
	// destroyed with its instance.
	EXPECT_EQ(suspended_scripts_t::remove_suspended_script(key), nullptr);
}

TEST_F(ScriptVmTest, AScriptThatNeverGoesOnKeepsABoundedQueue)
{
	const SQInteger max_queued = script_vm_t::MAX_QUEUED_CALLS;
	const SQInteger max_merged = script_vm_t::MAX_MERGED_CALLBACKS;
	log_capture_t log;
	plainstring text;
	// No result is ever delivered in this test, so the thread stays blocked and nothing leaves the
	// queue.
	EXPECT_STREQ(script->call_function(script_vm_t::QUEUED, "netjob", text), "suspended");
	// Different calls wait up to the bound; each further one is dropped.
	for(sint64 x = 0; x < max_queued + 50; x++) {
		// A dropped call answers "suspended" just like a queued one; only the log tells them
		// apart. The 50 calls above the bound give the 50 messages counted below.
		EXPECT_STREQ(step(x), "suspended");
	}
	EXPECT_EQ(queue_length(), max_queued);
	EXPECT_EQ(log.count("call dropped"), 50);
	// An equal call asked again and again keeps only its newest callbacks.
	for(int i = 0; i < 100; i++) {
		ASSERT_TRUE(script->prepare_callback("record_callback", 2, (sint64)i, (sint64)0));
		// quick(0) was the first call queued, so it merges into entry 0 even though the queue is
		// full.
		EXPECT_STREQ(step(0), "suspended");
		script->clear_pending_callback();
	}
	EXPECT_EQ(queue_length(), max_queued);
	HSQUIRRELVM vm = script->get_vm();
	sq_pushregistrytable(vm);
	sq_pushstring(vm, "queued_callbacks", -1);
	ASSERT_TRUE(SQ_SUCCEEDED(sq_rawget(vm, -2)));
	// Callbacks are kept under the index of their call in the queue, so index 0 holds those of
	// quick(0). After 100 requests their number is cut to the bound.
	sq_pushinteger(vm, 0);
	ASSERT_TRUE(SQ_SUCCEEDED(sq_rawget(vm, -2)));
	EXPECT_EQ(sq_getsize(vm, -1), max_merged);
	// Removes the callback list, the queued_callbacks entry and the registry table.
	sq_pop(vm, 3);
	EXPECT_FALSE(log.contains("stack in")) << log.text();
}

TEST(SuspendedScriptsTest, KeysStartAtTheAddressAndAreNeverZero)
{
	HSQUIRRELVM vm = sq_open(16);
	// The key is taken from the address; 0 is not allowed as a key, so a null address starts at 1.
	EXPECT_EQ(suspended_scripts_t::get_unique_key(nullptr), 1u);
	suspended_scripts_t::register_suspended_script(1, vm);
	// A key in use is skipped by counting up, here from 1 to 2. Asking for a key does not reserve
	// it, so 2 stays free until it is registered.
	EXPECT_EQ(suspended_scripts_t::get_unique_key(nullptr), 2u);
	EXPECT_EQ(suspended_scripts_t::get_unique_key((const void *)(uintptr_t)0xFFFFFFFFu), 0xFFFFFFFFu);
	suspended_scripts_t::register_suspended_script(0xFFFFFFFFu, vm);
	// Counting up from 0xFFFFFFFF wraps to 0, which is skipped, and 1 is taken, so the result is
	// 2.
	EXPECT_EQ(suspended_scripts_t::get_unique_key((const void *)(uintptr_t)0xFFFFFFFFu), 2u);
	// Drops both entries of this VM before it is closed. The table is shared by all instances, so
	// leftovers would reach other tests.
	suspended_scripts_t::remove_vm(vm);
	EXPECT_EQ(suspended_scripts_t::remove_suspended_script(1), nullptr);
	EXPECT_EQ(suspended_scripts_t::get_unique_key(nullptr), 1u);
	sq_close(vm);
}

TEST_F(ScriptVmTest, IncludeReadsOnlyFromTheInstanceFolder)
{
	// Names are given without the .nut ending. A path containing .. is refused even if it would
	// lead back into the folder, as sub/../lib does, and so is an absolute path.
	struct {
		std::string name;
		std::string answer;
	} cases[] = {
		{"lib", "ok"},
		{"sub/deep", "ok"},
		{"../outside", "Reading / compiling script ../outside failed"},
		{"sub/../lib", "Reading / compiling script sub/../lib failed"},
		{dir.file("outside"), "Reading / compiling script " + dir.file("outside") + " failed"},
		{"missing", "Reading / compiling script missing failed"},
	};
	for(const auto &c : cases) {
		plainstring answer;
		// The script catches the error from include, so the call itself succeeds and the error
		// text arrives as its result.
		ASSERT_EQ(script->call_function(script_vm_t::FORCE, "try_include", answer, c.name.c_str()), nullptr)
		    << c.name;
		EXPECT_STREQ(answer.c_str(), c.answer.c_str()) << c.name;
	}
	sint64 v = 0;
	EXPECT_EQ(script->call_function(script_vm_t::FORCE, "lib_value", v), nullptr);
	EXPECT_EQ(v, 42);
	// Looks for the effect of the file, not for an error text: had outside.nut run, its slot would
	// be in the root table.
	EXPECT_STREQ(script->eval_string("if(\"outside_loaded\" in getroottable()) throw \"read\""), nullptr);
}

TEST_F(ScriptVmTest, InstancesAreSetUpFromTheBaseScripts)
{
	// program_dir is global, so it is saved and put back at the end. Only EXPECT checks stand in
	// between; a failing ASSERT would leave the function early and skip the restoring.
	char saved[sizeof(env_t::program_dir)];
	memcpy(saved, env_t::program_dir, sizeof(saved));
	// load_base_script finds its files through this folder, and the trailing slash is part of the
	// value.
	snprintf(env_t::program_dir, sizeof(env_t::program_dir), "%s/", KEL_BINARY_DIR);
	for(bool scenario : {true, false}) {
		auto s = std::make_unique<script_vm_t>(dir.file("scen").c_str(), dir.file("base.log").c_str());
		export_global_constants(s->get_vm());
		EXPECT_TRUE(load_base_script(s.get(), "script_base.nut"));
		EXPECT_TRUE(load_base_script(s.get(), scenario ? "scenario_base.nut" : "ai_base.nut"));
		// Comes after the base scripts, because the native functions are added to classes that
		// those scripts define.
		register_export_function(s->get_vm(), scenario);
		EXPECT_EQ(s->get_error(), nullptr);
		// The line throws if gui or sleep is missing from the root table, so a null answer means
		// that both are there.
		EXPECT_EQ(s->eval_string("if(!(\"gui\" in getroottable()) || !(\"sleep\" in getroottable())) throw 1"),
		          nullptr);
		EXPECT_FALSE(load_base_script(s.get(), "no_such_base.nut"));
	}
	memcpy(env_t::program_dir, saved, sizeof(saved));
}

} // namespace
