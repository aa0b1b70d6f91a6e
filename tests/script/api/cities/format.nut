// Helpers of the city scripts: values as one line of text, and calls whose
// error is printed instead of ending the script.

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
			if(v instanceof city_x) {
				return "city_x(" + v.x + ", " + v.y + ")"
			}
			if(v instanceof coord) {
				return "(" + v.x + ", " + v.y + ")"
			}
			if(v instanceof city_list_x) {
				return "city_list_x"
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
