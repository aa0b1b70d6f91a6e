// Helpers of the line and schedule scripts: values as one line of text, and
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
		case "instance":
			if(v instanceof player_x) {
				return "player_x(" + v.nr + ")"
			}
			if(v instanceof halt_x) {
				return "halt_x(" + (v.id == halt_a ? "A" : v.id == halt_b ? "B" : v.id) + ")"
			}
			if(v instanceof line_x) {
				return "line_x(" + line_name(v.id) + ")"
			}
			if(v instanceof schedule_entry_x) {
				return "(" + v.x + ", " + v.y + ", " + v.z + ") load " + v.load + " wait " + v.wait
			}
			if(v instanceof schedule_x) {
				return "schedule_x(" + v.waytype + ", " + text(v.entries) + ")"
			}
			if(v instanceof convoy_list_x) {
				return "convoy_list_x(line " + ("line_id" in v ? line_name(v.line_id) : "?") + ")"
			}
			if(v instanceof line_list_x) {
				return "line_list_x"
			}
			return "{instance}"
	}
	return v.tostring()
}

// Line ids vary with the order of the test's creations: named by role.
function line_name(id)
{
	return id == line_a ? "A" : id == line_b ? "B" : id == 0 ? "0" : "other"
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
