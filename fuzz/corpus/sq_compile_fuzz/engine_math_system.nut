// Math and system libraries.
function err(f) { try { f(); return "no error"; } catch(e) { return e; } }
print("abs: " + abs(-5) + " " + abs(-2147483648) + " " + abs(4294967297) + " " + abs(3.7) + "\n");
print("sqrt: " + sqrt(16) + " nan: " + (sqrt(-1) != sqrt(-1)) + " log0: " + log(0) + "\n");
print("fabs: " + fabs(-2.5) + " floor: " + floor(-1.5) + " ceil: " + ceil(1.2) + " pow: " + pow(2, 10) + "\n");
print("trig: " + sin(0) + " " + cos(0) + " " + tan(0) + " " + atan2(1, 1) + " " + asin(1) + " " + acos(1) + " " + atan(0) + "\n");
print("exp/log: " + exp(0) + " " + log10(1000) + " " + type(sqrt(4)) + "\n");
print("constants: " + RAND_MAX + " " + type(PI) + " " + (PI > 3.14159 && PI < 3.1416) + "\n");
srand(7); local r1 = rand(); srand(7); local r2 = rand();
print("rand: " + (r1 == r2) + " " + (r1 >= 0 && r1 <= RAND_MAX) + "\n");
print("srand bad: " + err(@() srand("x")) + "\n");
local d = date(0, 'u');
print("date: " + d.sec + " " + d.min + " " + d.hour + " " + d.day + " " + d.month + " " + d.year + " " + d.wday + " " + d.yday + "\n");
local d2 = date(86400 * 365 + 3661, 'u');
print("date 1971: " + d2.year + " " + d2.month + " " + d2.day + " " + d2.hour + " " + d2.min + " " + d2.sec + "\n");
print("date now: " + type(date().year) + "\n");
print("time: " + type(time()) + " " + (time() > 1600000000) + " " + err(@() time(1)) + "\n");
print("clock: " + type(clock()) + " " + type(clock(1, 2, 3)) + "\n");
print("no files: " + ("dofile" in getroottable()) + " " + ("file" in getroottable()) + " " + ("blob" in getroottable()) + " " + ("system" in getroottable()) + " " + ("getenv" in getroottable()) + "\n");
