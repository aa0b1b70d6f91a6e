local t = { a = 1, ["b c"] = 2, [3] = "three", nested = { deep = [1, [2, [3]]] } }
t.d <- 4
delete t.a
local d = { _get = function(k) { return k + "?" } }
local u = {}.setdelegate(d)
local a = array(5, 0).map(@(x) x + 1).filter(@(i, x) i % 2 == 0)
a.sort(@(x, y) y <=> x)
local w = t.weakref()
local s = "x" * 0 + format("%s %d %5.2f %x", "fmt", 42, 3.14159, 255)
print(t.len() + " " + u.missing + " " + a.len() + " " + s + " " + typeof w + " " + ("" + 1.5e3).len())
local re = regexp("([a-z]+)=(\\d+)")
local c = re.capture("key=123")
print(c ? c.len() : 0)
print(split("a,b,,c", ",").len() + strip("  x  ") + "abc".slice(1) + "ABC".tolower())
