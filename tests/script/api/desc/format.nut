// Helpers of the descriptor scripts: values as one line of text.

function date_text(t)
{
	return "{raw=" + t.raw + " year=" + t.year + " month=" + t.month + "}"
}

function desc_text(d)
{
	return d.is_valid() ? d.get_name() : "<none>"
}

function text(v)
{
	switch(typeof v) {
		case "null":
			return "null"
		case "array": {
			local s = "["
			foreach(i, e in v) {
				s += (i > 0 ? ", " : "") + text(e)
			}
			return s + "]"
		}
		case "table":
			return "raw" in v ? date_text(v) : "{table}"
		case "instance":
			if(v instanceof obj_desc_x) {
				return desc_text(v)
			}
			if(v instanceof coord) {
				return "(" + v.x + ", " + v.y + ")"
			}
			return "{instance}"
	}
	return v.tostring()
}

// The names of a list of descriptors, sorted and separated by blanks.
function sorted_names(list)
{
	local names = list.map(desc_text)
	names.sort()
	local s = ""
	foreach(i, n in names) {
		s += (i > 0 ? " " : "") + n
	}
	return s
}

// One line "label: result" per method; a failing call prints its error.
function show(label, d, methods)
{
	local line = label + ":"
	foreach(m in methods) {
		local name = m
		local args = []
		if(typeof m == "array") {
			name = m[0]
			args = m.slice(1)
		}
		local v
		try {
			local f = d[name]
			local call = [d]
			call.extend(args)
			v = text(f.acall(call))
		}
		catch(e) {
			v = "error(" + e + ")"
		}
		line += " " + name + "=" + v
	}
	print(line + "\n")
}
