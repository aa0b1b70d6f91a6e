// Helpers of the depot and label scripts: values as one line of text, and
// calls whose error is printed instead of ending the script.

function text(v)
{
	switch(typeof v) {
		case "null":
			return "null"
		case "bool":
			return v ? "true" : "false"
		case "string":
			return "\"" + v + "\""
		case "array": {
			local s = "["
			foreach(i, e in v) {
				s += (i > 0 ? ", " : "") + text(e)
			}
			return s + "]"
		}
		case "table":
			if("ticks" in v) {
				return "{raw=" + v.raw + " ticks=" + v.ticks + " per_month=" + v.ticks_per_month + " next=" + v.next_month_ticks + "}"
			}
			return "{table}"
		case "instance":
			if(v instanceof player_x) {
				return "player_x(" + v.nr + ")"
			}
			if(v instanceof map_object_x) {
				local kinds = [[sign_x, "sign_x"], [depot_x, "depot_x"], [building_x, "building_x"],
					[tree_x, "tree_x"], [way_x, "way_x"], [label_x, "label_x"]]
				local name = "map_object_x"
				foreach(k in kinds) {
					if(v instanceof k[0]) {
						name = k[1]
						break
					}
				}
				return name + "(" + v.x + ", " + v.y + ", " + v.z + ") type " + v.get_type()
			}
			if(v instanceof tile_x) {
				return "tile_x(" + v.x + ", " + v.y + ", " + v.z + ")"
			}
			if(v instanceof square_x) {
				return "square_x(" + v.x + ", " + v.y + ")"
			}
			if(v instanceof obj_desc_x) {
				return v.get_name()
			}
			if(v instanceof convoy_x) {
				return "convoy_x(" + v.id + ")"
			}
			if(v instanceof halt_x) {
				return "halt_x(" + v.id + ")"
			}
			if(v instanceof city_x) {
				return "city_x(" + v.x + ", " + v.y + ")"
			}
			if(v instanceof factory_x) {
				return "factory_x(" + v.x + ", " + v.y + ")"
			}
			if(v instanceof coord3d) {
				return "(" + v.x + ", " + v.y + ", " + v.z + ")"
			}
			if(v instanceof coord) {
				return "(" + v.x + ", " + v.y + ")"
			}
			if(v instanceof attraction_list_x) {
				return "attraction_list_x"
			}
			if(v instanceof convoy_list_x) {
				return "convoy_list_x(" + v.use_world + ")"
			}
			return "{instance}"
	}
	return v.tostring()
}

// The result of f as text, or "! " and the error.
function attempt(f)
{
	try {
		return text(f())
	}
	catch(e) {
		return "! " + e
	}
}

out <- ""

function show(label, f)
{
	out += label + " = " + attempt(f) + "\n"
}

// Whether two map objects are alike: both null, or of one class at one
// place with the same type.
function same(a, b)
{
	if(a == null || b == null) {
		return a == b
	}
	if(typeof a != typeof b || a.getclass() != b.getclass()) {
		return false
	}
	foreach(key in ["x", "y", "z"]) {
		if((key in a) && a[key] != b[key]) {
			return false
		}
	}
	return !("get_type" in a) || a.get_type() == b.get_type()
}
