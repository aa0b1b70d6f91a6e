// Helpers of the path-finding scripts: values as one line of text, and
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
		case "table":
			if("weight" in v) {
				return "{weight=" + v.weight + " value=" + v.value + "}"
			}
			return "{table}"
		case "instance":
			if(v instanceof coord3d) {
				return "(" + v.x + ", " + v.y + ", " + v.z + ")"
			}
			if(v instanceof tile_x) {
				return "tile_x(" + v.x + ", " + v.y + ", " + v.z + ")"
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
