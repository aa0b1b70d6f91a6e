#ifndef SCRIPT_SCRIPT_H
#define SCRIPT_SCRIPT_H

// One running script (a scenario, or a company driven by a script) and the
// host's calls into it.
//
// An instance owns a main VM and one thread of it. The main VM loads files,
// evaluates lines and answers every question that must finish at once
// (FORCE, FORCEX); it never stays suspended: while it runs, its suspend
// blocker names what runs, and `sleep`, `suspend` and the tool calls refuse
// with an error. Game work (QUEUED) runs on the thread, which is suspended
// when its budget is spent or when it waits; the host then answers
// "suspended", calls arriving meanwhile wait in a queue, and the thread goes
// on at the owner's next QUEUED call. Late results reach their caller
// through callbacks, host functions named in the registry.
//
// All call bookkeeping lives in the registry shared by both VMs, where
// scripts cannot reach it. After every host step the stack height of the VM
// is checked against what the step must leave and restored, with a warning
// in the log, so that no path can grow a VM's stack step by step.

#include "../squirrel/squirrel/squirrel.h"
#include "../squirrel/squirrel/sqmem.h"
#include "../keltypes.h"
#include "../tpl/hashtable_tpl.h"
#include "../utils/plainstring.h"
#include "../tpl/vector_tpl.h"
#include "api_param.h"

#include <cstddef>
#include <type_traits>

class log_t;

class script_vm_t
{
public:
	enum call_type_t {
		FORCE = 0,        // main VM, 10000 instructions, error when spent
		FORCEX = 1,       // main VM, 100000 instructions, error when spent
		QUEUED = 2,       // thread, 10000 instructions, suspends when spent
		SKIP_IF_BUSY = 3  // as QUEUED, but answers "suspended" at once while busy
	};

	// `include_path` is the folder `include` reads from (may be null: then
	// nothing can be included); `log_name` the file of the instance's log.
	script_vm_t(const char *include_path, const char *log_name);
	~script_vm_t();

	script_vm_t(const script_vm_t &) = delete;
	script_vm_t &operator=(const script_vm_t &) = delete;

	// Loads a script file and runs its top level: null or an error text.
	const char *call_script(const char *filename);
	// Compiles one line of script code and runs it: null when no error was
	// ever recorded, else the last error text.
	const char *eval_string(const char *squirrel_string);

	// The company the script acts for (15: none in particular).
	void set_my_player(uint8 player_nr);

	// The last error report or fixed error text; null while none occurred.
	const char *get_error() const { return error.c_str(); }

	// The bytes the engine may hold for one instance. A request beyond it
	// fails in the script with "out of memory"; an instance found above it
	// after a host call is stopped.
	static const SQUnsignedInteger MEMORY_LIMIT = 64u << 20;
	const SQAllocAccount &get_account() const { return account; }
	// A stopped instance runs nothing more: every call answers an error.
	bool is_stopped() const { return stopped; }
	// Whether script code of the instance is executing now (a suspended
	// call is not): the instance must not be deleted then.
	bool is_running() const;

	// Every host entry charges the engine's blocks to the instance's
	// account and checks the account when it is done.
	class host_entry_t
	{
	public:
		explicit host_entry_t(script_vm_t *s) : script(s), scope(&s->account) { s->depth++; }
		~host_entry_t()
		{
			if(--script->depth == 0) {
				script->check_memory();
			}
		}
		host_entry_t(const host_entry_t &) = delete;
		host_entry_t &operator=(const host_entry_t &) = delete;

	private:
		script_vm_t *script;
		SQAllocScope scope;
	};

	HSQUIRRELVM get_vm() const { return vm; }
	HSQUIRRELVM get_thread() const { return thread; }

	// Print and error output of both VMs.
	static void printfunc(HSQUIRRELVM vm, const char *s, ...) __attribute__((format(printf, 2, 3)));
	static void errorfunc(HSQUIRRELVM vm, const char *s, ...) __attribute__((format(printf, 2, 3)));

	// The instance a VM belongs to, or null.
	static script_vm_t *get_instance(HSQUIRRELVM vm);

	// Whether `vm` may suspend now. If not, raises "Cannot call %s from
	// within `%s'." with `what` and the running host function (or the main
	// VM) and answers false; a native then returns -1. Every native that
	// suspends asks first.
	static bool may_suspend(HSQUIRRELVM vm, const char *what);

	// --- calls of script functions -------------------------------------------

	// Calls the global function `function` with the arguments and reads its
	// result into `ret` when the answer is null; otherwise `ret` is left as
	// it was.
	template<class R, class... A>
	const char *call_function(call_type_t ct, const char *function, R &ret, const A &...args)
	{
		host_entry_t entry(this);
		HSQUIRRELVM job = nullptr;
		const char *err = intern_prepare_call(job, ct, function);
		if(err) {
			return err;
		}
		const SQInteger base = sq_gettop(job) - 2;
		bool ok = true;
		((ok = ok && script_api::param_of<std::decay_t<A>>::push(job, args) == 1), ...);
		if(!ok) {
			intern_abort_call(job, ct, base);
			return "Call function failed";
		}
		err = intern_finish_call(job, ct, (int)sizeof...(A) + 1, true);
		if(err == nullptr) {
			ret = script_api::param_of<R>::get(job, -1);
			sq_poptop(job);
		}
		return err;
	}

	// A call without arguments and without result.
	const char *call_function(call_type_t ct, const char *function);

	static bool is_call_suspended(const char *answer);

	// The most different calls that wait while the thread is busy; one
	// more is dropped with a warning. Equal calls are merged into one
	// entry, which keeps at most MAX_MERGED_CALLBACKS callbacks.
	static const int MAX_QUEUED_CALLS = 1024;
	static const int MAX_MERGED_CALLBACKS = 8;

	// --- callbacks ---------------------------------------------------------------

	// Stages the registry function `callback_name` as the callback of the
	// next QUEUED call; the call's result goes to its argument `p` (from 1).
	// The caller pushes the callback's k arguments (any placeholder at p)
	// and then calls intern_store_pending_callback(k + 1). False, with
	// nothing pushed, when the registry holds no such function.
	bool intern_prepare_pending_callback(const char *callback_name, sint32 p);
	void intern_store_pending_callback(sint32 nparams);
	// Removes a staged callback that no call took.
	void clear_pending_callback();

	// Stages a callback with its arguments in one step.
	template<class... A>
	bool prepare_callback(const char *callback_name, sint32 p, const A &...args)
	{
		host_entry_t entry(this);
		if(!intern_prepare_pending_callback(callback_name, p)) {
			return false;
		}
		bool ok = true;
		SQInteger pushed = 0;
		((ok = ok && script_api::param_of<std::decay_t<A>>::push(vm, args) == 1 && ++pushed), ...);
		if(!ok) {
			sq_pop(vm, 3 + pushed);
			return false;
		}
		intern_store_pending_callback((sint32)sizeof...(A) + 1);
		return true;
	}

	// --- internal steps of a call (public for the call templates) ------------------
	const char *intern_prepare_call(HSQUIRRELVM &job, call_type_t ct, const char *function);
	const char *intern_finish_call(HSQUIRRELVM job, call_type_t ct, int nparams, bool retvalue);
	void intern_abort_call(HSQUIRRELVM job, call_type_t ct, SQInteger base);

private:
	// Stops the instance when its account is above the limit.
	void check_memory();

	const char *intern_call_function(HSQUIRRELVM job, call_type_t ct, int nparams, bool retvalue);
	void intern_queue_call(HSQUIRRELVM job, int nparams, bool retvalue);
	void intern_resume_call(HSQUIRRELVM job);
	bool intern_prepare_queued(HSQUIRRELVM job, int &nparams, bool &retvalue);
	void intern_make_pending_callback_active();
	void intern_call_callbacks(HSQUIRRELVM job);

	// The main VM's suspend blocker, nested: each host entry sets its own
	// name and gives back the one before.
	void push_blocker(const char *name);
	void pop_blocker();

	HSQUIRRELVM vm;
	HSQUIRRELVM thread;
	log_t *log_file;
	plainstring error;
	plainstring include_path;
	vector_tpl<const char *> blockers;
	SQAllocAccount account;
	bool stopped = false;
	uint32 depth = 0;
};

// Installs the script host at start-up: the delivery of network results
// to waiting scripts and the world's notices to the script coordinates.
void install_script_host();

// Scripts waiting for the result of a network command, by a key the
// command carries back.
class suspended_scripts_t
{
public:
	// The first free key from the low 32 bits of the address on; never 0.
	static uint32 get_unique_key(const void *ptr);
	static void register_suspended_script(uint32 key, HSQUIRRELVM vm);
	static HSQUIRRELVM remove_suspended_script(uint32 key);
	static void remove_vm(HSQUIRRELVM vm);

	// Delivers the result of the command to the script waiting under the
	// key (nothing when none waits); the script goes on at its next
	// resumption.
	template<class T>
	static void tell_return_value(uint32 key, const T &value)
	{
		HSQUIRRELVM vm = remove_suspended_script(key);
		if(vm) {
			script_api::param_of<std::decay_t<T>>::push(vm, value);
			sq_setwakeupretvalue(vm);
			set_wait_external(vm, false);
		}
	}

private:
	static void set_wait_external(HSQUIRRELVM vm, bool wait);
	static inthashtable_tpl<uint32, HSQUIRRELVM> &table();
};

// Registration of the script API and the base scripts.

// Runs "script/<name>" of the program folder in the instance; false (and
// logged) on error.
bool load_base_script(script_vm_t *script, const char *name);

// Registers the script API into the root table of the VM: for a scenario
// (`scenario` true) or for a company driven by a script.
void register_export_function(HSQUIRRELVM vm, bool scenario);

#endif
