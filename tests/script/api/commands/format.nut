// Helpers of the command scripts: values as one line of text, and calls
// whose error is printed instead of ending the script.

function text(v)
{
	switch(typeof v) {
		case "null":
			return "null"
		case "bool":
			return v ? "true" : "false"
		case "float":
			return format("%.2f", v)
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
			return "raw" in v ? "{raw=" + v.raw + " year=" + v.year + " month=" + v.month + "}" : "{table}"
		case "instance":
			if(v instanceof player_x) {
				return "player_x(" + v.nr + ")"
			}
			if(v instanceof coord3d) {
				return "(" + v.x + ", " + v.y + ", " + v.z + ")"
			}
			if(v instanceof coord) {
				return "(" + v.x + ", " + v.y + ")"
			}
			if(v instanceof line_list_x) {
				return "line_list_x(" + v.player_id + ")"
			}
			if(v instanceof command_x) {
				return "command_x"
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
