class Point {
	x = 0; y = 0
	constructor(a, b) { x = a; y = b }
	function _add(o) { return Point(x + o.x, y + o.y) }
	function _tostring() { return "(" + x + "," + y + ")" }
	static origin = null
}
class Point3 extends Point {
	z = 0
	constructor(a, b, c) { base.constructor(a, b); z = c }
	</ doc = "length" />
	function len2() { return x * x + y * y + z * z }
}
local p = Point(1, 2) + Point(3, 4)
print(p + " " + Point3(1, 2, 3).len2() + " " + (p instanceof Point))
