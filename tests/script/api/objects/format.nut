// Helpers of the map-object scripts: values as one line of text, and calls
// whose error is printed instead of ending the script.

function text(v)
{
	switch(typeof v) {
		case "null":
			return "null"
		case "bool":
			return v ? "true" : "false"
		case "string":
			return "\"" + v + "\""
		case "instance":
			if(v instanceof player_x) {
				return "player_x(" + v.nr + ")"
			}
			if(v instanceof map_object_x) {
				local kinds = [[sign_x, "sign_x"], [depot_x, "depot_x"], [building_x, "building_x"],
					[tree_x, "tree_x"], [way_x, "way_x"], [label_x, "label_x"]]
				foreach(k in kinds) {
					if(v instanceof k[0]) {
						return k[1] + "(" + v.x + ", " + v.y + ", " + v.z + ")"
					}
				}
				return "map_object_x(" + v.x + ", " + v.y + ", " + v.z + ")"
			}
			if(v instanceof coord3d) {
				return "(" + v.x + ", " + v.y + ", " + v.z + ")"
			}
			if(v instanceof city_x) {
				return "city_x(" + v.x + ", " + v.y + ")"
			}
			if(v instanceof factory_x) {
				return "factory_x(" + v.x + ", " + v.y + ")"
			}
			if(v instanceof obj_desc_x) {
				return v.get_name()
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
