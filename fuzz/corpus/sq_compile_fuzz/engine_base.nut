// Base library functions and constants.
function err(f) { try { f(); return "no error"; } catch(e) { return e; } }
function show(a) { local s = "["; foreach(i, x in a) s += (i ? "," : "") + x; return s + "]"; }

print("assert: " + err(@() assert(0)) + " | " + err(@() assert(0.0)) + " | " + err(@() assert(false))
      + " | " + err(@() assert(null)) + " | " + err(@() assert("")) + "\n");
print("print count: " + err(@() print("a", "b")) + "\n");
print("print returns: " + print("") + "\n");
class T { function _tostring() { return "T!"; } function _typeof() { return "tee"; } }
print(T()); print("\n");
print("type: " + type(1) + " " + type(1.0) + " " + type(true) + " " + type("s") + " " + type({}) + " "
      + type([]) + " " + type(print) + " " + type(@() 1) + " " + type(T) + " " + type(T()) + " "
      + type(null) + " " + type({}.weakref()) + " " + type(newthread(print)) + "\n");
function gen() { yield 1; }
print("type gen: " + type(gen()) + "\n");
print("array: " + show(array(3)) + " " + show(array(2.7, 0)) + " " + array(0).len() + "\n");
print("array negative: " + err(@() array(-1)) + "\n");
print("array huge: " + err(@() array(1 << 40)) + "\n");
print("compilestring: " + compilestring("return 1")() + "\n");
print("compilestring error: " + err(@() compilestring("return +", "b.nut")) + "\n");
print("compilestring name: " + compilestring("return getstackinfos(1).src", "named.nut")() + "\n");
function named() { local z = 7; return getstackinfos(1); }
local si = named();
print("stackinfos: " + si.func + " " + si.src.slice(-8) + " " + si.line + " " + si.locals.z + "\n");
print("stackinfos 0: " + getstackinfos(0).src + " " + getstackinfos(0).line + " " + getstackinfos(0).locals.len() + "\n");
print("stackinfos 100: " + getstackinfos(100) + "\n");
local root = getroottable();
print("root: " + (root.print == print) + "\n");
print("setroottable int: " + err(@() setroottable(5)) + " " + (getroottable() == root) + "\n");
local other = { print = print, getroottable = getroottable, setroottable = setroottable };
local old = setroottable(other);
print("setroottable: " + (old == root) + "\n");
print("after: " + (::getroottable() == other) + "\n");
setroottable(root);
print("setconsttable: " + err(@() setconsttable(1)) + "\n");
local ct = getconsttable();
print("consttable: " + (setconsttable({}) == ct) + "\n");
setconsttable(ct);
print("constants: " + _versionnumber_ + " " + _version_ + " " + _charsize_ + " " + _intsize_ + " " + _floatsize_ + "\n");
function who() { return callee(); }
print("callee: " + (who() == who) + "\n");
print("dummy: " + dummy(1, 2, 3) + "\n");
print("collectgarbage: " + type(collectgarbage()) + "\n");
local cyc = {}; cyc.me <- cyc; cyc = null;
print("resurrect: " + type(resurrectunreachable()) + "\n");
print("error handler kinds: " + seterrorhandler(1) + " " + enabledebuginfo(true) + "\n");
// A thread of a native function gets the minimum stack and runs.
print("native thread: " + newthread(type).call(1.5) + "\n");
