// Threads: call, suspend, wakeup and wakeupthrow.
function err(f) { try { f(); return "no error"; } catch(e) { return e; } }
local t = newthread(function(a, b) {
	local got = suspend(a + b);
	local more = suspend(got * 2);
	return "done " + more;
});
print("idle: " + t.getstatus() + " " + err(@() t.wakeup()) + "\n");
print("call: " + t.call(1, 2) + " " + t.getstatus() + "\n");
print("call again: " + err(@() t.call()) + "\n");
print("stackinfos: " + t.getstackinfos(0).func + " " + t.getstackinfos(0).locals.a + " " + t.getstackinfos(5) + "\n");
print("wakeup: " + t.wakeup(10) + " " + t.getstatus() + "\n");
print("wakeup: " + t.wakeup("x") + " " + t.getstatus() + "\n");
print("again: " + t.call(5, 5) + "\n");
print("wakeupthrow: " + err(@() t.wakeupthrow("oops")) + " " + t.getstatus() + "\n");
print("again: " + t.call(1, 1) + "\n");
print("wakeupthrow quiet: " + t.wakeupthrow("quiet", false) + " " + t.getstatus() + "\n");
local c = newthread(function() {
	try { suspend("waiting"); } catch(e) { return "caught " + e; }
});
print("catch: " + c.call() + " " + c.wakeupthrow("boom") + "\n");
local e = newthread(function() { throw "thread error"; });
print("error: " + err(@() e.call()) + "\n");
function named_in_thread() { return getstackinfos(1).func; }
print("self: " + newthread(named_in_thread).call() + "\n");
print("tostring: " + (typeof t.tostring()) + " " + (typeof t.weakref()) + "\n");
