// Helpers of the stop scripts: values as one line of text, and calls whose
// error is printed instead of ending the script.

function halt_name(id)
{
	return id == halt_a ? "A" : id == halt_b ? "B" : id == halt_gone ? "gone" : id.tostring()
}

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
		case "instance":
			if(v instanceof player_x) {
				return "player_x(" + v.nr + ")"
			}
			if(v instanceof halt_x) {
				return "halt_x(" + halt_name(v.id) + ")"
			}
			if(v instanceof line_x) {
				return "line_x(" + (v.id == line_a ? "A" : v.id) + ")"
			}
			if(v instanceof convoy_x) {
				return "convoy_x"
			}
			if(v instanceof tile_x) {
				return "tile_x(" + v.x + ", " + v.y + ", " + v.z + ")"
			}
			if(v instanceof factory_x) {
				return "factory_x(" + v.x + ", " + v.y + ")"
			}
			if(v instanceof convoy_list_x) {
				return "convoy_list_x(halt " + halt_name(v.halt_id) + ")"
			}
			if(v instanceof line_list_x) {
				return "line_list_x(halt " + halt_name(v.halt_id) + ")"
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
