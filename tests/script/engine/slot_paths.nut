// Reads, writes and in-place arithmetic on members: the plain cases next to
// every case that must take the full way (weak references, methods,
// delegates, default delegates, bad indices, other number types).
function err(f) { try { return f(); } catch(e) { return "error: " + e; } }
class K { f = 1; g = null; function m() { return "m" } static s = 5 }
local k = K(), a = [10, 20, 30], t = { x = 1 }, o = { v = 7 };
// weak references read as their referent, and a write replaces them
t.w <- o.weakref(); a.append(o.weakref()); k.g = o.weakref();
print("weak: " + t.w.v + " " + a[3].v + " " + k.g.v + " " + (typeof t.rawget("w")) + "\n");
t.w = 3; a[3] = 4; k.g = 5;
print("weak replaced: " + t.w + " " + a[3] + " " + k.g + "\n");
t.w <- o.weakref();
print("weak +=: " + err(function() { t.w += 1 }) + " " + (typeof t.rawget("w")) + "\n");
// members of an instance: fields, methods, statics, absent ones
print("instance: " + k.f + " " + k.m() + " " + k.s + " " + err(@() k.zz) + "\n");
k.f += 2; k.f -= 1; k.f *= 5; k.f++; ++k.f;
print("field arith: " + k.f + " " + k.f++ + " " + k.f-- + " " + k.f + "\n");
print("method +=: " + err(function() { k.m += 1; return "no error" }) + "\n");
print("absent set: " + err(function() { k.zz = 1; return "no error" }) + "\n");
k.f = 1.5; k.f += 1; k.f *= 2;
print("float field: " + k.f + "\n");
k.f = "s"; k.f += 1;
print("string field: " + k.f + "\n");
k.f = 10; k.f /= 3; print("div: " + k.f + " "); k.f %= 2; print("mod: " + k.f + " ");
print(err(function() { k.f /= 0 }) + "\n");
// arrays: in range, negative, past the end, float and other indices
print("array: " + a[0] + " " + a[2.9] + " " + err(@() a[-1]) + " " + err(@() a[5]) + " " + err(@() a["x"]) + "\n");
a[1] += 5; a[1]++; a[2.0] = 31;
print("array set: " + a[1] + " " + a[2] + " " + err(function() { a[9] = 1 }) + " " + err(function() { a[-1] = 1 }) + "\n");
print("array method: " + a.len() + " " + err(@() a.nothing) + "\n");
// tables: own slots, delegates with and without _get/_set, absent keys
local d = { y = 2 }, u = { x = 1 };
u.setdelegate(d);
print("delegate: " + u.x + " " + u.y + " " + u.len() + " " + err(@() u.q) + "\n");
u.x += 1; print("own +=: " + u.x + " " + err(function() { u.y += 1 }) + " " + d.y + "\n");
local seen = [];
local m = { x = 1 };
m.setdelegate({ _get = function(key) { seen.append(key); return key + "!" }, _set = function(key, val) { seen.append(key + "=" + val) } });
print("meta: " + m.x + " " + m.q + " "); m.x = 2; m.r = 3;
print(m.x + " " + seen.len() + " " + seen[0] + " " + seen[1] + "\n");
print("null key: " + err(@() t[null]) + " " + err(function() { t[null] = 1 }) + "\n");
// integer and float keys of one value share a slot; the float reads it
local n = { [1] = "one" };
print("number keys: " + n[1] + " " + err(@() n[1.0]) + "\n");
// a member read replacing the object it was read from
local self_t = { next = { v = 9 } };
self_t = self_t.next; print("self read: " + self_t.v + "\n");
local self_k = K(); self_k = self_k.f; print("self field: " + self_k + "\n");
// integer arithmetic wraps
local big = { v = 9223372036854775807 }; big.v += 1; print("wrap: " + big.v + "\n");
local bk = K(); bk.f = -9223372036854775807 - 1; bk.f -= 1; print("wrap field: " + bk.f + "\n");
bk.f = 4611686018427387904; bk.f *= 4; print("wrap mul: " + bk.f + "\n");
