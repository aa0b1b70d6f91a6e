// Helpers of the factory scripts: values as one line of text, and calls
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
		case "array": {
			local s = "["
			foreach(i, e in v) {
				s += (i > 0 ? ", " : "") + text(e)
			}
			return s + "]"
		}
		case "table":
			return "{" + slots(v).len() + " slots}"
		case "instance":
			if(v instanceof factory_x) {
				return "factory_x(" + v.x + ", " + v.y + ")"
			}
			if(v instanceof factory_production_x) {
				return "slot(" + v.good + ", " + v.index + ", storage " + v.max_storage + ", scaling " + v.scaling + ")"
			}
			if(v instanceof halt_x) {
				return "halt_x(" + (v.id == halt_a ? "A" : v.id == halt_b ? "B" : v.id) + ")"
			}
			if(v instanceof coord) {
				return "(" + v.x + ", " + v.y + ")"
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

// The values of a table of slots in index order.
function slots(t)
{
	local a = []
	foreach(k, v in t) {
		a.append(v)
	}
	a.sort(@(p, q) p.index <=> q.index)
	return a
}

out <- ""

function show(label, f)
{
	out += label + " = " + attempt(f) + "\n"
}
