function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2) }
local counter = function() { local c = 0; return function() { return ++c } }()
local sum = @(...) vargv.reduce(@(a, b) a + b)
function defaults(a, b = 2, c = "x") { return a + b + c }
function gen(n) { for(local i = 0; i < n; i++) yield i * i }
local g = gen(4), acc = 0
foreach(v in g) acc += v
local th = newthread(function(x) { local y = suspend(x + 1); return y * 2 })
local r1 = th.call(1), r2 = th.wakeup(5)
print(fib(10) + counter() + counter() + sum(1, 2, 3) + defaults(1) + acc + r1 + r2)
