// Table, closure, class, instance, weak reference and generator delegates.
function err(f) { try { f(); return "no error"; } catch(e) { return e; } }
local d = { get = @(k) "none" };
local t = { a = 1 };
t.setdelegate({ _get = @(k) "meta " + k });
print("table: " + t.len() + " " + t.b + " " + t.rawget("a") + " " + err(@() t.rawget("b")) + "\n");
t.rawset("b", 2);
print("rawset: " + t.b + " rawin: " + t.rawin("b") + " " + t.rawin("zz") + "\n");
print("rawdelete: " + t.rawdelete("b") + " " + t.rawdelete("b") + " " + t.rawin("b") + "\n");
print("getdelegate: " + (t.getdelegate() != null) + " " + ({}.getdelegate()) + "\n");
local c1 = {}, c2 = {};
c1.setdelegate(c2);
print("delegate cycle: " + err(@() c2.setdelegate(c1)) + "\n");
print("setdelegate returns: " + (c1.setdelegate(null) == c1) + " " + c1.getdelegate() + "\n");
t.clear(); print("clear: " + t.len() + "\n");
print("table weakref: " + (typeof t.weakref()) + "\n");
// closures
function add(a, b = 10) { return this.val + a + b; }
function va(a, ...) { return vargv.len(); }
local env = { val = 100 };
print("call: " + add.call(env, 1, 2) + " pcall: " + add.pcall(env, 1) + "\n");
print("acall: " + add.acall([env, 5, 6]) + " pacall: " + add.pacall([env, 5]) + "\n");
print("pcall error: " + err(@() (function() { throw "pc"; }).pcall(null)) + "\n");
local bound = add.bindenv(env);
print("bindenv: " + bound(1, 1) + "\n");
local inf = add.getinfos();
print("getinfos: " + inf.native + " " + inf.name + " " + inf.parameters.len() + " " + inf.parameters[0] + " " + inf.parameters[2] + " " + inf.varargs + " " + va.getinfos().parameters[2] + " " + va.getinfos().varargs + " " + inf.defparams[0] + " " + inf.src.slice(-13) + "\n");
local ninf = print.getinfos();
print("native getinfos: " + ninf.native + " " + ninf.name + " " + ninf.paramscheck + " " + ninf.typecheck + "\n");
local ainf = array.getinfos();
print("native typecheck: " + ainf.paramscheck + " " + ainf.typecheck[0] + " " + ainf.typecheck[1] + "\n");
print("getroot: " + (add.getroot() == getroottable()) + " " + err(@() print.getroot()) + "\n");
local newroot = { x = "from new root" };
local g = compilestring("return x");
print("setroot: " + (g.setroot(newroot) == g) + " " + g() + " " + err(@() print.setroot({})) + "\n");
// classes and instances
class Base { }
class C extends Base {
	</ doc = "field" /> f = 1;
	function m() { return "m"; }
}
print("class: " + (C.getbase() == Base) + " " + Base.getbase() + " " + C.rawin("f") + " " + C.rawin("nope") + " " + C.rawget("f") + "\n");
print("attributes: " + C.getattributes("f").doc + " " + C.getattributes(null) + " " + err(@() C.getattributes("nope")) + "\n");
print("setattributes: " + C.setattributes("f", { doc = "new" }).doc + " " + C.getattributes("f").doc + "\n");
C.rawset("g", 5); C.newmember("h", 6); C.rawnewmember("k", 7, { a = 1 }, true);
print("members: " + C.g + " " + C.h + " " + C.k + " " + C.getattributes("k").a + " " + C.newmember("n", 1, "at") + "\n");
local inst = C.instance();
print("instance: " + (inst.getclass() == C) + " " + inst.rawget("f") + " " + inst.rawin("m") + " " + inst.rawin("zz") + " " + err(@() inst.rawget("zz")) + "\n");
inst.rawset("f", 42);
print("instance rawset: " + inst.f + " " + err(@() inst.rawset("zz", 1)) + "\n");
print("class weakref: " + (C.weakref().ref() == C) + " " + (typeof C.tostring()) + " " + (typeof inst.tostring()) + "\n");
// weak references
local held = {}; local w = held.weakref();
print("weakref: " + (w.ref() == held) + " " + (typeof w.weakref()) + " " + (typeof w.tostring()) + "\n");
held = null; print("weakref gone: " + w.ref() + "\n");
// generators
function counter() { yield 1; yield 2; }
local gn = counter();
print("generator: " + gn.getstatus() + " " + resume gn + " " + gn.getstatus());
resume gn; resume gn;
print(" " + gn.getstatus() + " " + (typeof gn.tostring()) + " " + (typeof gn.weakref()) + "\n");
