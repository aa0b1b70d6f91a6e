// The script instance: its two VMs, log and error window, loading files,
// evaluating lines, and the host's calls into its functions with the call
// queue, the resumption of the thread and the callbacks.

#include "script.h"

#include "api/api.h"
#include "api_function.h"
#include "../squirrel/sqstdlib/sqstdaux.h"
#include "../squirrel/sqstdlib/sqstdio.h"
#include "../squirrel/sqstdlib/sqstdmath.h"
#include "../squirrel/sqstdlib/sqstdstring.h"
#include "../squirrel/sqstdlib/sqstdsystem.h"
#include "../dataobj/environment.h"
#include "../ifc/script_host.h"
#include "../ifc/script_results.h"
#include "../ifc/window_services.h"
#include "../utils/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>


namespace {

const char *const SUSPENDED = "suspended";

// --- the registry ------------------------------------------------------------

void registry_set_integer(HSQUIRRELVM vm, const char *key, SQInteger value)
{
	sq_pushregistrytable(vm);
	sq_pushstring(vm, key, -1);
	sq_pushinteger(vm, value);
	sq_newslot(vm, -3, SQFalse);
	sq_poptop(vm);
}

void registry_set_bool(HSQUIRRELVM vm, const char *key, bool value)
{
	sq_pushregistrytable(vm);
	sq_pushstring(vm, key, -1);
	sq_pushbool(vm, value);
	sq_newslot(vm, -3, SQFalse);
	sq_poptop(vm);
}

SQInteger registry_get_integer(HSQUIRRELVM vm, const char *key, SQInteger fallback)
{
	SQInteger value = fallback;
	sq_pushregistrytable(vm);
	sq_pushstring(vm, key, -1);
	if(SQ_SUCCEEDED(sq_rawget(vm, -2))) {
		if(SQ_FAILED(sq_getinteger(vm, -1, &value))) {
			value = fallback;
		}
		sq_poptop(vm);
	}
	sq_poptop(vm);
	return value;
}

bool registry_get_bool(HSQUIRRELVM vm, const char *key, bool fallback)
{
	bool value = fallback;
	sq_pushregistrytable(vm);
	sq_pushstring(vm, key, -1);
	if(SQ_SUCCEEDED(sq_rawget(vm, -2))) {
		SQBool b;
		if(SQ_SUCCEEDED(sq_getbool(vm, -1, &b))) {
			value = b != 0;
		}
		sq_poptop(vm);
	}
	sq_poptop(vm);
	return value;
}

// Pushes the registry's value under the key; false with nothing pushed when
// there is none.
bool registry_push(HSQUIRRELVM vm, const char *key)
{
	sq_pushregistrytable(vm);
	sq_pushstring(vm, key, -1);
	if(SQ_FAILED(sq_rawget(vm, -2))) {
		sq_poptop(vm);
		return false;
	}
	sq_remove(vm, -2);
	return true;
}

// Stores the value on top under the key and pops it.
void registry_store_top(HSQUIRRELVM vm, const char *key)
{
	sq_pushregistrytable(vm);
	sq_pushstring(vm, key, -1);
	sq_push(vm, -3);
	sq_newslot(vm, -3, SQFalse);
	sq_pop(vm, 2);
}

// Takes the value under the key out of the registry and pushes it; false
// with nothing pushed when there is none.
bool registry_take(HSQUIRRELVM vm, const char *key)
{
	sq_pushregistrytable(vm);
	sq_pushstring(vm, key, -1);
	if(SQ_FAILED(sq_rawdeleteslot(vm, -2, SQTrue))) {
		sq_poptop(vm);
		return false;
	}
	sq_remove(vm, -2);
	if(sq_gettype(vm, -1) == OT_NULL) {
		sq_poptop(vm);
		return false;
	}
	return true;
}

void registry_remove(HSQUIRRELVM vm, const char *key)
{
	if(registry_take(vm, key)) {
		sq_poptop(vm);
	}
}

// Moves the `count` values below the array on top into it, the topmost
// first, so that they leave the stack.
void move_into_array(HSQUIRRELVM vm, SQInteger count)
{
	for(SQInteger i = 0; i < count; i++) {
		sq_push(vm, -2);
		sq_arrayappend(vm, -2);
		sq_remove(vm, -2);
	}
}

// Pushes element `index` of the array at `array_index`.
bool push_element(HSQUIRRELVM vm, SQInteger array_index, SQInteger index)
{
	sq_pushinteger(vm, index);
	if(SQ_FAILED(sq_rawget(vm, array_index < 0 ? array_index - 1 : array_index))) {
		sq_pushnull(vm);
		return false;
	}
	return true;
}

// The host step `step` must leave `expected` values on the stack; a
// difference is logged and repaired, so that no path can let a VM's stack
// creep up or lose values its caller owns.
void restore_stack(HSQUIRRELVM vm, int step, SQInteger in, SQInteger expected)
{
	const SQInteger out = sq_gettop(vm);
	if(out != expected) {
		dbg->warning("script_vm_t", "(%d) stack in %d expected %d out %d", step, (int)in, (int)expected, (int)out);
		sq_settop(vm, expected < 0 ? 0 : expected);
	}
}

// The error report being collected; one report is always complete before
// the next begins, so all instances share it.
std::string &error_report()
{
	static std::string report;
	return report;
}

std::string vformat(const char *format, va_list args)
{
	va_list copy;
	va_copy(copy, args);
	const int n = vsnprintf(nullptr, 0, format, copy);
	va_end(copy);
	if(n <= 0) {
		return std::string();
	}
	std::string s((size_t)n + 1, '\0');
	vsnprintf(s.data(), s.size(), format, args);
	s.resize((size_t)n);
	return s;
}

// The base library's `suspend`, refused where the VM may not suspend.
SQInteger checked_suspend(HSQUIRRELVM vm)
{
	if(!script_vm_t::may_suspend(vm, "suspend")) {
		return -1;
	}
	return sq_suspendvm(vm);
}

} // namespace

// --- the instance --------------------------------------------------------------

script_vm_t::script_vm_t(const char *include_path_, const char *log_name)
{
	account.limit = MEMORY_LIMIT;
	SQAllocScope scope(&account);
	vm = sq_open(1024);
	sqstd_seterrorhandlers(vm);
	sq_setprintfunc(vm, &printfunc, &errorfunc);
	register_vm(vm);

	log_file = new log_t(log_name, true, true, true, "script engine started.\n", log_name);

	sq_setforeignptr(vm, this);
	// Threads a script makes itself find the instance through the shared
	// state, so that their reports reach this instance's log and window.
	sq_setsharedforeignptr(vm, this);

	sq_pushregistrytable(vm);
	sq_pushstring(vm, "thread", -1);
	thread = sq_newthread(vm, 100);
	sq_newslot(vm, -3, SQFalse);
	register_vm(thread);
	sq_pushstring(vm, "queue", -1);
	sq_newarray(vm, 0);
	sq_newslot(vm, -3, SQFalse);
	sq_pushstring(vm, "queued_callbacks", -1);
	sq_newarray(vm, 0);
	sq_newslot(vm, -3, SQFalse);
	sq_poptop(vm);

	sq_setforeignptr(vm, this);
	sq_setforeignptr(thread, this);

	include_path = include_path_;

	sq_pushroottable(vm);
	sqstd_register_stringlib(vm);
	sqstd_register_mathlib(vm);
	sqstd_register_systemlib(vm);
	// The base library's suspend would stop the main VM for good.
	script_api::register_function(vm, &checked_suspend, "suspend", -1, nullptr);
	sq_poptop(vm);

	sq_pushroottable(vm);
	export_include(vm, include_path.c_str());
	sq_poptop(vm);

	script_api::coordinate_transform_t::initialize();
}

script_vm_t::~script_vm_t()
{
	unregister_vm(thread);
	unregister_vm(vm);
	suspended_scripts_t::remove_vm(thread);
	suspended_scripts_t::remove_vm(vm);
	{
		SQAllocScope scope(&account);
		sq_close(vm);
	}
	delete log_file;
}

script_vm_t *script_vm_t::get_instance(HSQUIRRELVM v)
{
	if(!v) {
		return nullptr;
	}
	if(void *p = sq_getforeignptr(v)) {
		return static_cast<script_vm_t *>(p);
	}
	return static_cast<script_vm_t *>(sq_getsharedforeignptr(v));
}

void script_vm_t::check_memory()
{
	if(stopped || account.used <= account.limit) {
		return;
	}
	// The script keeps what it holds, but runs no more: the game goes on,
	// and whatever asks it gets the error answer.
	stopped = true;
	error = "<st>An error occured within a script!</st><br>\nout of memory<br>";
	dbg->error("script_vm_t", "script stopped: it holds %llu bytes, more than its %llu", (unsigned long long)account.used,
	           (unsigned long long)account.limit);
	if(log_file) {
		log_file->error("Script", "out of memory: the script is stopped");
	}
	window_services().show_script_error((ptrdiff_t)this, error.c_str(), "Script error occurred");
}

void script_vm_t::set_my_player(uint8 player_nr)
{
	host_entry_t entry(this);
	registry_set_integer(vm, "my_player_nr", player_nr);
}

void script_vm_t::push_blocker(const char *name)
{
	blockers.append(sq_get_suspend_blocker(vm));
	sq_block_suspend(vm, name);
}

void script_vm_t::pop_blocker()
{
	const char *previous = nullptr;
	if(!blockers.empty()) {
		previous = blockers.back();
		blockers.remove_at(blockers.get_count() - 1);
	}
	sq_block_suspend(vm, previous);
}

bool script_vm_t::may_suspend(HSQUIRRELVM v, const char *what)
{
	const char *blocker = sq_get_suspend_blocker(v);
	if(!blocker) {
		script_vm_t *script = static_cast<script_vm_t *>(sq_getforeignptr(v));
		if(script && script->vm == v) {
			blocker = "main VM";
		}
	}
	if(blocker) {
		sq_raise_error(v, "Cannot call %s from within `%s'.", what, blocker);
		return false;
	}
	return true;
}

const char *script_vm_t::call_script(const char *filename)
{
	host_entry_t entry(this);
	if(stopped) {
		return "out of memory";
	}
	const SQInteger in = sq_gettop(vm);
	push_blocker(filename);
	const char *answer = nullptr;
	if(SQ_FAILED(sqstd_loadfile(vm, filename, SQTrue))) {
		answer = "Reading / compiling script failed";
	}
	else {
		sq_pushroottable(vm);
		if(SQ_FAILED(sq_call_restricted(vm, 1, SQFalse, SQTrue, 100000))) {
			answer = "Call script failed";
		}
		if(sq_getvmstate(vm) != 2) {
			sq_poptop(vm);
		}
		else if(sq_getvmstate(vm) == 2) {
			// Cannot happen while the blocker holds; should a native get
			// past it, the report says so.
			error = "Calling scriptfile took too long";
			answer = error.c_str();
		}
	}
	pop_blocker();
	restore_stack(vm, 1, in, in);
	return answer;
}

const char *script_vm_t::eval_string(const char *squirrel_string)
{
	host_entry_t entry(this);
	if(stopped) {
		return error.c_str();
	}
	const SQInteger in = sq_gettop(vm);
	const SQInteger len = squirrel_string ? (SQInteger)strlen(squirrel_string) : 0;
	if(SQ_FAILED(sq_compilebuffer(vm, squirrel_string ? squirrel_string : "", len, "userdefinedstringmethod",
	                              SQTrue))) {
		error = "Error compiling string buffer";
		restore_stack(vm, 2, in, in);
		return error.c_str();
	}
	push_blocker("userdefinedstringmethod");
	sq_pushroottable(vm);
	sq_call_restricted(vm, 1, SQFalse, SQTrue, 100000);
	if(sq_getvmstate(vm) != 2) {
		sq_poptop(vm);
	}
	pop_blocker();
	restore_stack(vm, 2, in, in);
	return error.c_str();
}

bool script_vm_t::is_running() const
{
	return sq_getvmstate(vm) == 1 || sq_getvmstate(thread) == 1;
}

// --- print and error output --------------------------------------------------------

void script_vm_t::printfunc(HSQUIRRELVM v, const char *s, ...)
{
	script_vm_t *script = get_instance(v);
	if(script && script->log_file) {
		va_list vl;
		va_start(vl, s);
		script->log_file->vmessage("Script", "Print", s, vl);
		va_end(vl);
	}
}

void script_vm_t::errorfunc(HSQUIRRELVM v, const char *s_, ...)
{
	std::string line(s_ ? s_ : "");
	size_t first = line.find_first_not_of('\n');
	line.erase(0, first == std::string::npos ? line.size() : first);
	while(!line.empty() && line.back() == '\n') {
		line.pop_back();
	}
	const char *s = line.c_str();

	va_list vl;
	va_start(vl, s_);
	script_vm_t *script = get_instance(v);
	if(script && script->log_file) {
		va_list copy;
		va_copy(copy, vl);
		script->log_file->vmessage("Script", "Error", s, copy);
		va_end(copy);
	}

	std::string &report = error_report();
	if(line == "<error>") {
		report = "<st>An error occured within a script!</st><br>\n";
	}
	else if(line == "</error>") {
		window_services().show_script_error((ptrdiff_t)script, report.c_str(), "Script error occurred");
		if(script) {
			script->error = report.c_str();
		}
	}
	else {
		report += vformat(s, vl);
		report += "<br>";
	}
	va_end(vl);
}

// --- calls -----------------------------------------------------------------------------

bool script_vm_t::is_call_suspended(const char *answer)
{
	return answer && strcmp(answer, SUSPENDED) == 0;
}

const char *script_vm_t::call_function(call_type_t ct, const char *function)
{
	host_entry_t entry(this);
	HSQUIRRELVM job = nullptr;
	const char *err = intern_prepare_call(job, ct, function);
	if(err) {
		return err;
	}
	return intern_finish_call(job, ct, 1, false);
}

const char *script_vm_t::intern_prepare_call(HSQUIRRELVM &job, call_type_t ct, const char *function)
{
	if(stopped) {
		return "Call function failed";
	}
	switch(ct) {
		case FORCE:
		case FORCEX:
			job = vm;
			push_blocker(function);
			break;
		case SKIP_IF_BUSY:
			if(sq_getvmstate(thread) == 2) {
				return SUSPENDED;
			}
			job = thread;
			break;
		case QUEUED:
		default:
			job = thread;
			break;
	}
	const SQInteger in = sq_gettop(job);
	dbg->debug("script_vm_t::intern_prepare_call", "ct=%d function=%s stack=%d", (int)ct, function, (int)in);
	sq_pushroottable(job);
	sq_pushstring(job, function, -1);
	if(SQ_FAILED(sq_get(job, -2))) {
		sq_poptop(job);
		restore_stack(job, 10, in, in);
		if(ct == FORCE || ct == FORCEX) {
			pop_blocker();
		}
		return "Function not found";
	}
	sq_remove(job, -2);
	sq_pushroottable(job);
	restore_stack(job, 11, in, in + 2);
	return nullptr;
}

void script_vm_t::intern_abort_call(HSQUIRRELVM job, call_type_t ct, SQInteger base)
{
	sq_settop(job, base < 0 ? 0 : base);
	if(ct == FORCE || ct == FORCEX) {
		pop_blocker();
	}
}

const char *script_vm_t::intern_finish_call(HSQUIRRELVM job, call_type_t ct, int nparams, bool retvalue)
{
	const SQInteger in = sq_gettop(job);
	const SQInteger base = in - nparams - 1;
	dbg->debug("script_vm_t::intern_finish_call", "start: stack=%d nparams=%d ret=%d", (int)in, nparams,
	           (int)retvalue);
	const bool on_thread = ct == QUEUED || ct == SKIP_IF_BUSY;
	bool busy = sq_getvmstate(job) == 2;
	if(on_thread && !busy) {
		busy = registry_push(job, "queue") && (sq_getsize(job, -1) > 0);
		sq_settop(job, in);
	}
	if(on_thread && busy) {
		if(ct == QUEUED) {
			intern_queue_call(job, nparams, retvalue);
		}
		else {
			// The thread is idle but calls wait: this one is skipped.
			sq_pop(job, nparams + 1);
		}
		restore_stack(job, 20, in, base);
		intern_resume_call(job);
		return SUSPENDED;
	}
	if(!on_thread && busy) {
		// The main VM never stays suspended; should it be, the call fails.
		intern_abort_call(job, ct, base);
		return "Call function failed";
	}
	if(ct == QUEUED) {
		intern_make_pending_callback_active();
	}
	registry_set_bool(job, "was_queued", false);
	return intern_call_function(job, ct, nparams, retvalue);
}

const char *script_vm_t::intern_call_function(HSQUIRRELVM job, call_type_t ct, int nparams, bool retvalue)
{
	const SQInteger in = sq_gettop(job);
	const SQInteger base = in - nparams - 1;
	const bool on_main = ct == FORCE || ct == FORCEX;
	const SQInteger ops = ct == FORCEX ? 100000 : 10000;
	const bool ok = SQ_SUCCEEDED(sq_call_restricted(job, nparams, retvalue, on_main, ops));
	if(on_main) {
		pop_blocker();
	}
	if(!ok) {
		dbg->debug("script_vm_t::intern_call_function", "stack=%d err=%s", (int)sq_gettop(job),
		           "call failed");
		// The function is still on the stack.
		sq_poptop(job);
		restore_stack(job, 30, in, base);
		return "Call function failed";
	}
	if(sq_getvmstate(job) == 2) {
		if(retvalue) {
			sq_poptop(job);
		}
		registry_set_bool(job, "retvalue", retvalue);
		registry_set_integer(job, "nparams", nparams);
		dbg->debug("script_vm_t::intern_call_function", "stack=%d nparams=%d ret=%d", (int)sq_gettop(job),
		           nparams, (int)retvalue);
		// The suspended frame owns the stack now; it is emptied when the
		// call has finished.
		return SUSPENDED;
	}
	sq_remove(job, retvalue ? -2 : -1);
	if(ct == QUEUED && retvalue && registry_get_bool(job, "was_queued", false)) {
		intern_call_callbacks(job);
	}
	restore_stack(job, 32, in, base + (retvalue ? 1 : 0));
	return nullptr;
}

void script_vm_t::intern_queue_call(HSQUIRRELVM job, int nparams, bool retvalue)
{
	// The entry: the result flag, the arguments last to first, `this`, the
	// function.
	sq_newarray(job, 0);
	sq_pushbool(job, retvalue);
	sq_arrayappend(job, -2);
	move_into_array(job, nparams + 1);
	const SQInteger size = sq_getsize(job, -1);

	if(!registry_push(job, "queue")) {
		sq_newarray(job, 0);
		sq_push(job, -1);
		registry_store_top(job, "queue");
	}
	// entry, queue
	const SQInteger count = sq_getsize(job, -1);
	SQInteger equal_at = -1;
	for(SQInteger i = 0; i < count && equal_at < 0; i++) {
		push_element(job, -1, i);
		// entry, queue, other
		if(sq_gettype(job, -1) == OT_ARRAY && sq_getsize(job, -1) == size) {
			bool same = true;
			for(SQInteger j = 0; j < size && same; j++) {
				push_element(job, -1, j);
				push_element(job, -4, j);
				same = sq_gettype(job, -1) == sq_gettype(job, -2) && sq_cmp(job) == 0;
				sq_pop(job, 2);
			}
			if(same) {
				equal_at = i;
			}
		}
		sq_poptop(job);
	}

	if(!registry_push(job, "queued_callbacks")) {
		sq_newarray(job, 0);
		sq_push(job, -1);
		registry_store_top(job, "queued_callbacks");
	}
	// entry, queue, callback lists
	if(equal_at >= 0) {
		push_element(job, -1, equal_at);
		if(registry_take(job, "pending_callback")) {
			// Only the newest callback of a merged call is answered: the
			// older ones are let go, so that the list stays short however
			// often the call is asked for.
			if(sq_getsize(job, -2) >= MAX_MERGED_CALLBACKS) {
				sq_arrayremove(job, -2, 0);
			}
			sq_arrayappend(job, -2);
		}
		sq_poptop(job);
		dbg->debug("script_vm_t::intern_queue_call", "NOT QUEUED stack=%d", (int)sq_gettop(job));
		sq_pop(job, 3);
		return;
	}
	if(count >= MAX_QUEUED_CALLS) {
		// A script that stays suspended must not collect calls without end.
		dbg->warning("script_vm_t::intern_queue_call", "%d calls wait already; call dropped", (int)count);
		registry_remove(job, "pending_callback");
		sq_pop(job, 3);
		return;
	}
	sq_newarray(job, 0);
	if(registry_take(job, "pending_callback")) {
		sq_arrayappend(job, -2);
	}
	sq_arrayappend(job, -2);
	sq_poptop(job);
	// entry, queue
	sq_push(job, -2);
	sq_arrayappend(job, -2);
	sq_pop(job, 2);
}

void script_vm_t::intern_resume_call(HSQUIRRELVM job)
{
	bool retvalue = registry_get_bool(job, "retvalue", false);
	const SQInteger nparams = registry_get_integer(job, "nparams", 0);
	if(registry_get_bool(job, "wait_external", false)) {
		dbg->debug("script_vm_t::intern_resume_call", "waits for external call to be able to proceed");
		return;
	}
	if(!sq_canresumevm(job)) {
		dbg->debug("script_vm_t::intern_resume_call", "waiting for return value");
		return;
	}
	if(nparams < 0) {
		retvalue = false;
	}
	const SQInteger in = sq_gettop(job);
	// An idle thread with waiting calls has nothing to resume.
	const bool resumed = sq_getvmstate(job) == 2;
	if(resumed) {
		if(SQ_FAILED(sq_resumevm(job, retvalue, 10000))) {
			retvalue = false;
		}
		if(sq_getvmstate(job) == 2) {
			if(retvalue) {
				sq_poptop(job);
			}
			return;
		}
	}
	dbg->debug("script_vm_t::intern_resume_call", "in between stack=%d", (int)sq_gettop(job));
	// The host call on the thread has finished; the thread's stack holds
	// nothing but what it left.
	if(resumed && nparams >= 0) {
		const SQInteger want = nparams + 1 + (retvalue ? 1 : 0);
		restore_stack(job, 41, in, want);
		if(retvalue) {
			intern_call_callbacks(job);
		}
	}
	sq_settop(job, 0);
	registry_set_integer(job, "nparams", -1);

	int n = 0;
	bool ret = false;
	if(intern_prepare_queued(job, n, ret)) {
		const char *answer = intern_call_function(job, QUEUED, n, ret);
		if(answer == nullptr && ret) {
			sq_poptop(job);
		}
	}
	dbg->debug("script_vm_t::intern_resume_call", "stack=%d", (int)sq_gettop(job));
}

bool script_vm_t::intern_prepare_queued(HSQUIRRELVM job, int &nparams, bool &retvalue)
{
	const SQInteger in = sq_gettop(job);
	if(!registry_push(job, "queue")) {
		return false;
	}
	if(sq_getsize(job, -1) == 0) {
		sq_poptop(job);
		return false;
	}
	push_element(job, -1, 0);
	sq_remove(job, -2);
	// The entry is on top: unpack function, `this`, arguments first to last.
	const SQInteger size = sq_getsize(job, -1);
	push_element(job, -1, 0);
	SQBool flag = SQFalse;
	sq_getbool(job, -1, &flag);
	sq_poptop(job);
	for(SQInteger i = size - 1; i >= 1; i--) {
		push_element(job, -1 - (size - 1 - i), i);
	}
	sq_remove(job, -(size));
	nparams = (int)(size - 2);
	retvalue = flag != 0;

	registry_remove(job, "active_callbacks");
	if(registry_push(job, "queued_callbacks")) {
		if(sq_getsize(job, -1) > 0) {
			push_element(job, -1, 0);
			registry_store_top(job, "active_callbacks");
			sq_arrayremove(job, -1, 0);
		}
		sq_poptop(job);
	}
	registry_set_bool(job, "was_queued", true);
	if(registry_push(job, "queue")) {
		sq_arrayremove(job, -1, 0);
		sq_poptop(job);
	}
	restore_stack(job, 50, in, in + nparams + 1);
	return true;
}

void script_vm_t::intern_make_pending_callback_active()
{
	const SQInteger in = sq_gettop(vm);
	if(registry_take(vm, "pending_callback")) {
		sq_newarray(vm, 0);
		sq_push(vm, -2);
		sq_arrayappend(vm, -2);
		registry_store_top(vm, "active_callbacks");
		sq_poptop(vm);
	}
	else {
		registry_remove(vm, "active_callbacks");
	}
	restore_stack(vm, 60, in, in);
}

void script_vm_t::intern_call_callbacks(HSQUIRRELVM job)
{
	// The finished call's result is on top and stays there.
	const SQInteger in = sq_gettop(job);
	if(!registry_take(job, "active_callbacks")) {
		return;
	}
	const SQInteger n = sq_getsize(job, -1);
	if(n <= 0 || !push_element(job, -1, n - 1) || sq_gettype(job, -1) != OT_ARRAY) {
		sq_settop(job, in);
		return;
	}
	sq_remove(job, -2);
	// The record: the arguments last to first, `this`, the function, p + 1.
	const SQInteger size = sq_getsize(job, -1);
	if(size < 3) {
		sq_settop(job, in);
		return;
	}
	push_element(job, -1, size - 1);
	SQInteger position = 0;
	sq_getinteger(job, -1, &position);
	sq_poptop(job);
	const SQInteger nargs = size - 2;  // with `this`
	// record on top; push function, this, the arguments first to last.
	for(SQInteger i = size - 2; i >= 0; i--) {
		const SQInteger k = size - 2 - i;  // 0 function, 1 this, 2.. arguments
		if(k == position) {
			sq_push(job, -1 - k - 1);  // the result, below the record
		}
		else {
			push_element(job, -1 - k, i);
		}
	}
	sq_remove(job, -(nargs + 2));
	sq_call_restricted(job, nargs, SQFalse, SQTrue, 100);
	sq_poptop(job);
	restore_stack(job, 70, in, in);
}

bool script_vm_t::intern_prepare_pending_callback(const char *callback_name, sint32 p)
{
	const SQInteger in = sq_gettop(vm);
	sq_pushinteger(vm, (SQInteger)p + 1);
	sq_pushregistrytable(vm);
	sq_pushstring(vm, callback_name, -1);
	if(SQ_FAILED(sq_rawget(vm, -2))) {
		sq_settop(vm, in);
		return false;
	}
	sq_remove(vm, -2);
	sq_pushroottable(vm);
	return true;
}

void script_vm_t::intern_store_pending_callback(sint32 nparams)
{
	// p + 1, function, this, arguments
	sq_newarray(vm, 0);
	move_into_array(vm, (SQInteger)nparams + 2);
	registry_store_top(vm, "pending_callback");
}

void script_vm_t::clear_pending_callback()
{
	host_entry_t entry(this);
	registry_remove(vm, "pending_callback");
}

// --- scripts waiting for network results ------------------------------------------------

inthashtable_tpl<uint32, HSQUIRRELVM> &suspended_scripts_t::table()
{
	static inthashtable_tpl<uint32, HSQUIRRELVM> scripts;
	return scripts;
}

uint32 suspended_scripts_t::get_unique_key(const void *ptr)
{
	uint32 key = (uint32)(uintptr_t)ptr;
	while(key == 0 || table().is_contained(key)) {
		key++;
	}
	return key;
}

void suspended_scripts_t::register_suspended_script(uint32 key, HSQUIRRELVM vm)
{
	table().set(key, vm);
	set_wait_external(vm, true);
}

HSQUIRRELVM suspended_scripts_t::remove_suspended_script(uint32 key)
{
	HSQUIRRELVM vm = table().get(key);
	table().remove(key);
	return vm;
}

void suspended_scripts_t::remove_vm(HSQUIRRELVM vm)
{
	vector_tpl<uint32> keys;
	for(const auto &entry : table()) {
		if(entry.value == vm) {
			keys.append(entry.key);
		}
	}
	for(uint32 key : keys) {
		table().remove(key);
	}
}

void suspended_scripts_t::set_wait_external(HSQUIRRELVM vm, bool wait)
{
	registry_set_bool(vm, "wait_external", wait);
}


namespace {

// The script host's answer to the network commands' results.
class suspended_script_results_t : public script_results_t
{
public:
	void tell_return_value(uint32 key, bool value) override { suspended_scripts_t::tell_return_value(key, value); }
	void tell_return_value(uint32 key, const char *value) override { suspended_scripts_t::tell_return_value(key, value); }
};

// The world's notices that change how scripts see the map.
class script_coordinates_host_t : public script_host_t
{
public:
	void map_rotated() override { script_api::rotate90(); }
	void world_created() override { script_api::new_world(); }
};

}

void install_script_host()
{
	static suspended_script_results_t results;
	static script_coordinates_host_t host;
	script_results_t::install(&results);
	script_host_t::install(&host);
}

// --- setting up an instance ------------------------------------------------------------------

bool load_base_script(script_vm_t *script, const char *name)
{
	std::string path = std::string(env_t::program_dir) + "script/" + name;
	if(const char *err = script->call_script(path.c_str())) {
		dbg->error("load_base_script", "error [%s] calling %s", err, path.c_str());
		return false;
	}
	return true;
}

void register_export_function(HSQUIRRELVM vm, bool scenario)
{
	script_api::start_squirrel_type_logging(scenario ? "scenario" : "ai");
	sq_pushroottable(vm);
	// The groups in their fixed order; groups still to come join here.
	export_city(vm);
	export_control(vm);
	export_convoy(vm);
	export_factory(vm);
	export_goods_desc(vm);
	export_gui(vm, scenario);
	export_halt(vm);
	export_line(vm);
	export_map_objects(vm);
	export_player(vm, scenario);
	if(scenario) {
		export_scenario(vm);
	}
	export_schedule(vm);
	export_settings(vm);
	export_simple(vm);
	export_string_methods(vm);
	export_tiles(vm);
	export_world(vm);
	export_pathfinding(vm);
	export_commands(vm);
	sq_poptop(vm);
	script_api::end_squirrel_type_logging();
}
