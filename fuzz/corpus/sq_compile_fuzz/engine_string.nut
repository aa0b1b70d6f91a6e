// String and number default delegates.
function err(f) { try { f(); return "no error"; } catch(e) { return e; } }
print("len: " + "abc".len() + " " + "".len() + "\n");
print("tointeger: " + "0x1A".tointeger(16) + " " + "0x1A".tointeger(10) + " " + "1e3".tointeger() + " " + "  -42z".tointeger() + " " + "ff".tointeger(16) + " " + "1E".tointeger(16) + " " + "2.9".tointeger() + "\n");
print("tointeger bad: " + err(@() "".tointeger()) + " | " + err(@() "xyz".tointeger()) + "\n");
print("tofloat: " + "1.5".tofloat() + " " + "3".tofloat() + " " + "-2.5e1".tofloat() + " " + type("3".tofloat()) + "\n");
print("tofloat bad: " + err(@() "abc".tofloat()) + "\n");
print("tostring: " + "same".tostring() + "\n");
local s = "abcd";
print("slice: " + s.slice(1, -1) + " " + s.slice(2) + " " + s.slice(-1) + " " + s.slice(0, 0).len() + "\n");
print("slice bad: " + err(@() s.slice(3, 1)) + " | " + err(@() s.slice(0, 5)) + "\n");
print("find: " + s.find("cd") + " " + s.find("x") + " " + s.find("a", 1) + " " + s.find("d", 3) + " " + s.find("a", -1) + " " + s.find("", 4) + " " + s.find("") + "\n");
print("case: " + "ABCD".tolower(1, 2) + " " + "MiXeD".tolower() + " " + "MiXeD".toupper() + " " + "abcd".toupper(2) + " " + "\xc3\x84".tolower().len() + "\n");
print("case bad: " + err(@() "ab".toupper(2, 1)) + "\n");
local al = "a-9\xc3\xa9".toalnum();
print("toalnum: " + al + " " + al.len() + " " + "Az09 !~".toalnum() + "\n");
print("weakref: " + "str".weakref().ref() + "\n");
// numbers
print("number tointeger: " + (2.9).tointeger() + " " + (-2.9).tointeger() + " " + true.tointeger() + " " + (7).tointeger() + "\n");
print("number tofloat: " + (3).tofloat() + " " + false.tofloat() + " " + type((1).tofloat()) + "\n");
print("tochar: " + (65).tochar() + " " + (321).tochar() + " " + (66.7).tochar() + " " + (65).tochar().len() + "\n");
print("number tostring: " + (1.5).tostring() + " " + (10).tostring() + " " + true.tostring() + "\n");
print("number weakref: " + (5).weakref() + " " + type((5).weakref()) + "\n");
print("float print: " + 0.1 + " " + 1e20 + " " + 3.0 + "\n");
