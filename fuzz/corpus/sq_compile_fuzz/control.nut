enum colour { red, green = 10, blue }
const LIMIT = 5
local s = 0
for(local i = 0; i < LIMIT; i++) { if(i % 2) continue; s += i }
while(s > 0) s--
do { s++ } while(s < 3)
switch(s) { case 1: s = 10; case 3: s += colour.blue; break; default: s = -1 }
foreach(k, v in { a = 1, b = 2 }) s += v
foreach(i, v in [1, 2, 3]) s = s << 1 | v
try { throw "boom" } catch(e) { s += e.len() }
local t = s > 3 ? "big" : "small"
print(t + s)
