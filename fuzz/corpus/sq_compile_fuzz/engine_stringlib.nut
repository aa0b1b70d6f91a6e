// String library: format, strip, split, escape, startswith, endswith, regexp.
function err(f) { try { f(); return "no error"; } catch(e) { return e; } }
function span(t) { return t == null ? "null" : "{" + t.begin + "," + t.end + "}"; }
function spans(a) { if(a == null) return "null"; local s = ""; foreach(t in a) s += span(t); return s; }
function show(a) { local s = "[" + a.len() + "]"; foreach(x in a) s += "<" + x + ">"; return s; }
print("format: " + format("%d%%", 5) + "|" + format("%5.2f", 3.14159) + "|" + format("%x", -1) + "|" + format("%s-%c-%05i", "ab", 65, 42) + "|" + format("%-4s|", "z") + format("%.1s", "xyz") + "\n");
print("format num: " + format("%d", 2.7) + " " + format("%.1f", 3) + " " + format("%o %X %u", 8, 255, 7) + " " + format("%e", 1.5) + "\n");
print("format pct: " + format("100%% %s", "%d") + "\n");
print("format err: " + err(@() format("%123d", 1)) + " | " + err(@() format("%1.234f", 1.0)) + " | " + err(@() format("%---------------------d", 1)) + "\n");
print("format err: " + err(@() format("%q", 1)) + " | " + err(@() format("%d")) + " | " + err(@() format("%d", "s")) + " | " + err(@() format("%s", 1)) + " | " + err(@() format("%f", "x")) + " | " + err(@() format("%c", null)) + " | " + err(@() format("%", 1)) + "\n");
print("format zero: " + format("a\x00b").len() + "\n");
printf("printf: %d %s %%d\n", 12, "%s");
print("strip: <" + strip("  a b \t\n") + "> <" + lstrip("  a b  ") + "> <" + rstrip("  a b  ") + "> <" + strip("   ") + "> <" + strip("") + ">\n");
print("split: " + show(split("a,,b", ",")) + " " + show(split(",a", ",")) + " " + show(split("a,", ",")) + " " + show(split("", ",")) + " " + show(split("a b;c", " ;")) + "\n");
print("split err: " + err(@() split("abc", "")) + "\n");
local plain = "plain text";
print("escape: " + escape("a\tb") + " " + escape("\xc3") + " " + escape("q\"'\\") + " " + escape("z\x00") + " " + (escape(plain) == plain) + " <" + escape("") + ">\n");
print("starts: " + startswith("abc", "ab") + " " + startswith("abc", "abcd") + " " + startswith("abc", "") + " " + startswith("a\x00b", "a\x00c") + " " + endswith("abc", "bc") + " " + endswith("abc", "a") + " " + endswith("", "") + "\n");
local r = regexp("a+");
print("regexp: " + typeof r + " " + r.subexpcount() + " " + span(r.search("xaay")) + " " + span(r.search("xaay", 2)) + " " + span(r.search("xaay", 3)) + " " + span(r.search("xaay", 4)) + " " + r.match("aaa") + " " + r.match("aab") + "\n");
print("capture: " + spans(regexp("(a)(b)?").capture("a")) + " " + spans(regexp("(b+)c").capture("abbcbc", 2)) + " " + spans(regexp("x").capture("abc")) + " " + regexp("(a)(?:b)(c)").subexpcount() + "\n");
local alt = regexp("(a)|(b)");
print("capture twice: " + spans(alt.capture("b")) + " " + spans(alt.capture("a")) + "\n");
print("regexp err: " + err(@() regexp("[")) + " | " + err(@() regexp("(a")) + " | " + err(@() regexp("a)")) + "\n");
print("start err: " + err(@() r.search("abc", -1)) + " | " + err(@() r.search("abc", 4)) + " | " + err(@() r.capture("abc", 99)) + " | " + err(@() r.capture("abc", -5)) + "\n");
class other { }
print("foreign this: " + err(@() r.search.call(other(), "a")) + " | " + err(@() regexp.match.call(other(), "a")) + "\n");
print("too complex: " + err(@() regexp("((a*)*)*c").search("bbbbbbbb")) + "\n");
print("nesting: " + err(@() regexp("((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((a))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))")) + "\n");
print("foreign constructor: " + err(@() regexp.constructor.call(other(), "a")) + "\n");
class myrex extends regexp { constructor(p) { base.constructor(p); } function twice(s) { return match(s + s); } }
local m = myrex("(ab)+");
print("derived: " + typeof m + " " + m.twice("ab") + " " + m.subexpcount() + "\n");
local re = regexp("x"); local bad = err(@() re.constructor("("));
print("failed recompile: " + bad + " " + re.match("x") + "\n");
