// The include graph of src/ checked against the layering table of
// docs/architecture.md: every #include "..." must resolve to a file under
// src/ and stay within the edges the table allows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct source_file_t
{
	std::string path;  // relative to the source tree, e.g. "src/dataobj/koord.cc"
	std::string text;
};

struct unit_t
{
	std::string name;
	int floor = 0;
	std::vector<std::string> holds;
	std::set<std::string> may;     // units on the same floor or below
	std::set<std::string> upward;  // units on a higher floor, marked with the arrow
	int line = 0;                  // line of the row in the document
};

struct layering_t
{
	std::vector<unit_t> units;
	std::vector<std::string> faults;

	const unit_t *find(const std::string &name) const
	{
		for(const unit_t &u : units) {
			if(u.name == name) {
				return &u;
			}
		}
		return nullptr;
	}
};

const std::string UP_ARROW = "\xE2\x86\x91";  // U+2191 in UTF-8

std::string trim(const std::string &s)
{
	size_t a = 0;
	size_t b = s.size();
	while(a < b && isspace((unsigned char)s[a])) {
		a++;
	}
	while(b > a && isspace((unsigned char)s[b - 1])) {
		b--;
	}
	return s.substr(a, b - a);
}


// The backticked names of a cell, each with whether the arrow stands
// right before it.
std::vector<std::pair<std::string, bool>> tokens_of(const std::string &cell)
{
	std::vector<std::pair<std::string, bool>> out;
	size_t pos = 0;
	while((pos = cell.find('`', pos)) != std::string::npos) {
		const size_t end = cell.find('`', pos + 1);
		if(end == std::string::npos) {
			break;
		}
		const bool up = pos >= UP_ARROW.size() && cell.compare(pos - UP_ARROW.size(), UP_ARROW.size(), UP_ARROW) == 0;
		out.emplace_back(cell.substr(pos + 1, end - pos - 1), up);
		pos = end + 1;
	}
	return out;
}


std::vector<std::string> cells_of(const std::string &line)
{
	std::vector<std::string> cells;
	std::string t = trim(line);
	if(t.size() < 2 || t.front() != '|' || t.back() != '|') {
		return cells;
	}
	t = t.substr(1, t.size() - 2);
	std::stringstream in(t);
	std::string cell;
	while(std::getline(in, cell, '|')) {
		cells.push_back(trim(cell));
	}
	return cells;
}


bool is_gui_unit(const unit_t &u)
{
	return std::any_of(u.holds.begin(), u.holds.end(), [](const std::string &h) { return h.rfind("src/gui/", 0) == 0; });
}


bool is_engine_unit(const unit_t &u)
{
	return !u.holds.empty() && std::all_of(u.holds.begin(), u.holds.end(),
		[](const std::string &h) { return h.rfind("src/squirrel/", 0) == 0; });
}


// The edges between units: for each pair (from, to), the places that make
// the edge ("src/a.cc:3 includes src/b.h", or a row of the table).
typedef std::map<std::pair<std::string, std::string>, std::vector<std::string>> unit_edges_t;

// The loops of a graph of units: each strongly connected set of more than
// one unit, its units sorted by name (Tarjan's algorithm; the graph is small,
// so the recursion stays shallow).
std::vector<std::vector<std::string>> loops_of(const unit_edges_t &edges)
{
	std::map<std::string, std::vector<std::string>> next;
	for(const auto &e : edges) {
		next[e.first.first].push_back(e.first.second);
		next[e.first.second];
	}
	std::map<std::string, int> index;
	std::map<std::string, int> low;
	std::vector<std::string> stack;
	std::set<std::string> on_stack;
	std::vector<std::vector<std::string>> loops;
	int counter = 0;
	std::function<void(const std::string &)> visit = [&](const std::string &v) {
		index[v] = low[v] = counter++;
		stack.push_back(v);
		on_stack.insert(v);
		for(const std::string &w : next[v]) {
			if(!index.count(w)) {
				visit(w);
				low[v] = std::min(low[v], low[w]);
			}
			else if(on_stack.count(w)) {
				low[v] = std::min(low[v], index[w]);
			}
		}
		if(low[v] == index[v]) {
			std::vector<std::string> set;
			std::string w;
			do {
				w = stack.back();
				stack.pop_back();
				on_stack.erase(w);
				set.push_back(w);
			} while(w != v);
			if(set.size() > 1) {
				std::sort(set.begin(), set.end());
				loops.push_back(set);
			}
		}
	};
	for(const auto &n : next) {
		if(!index.count(n.first)) {
			visit(n.first);
		}
	}
	std::sort(loops.begin(), loops.end());
	return loops;
}


// One fault per loop: "<what> between units a, b: a -> b (place); b -> a
// (place)", with the first place of every edge inside the loop.
void report_loops(const unit_edges_t &edges, const std::string &what, std::vector<std::string> &faults)
{
	for(const std::vector<std::string> &loop : loops_of(edges)) {
		std::string fault = what + " between units ";
		for(size_t i = 0; i < loop.size(); i++) {
			fault += (i ? ", " : "") + loop[i];
		}
		fault += ":";
		const char *sep = " ";
		for(const auto &e : edges) {
			if(std::binary_search(loop.begin(), loop.end(), e.first.first) &&
				std::binary_search(loop.begin(), loop.end(), e.first.second)) {
				fault += sep + e.first.first + " -> " + e.first.second + " (" + e.second.front() + ")";
				sep = "; ";
			}
		}
		faults.push_back(fault);
	}
}


// Checks the table on its own: names, floors, the arrows and the two rules
// the table states (windows on top, the script engine apart).
void check_table(layering_t &t)
{
	std::map<std::string, std::string> holder;
	for(const unit_t &u : t.units) {
		const std::string row = "layering table line " + std::to_string(u.line) + " (" + u.name + "): ";
		if(std::count_if(t.units.begin(), t.units.end(), [&](const unit_t &o) { return o.name == u.name; }) > 1) {
			t.faults.push_back(row + "unit named twice");
		}
		for(const std::string &h : u.holds) {
			if(h.rfind("src/", 0) != 0) {
				t.faults.push_back(row + "holds " + h + ", which is not under src/");
			}
			auto [it, fresh] = holder.emplace(h, u.name);
			if(!fresh) {
				t.faults.push_back(row + "holds " + h + ", which " + it->second + " holds already");
			}
		}
		for(const std::string &m : u.may) {
			const unit_t *target = t.find(m);
			if(target == nullptr) {
				t.faults.push_back(row + "names unknown unit " + m);
			}
			else if(target->floor > u.floor) {
				t.faults.push_back(row + "includes " + m + " on the higher floor " + std::to_string(target->floor) +
					" without marking the edge upward");
			}
		}
		for(const std::string &m : u.upward) {
			const unit_t *target = t.find(m);
			if(target == nullptr) {
				t.faults.push_back(row + "names unknown unit " + m);
			}
			else if(target->floor <= u.floor) {
				t.faults.push_back(row + "marks the edge to " + m + " upward, but it is not on a higher floor");
			}
		}
	}

	const unit_t *gui = nullptr;
	for(const unit_t &u : t.units) {
		if(is_gui_unit(u) && (gui == nullptr || u.floor < gui->floor)) {
			gui = &u;
		}
	}
	if(gui == nullptr) {
		t.faults.push_back("layering table: no row holds src/gui/");
	}
	for(const unit_t &u : t.units) {
		std::set<std::string> all = u.may;
		all.insert(u.upward.begin(), u.upward.end());
		for(const std::string &m : all) {
			const unit_t *target = t.find(m);
			if(target == nullptr) {
				continue;
			}
			if(gui && is_gui_unit(*target) && u.floor < gui->floor) {
				t.faults.push_back("layering table line " + std::to_string(u.line) + " (" + u.name +
					"): below the windows, but includes " + m);
			}
			if(is_engine_unit(u) && m != "types" && !is_engine_unit(*target)) {
				t.faults.push_back("layering table line " + std::to_string(u.line) + " (" + u.name +
					"): the script engine includes " + m);
			}
		}
	}

	// Rows that permit each other in a loop would let the includes close it.
	unit_edges_t permitted;
	for(const unit_t &u : t.units) {
		std::set<std::string> all = u.may;
		all.insert(u.upward.begin(), u.upward.end());
		for(const std::string &m : all) {
			if(m != u.name && t.find(m) != nullptr) {
				permitted[{ u.name, m }].push_back("layering table line " + std::to_string(u.line));
			}
		}
	}
	report_loops(permitted, "layering table: a loop of permitted edges", t.faults);
}


// The table that starts at the header row "| Floor | Unit | Holds | May include |".
layering_t parse_layering(const std::string &document)
{
	layering_t t;
	std::stringstream in(document);
	std::string line;
	int number = 0;
	bool in_table = false;
	bool found = false;
	while(std::getline(in, line)) {
		number++;
		const std::vector<std::string> cells = cells_of(line);
		if(!in_table) {
			if(cells.size() == 4 && cells[0] == "Floor" && cells[1] == "Unit" && cells[2] == "Holds" && cells[3] == "May include") {
				in_table = found = true;
			}
			continue;
		}
		if(cells.empty()) {
			break;  // the first line that is no table row ends the table
		}
		if(cells[0].find("---") != std::string::npos) {
			continue;
		}
		const std::string row = "layering table line " + std::to_string(number) + ": ";
		if(cells.size() != 4) {
			t.faults.push_back(row + "a row has four cells");
			continue;
		}
		unit_t u;
		u.line = number;
		char *end = nullptr;
		const long floor = strtol(cells[0].c_str(), &end, 10);
		if(cells[0].empty() || *end != 0 || floor < 0 || floor > 99) {
			t.faults.push_back(row + "floor \"" + cells[0] + "\" is no number 0..99");
			continue;
		}
		u.floor = (int)floor;
		const auto name = tokens_of(cells[1]);
		if(name.size() != 1) {
			t.faults.push_back(row + "the unit cell names one unit");
			continue;
		}
		u.name = name[0].first;
		for(const auto &h : tokens_of(cells[2])) {
			u.holds.push_back(h.first);
		}
		if(u.holds.empty()) {
			t.faults.push_back(row + "the unit holds no files");
		}
		for(const auto &[m, up] : tokens_of(cells[3])) {
			(up ? u.upward : u.may).insert(m);
		}
		t.units.push_back(u);
	}
	if(!found) {
		t.faults.push_back("no layering table (header \"| Floor | Unit | Holds | May include |\")");
	}
	check_table(t);
	return t;
}


std::string folder_of(const std::string &path)
{
	const size_t slash = path.rfind('/');
	return slash == std::string::npos ? std::string() : path.substr(0, slash);
}


// The unit of a file: the row naming the file itself, else its stem
// ("src/x/name.*"), else its folder ("src/x/").
const unit_t *unit_of(const layering_t &t, const std::string &path)
{
	const std::string folder = folder_of(path) + "/";
	const size_t dot = path.rfind('.');
	const std::string stem = dot != std::string::npos && dot > folder.size() ? path.substr(0, dot) + ".*" : std::string();
	const unit_t *by_stem = nullptr;
	const unit_t *by_folder = nullptr;
	for(const unit_t &u : t.units) {
		for(const std::string &h : u.holds) {
			if(h == path) {
				return &u;
			}
			if(!stem.empty() && h == stem) {
				by_stem = &u;
			}
			if(h == folder) {
				by_folder = &u;
			}
		}
	}
	return by_stem ? by_stem : by_folder;
}


// "a/b/../c.h" as "a/c.h"; empty when ".." would leave the tree.
std::string normalise(const std::string &path)
{
	std::vector<std::string> parts;
	std::stringstream in(path);
	std::string part;
	while(std::getline(in, part, '/')) {
		if(part.empty() || part == ".") {
			continue;
		}
		if(part == "..") {
			if(parts.empty()) {
				return std::string();
			}
			parts.pop_back();
			continue;
		}
		parts.push_back(part);
	}
	std::string out;
	for(const std::string &p : parts) {
		out += (out.empty() ? "" : "/") + p;
	}
	return out;
}


struct include_t
{
	int line;
	std::string name;
};

// The #include "..." lines of a text.
std::vector<include_t> includes_of(const std::string &text)
{
	std::vector<include_t> out;
	std::stringstream in(text);
	std::string line;
	int number = 0;
	while(std::getline(in, line)) {
		number++;
		size_t p = line.find_first_not_of(" \t");
		if(p == std::string::npos || line[p] != '#') {
			continue;
		}
		p = line.find_first_not_of(" \t", p + 1);
		if(p == std::string::npos || line.compare(p, 7, "include") != 0) {
			continue;
		}
		p = line.find_first_not_of(" \t", p + 7);
		if(p == std::string::npos || line[p] != '"') {
			continue;
		}
		const size_t end = line.find('"', p + 1);
		if(end != std::string::npos) {
			out.push_back({ number, line.substr(p + 1, end - p - 1) });
		}
	}
	return out;
}


bool is_source(const std::string &path)
{
	static const char *const endings[] = { ".h", ".hh", ".hpp", ".c", ".cc", ".cpp", ".inl" };
	const size_t dot = path.rfind('.');
	if(dot == std::string::npos || dot < path.rfind('/')) {
		return false;
	}
	const std::string ext = path.substr(dot);
	return std::find(std::begin(endings), std::end(endings), ext) != std::end(endings);
}


struct layering_report_t
{
	std::vector<std::string> faults;
	int edges_checked = 0;
};

// Every source file must belong to a unit, and every include must resolve
// (relative to the including file, then to src/) to a file of a unit that
// the including unit may include.
layering_report_t check_layering(const std::string &document, const std::vector<source_file_t> &files)
{
	const layering_t t = parse_layering(document);
	layering_report_t report;
	report.faults = t.faults;
	unit_edges_t included;
	std::set<std::string> present;
	for(const source_file_t &f : files) {
		present.insert(f.path);
	}
	for(const source_file_t &f : files) {
		if(!is_source(f.path)) {
			continue;
		}
		const unit_t *from = unit_of(t, f.path);
		if(from == nullptr) {
			report.faults.push_back(f.path + ": no unit of the layering table holds this file");
			continue;
		}
		for(const include_t &inc : includes_of(f.text)) {
			const std::string where = f.path + ":" + std::to_string(inc.line) + ": ";
			std::string target = normalise(folder_of(f.path) + "/" + inc.name);
			if(!present.count(target)) {
				target = normalise("src/" + inc.name);
			}
			if(target.empty() || !present.count(target)) {
				report.faults.push_back(where + "\"" + inc.name + "\" does not resolve to a file under src/");
				continue;
			}
			const unit_t *to = unit_of(t, target);
			if(to == nullptr) {
				report.faults.push_back(where + "includes " + target + ", which no unit of the layering table holds");
				continue;
			}
			report.edges_checked++;
			if(to != from) {
				included[{ from->name, to->name }].push_back(f.path + ":" + std::to_string(inc.line) + " includes " + target);
			}
			if(to != from && !from->may.count(to->name) && !from->upward.count(to->name)) {
				report.faults.push_back(where + "includes " + target + " (unit " + to->name + "), which unit " +
					from->name + " may not include");
			}
		}
	}
	report_loops(included, "a loop of includes", report.faults);
	return report;
}


std::string read_file(const std::filesystem::path &path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream s;
	s << in.rdbuf();
	return s.str();
}


const std::filesystem::path source_dir = KEL_SOURCE_DIR;

std::vector<source_file_t> read_source_tree()
{
	std::vector<source_file_t> files;
	for(const auto &entry : std::filesystem::recursive_directory_iterator(source_dir / "src")) {
		if(entry.is_regular_file()) {
			files.push_back({ std::filesystem::relative(entry.path(), source_dir).generic_string(), read_file(entry.path()) });
		}
	}
	std::sort(files.begin(), files.end(), [](const source_file_t &a, const source_file_t &b) { return a.path < b.path; });
	return files;
}


std::string lines_of(const std::vector<std::string> &faults)
{
	std::string out;
	for(const std::string &f : faults) {
		out += f + "\n";
	}
	return out;
}


TEST(IncludeLayering, SourceTreeKeepsTheArchitectureTable)
{
	const std::string document = read_file(source_dir / "docs" / "architecture.md");
	const std::vector<source_file_t> files = read_source_tree();
	ASSERT_GT(files.size(), 100u) << "the source tree was not found at " << source_dir;
	const layering_report_t report = check_layering(document, files);
	EXPECT_TRUE(report.faults.empty()) << lines_of(report.faults);
	EXPECT_GT(report.edges_checked, 500);
}


// `files` with `#include "<include>"` as the last line of `file` (created
// if absent); returns the line number of the planted include.
int plant_include(std::vector<source_file_t> &files, const std::string &file, const std::string &include)
{
	auto it = std::find_if(files.begin(), files.end(), [&](const source_file_t &f) { return f.path == file; });
	if(it == files.end()) {
		files.push_back({ file, std::string() });
		it = files.end() - 1;
	}
	if(!it->text.empty() && it->text.back() != '\n') {
		it->text += '\n';
	}
	it->text += "#include \"" + include + "\"\n";
	return (int)std::count(it->text.begin(), it->text.end(), '\n');
}


// Wrong edges planted into the real tree, each caught and named by file and
// line; where the edge closes a loop of units, the loop is named as well,
// with the planted include as one of its edges.
TEST(IncludeLayering, PlantedWrongEdgesAreNamedByFileAndLine)
{
	const std::string document = read_file(source_dir / "docs" / "architecture.md");
	const std::vector<source_file_t> tree = read_source_tree();
	const struct {
		const char *file;       // gets the include as its last line (created if absent)
		const char *include;
		const char *expected;   // part of the one fault after "file:line: "
	} cases[] = {
		// a container reaching up into persistence
		{ "src/tpl/vector_tpl.h", "../dataobj/loadsave.h", "(unit src/dataobj), which unit src/tpl may not include" },
		// the script engine reaching into the game
		{ "src/squirrel/squirrel/sqvm.cc", "../../utils/log.h", "which unit src/squirrel/squirrel may not include" },
		// the settings record reaching the world
		{ "src/dataobj/settings.cc", "../kelworld.h", "(unit map), which unit src/dataobj may not include" },
		// the map reaching up to the companies
		{ "src/kelworld.h", "player/kelplay.h", "(unit economy), which unit map may not include" },
		// a container reaching the system layer's implementation
		{ "src/tpl/vector_tpl.h", "../utils/searchfolder.h", "(unit system), which unit src/tpl may not include" },
		// the renderer reaching the descriptors
		{ "src/display/kelgraph_images.cc", "../descriptor/image.h", "which unit src/display may not include" },
		// the world reaching a window
		{ "src/kelworld.cc", "gui/gui_frame.h", "(unit src/gui), which unit world may not include" },
		// a header of another unit of the same floor that the row does not name
		{ "src/sound/sound.h", "../music/music.h", "(unit src/music), which unit src/sound may not include" },
		// out of the source tree
		{ "src/boden/grund.h", "../../tests/support/tempdir.h", "does not resolve to a file under src/" },
		// a folder the table does not know
		{ "src/newfolder/thing.cc", "../keltypes.h", "no unit of the layering table holds this file" },
	};
	for(const auto &c : cases) {
		std::vector<source_file_t> files = tree;
		const int line = plant_include(files, c.file, c.include);
		// the window header the world tries to include
		files.push_back({ "src/gui/gui_frame.h", "#include \"../keltypes.h\"\n" });

		const layering_report_t report = check_layering(document, files);
		ASSERT_GE(report.faults.size(), 1u) << c.file;
		const std::string &fault = report.faults[0];
		const std::string where = std::string(c.file) + (strstr(c.expected, "holds this file") ? ": " : ":" + std::to_string(line) + ": ");
		EXPECT_EQ(fault.rfind(where, 0), 0u) << fault;
		EXPECT_NE(fault.find(c.expected), std::string::npos) << fault;
		for(size_t i = 1; i < report.faults.size(); i++) {
			EXPECT_EQ(report.faults[i].rfind("a loop of includes between units ", 0), 0u) << c.file << "\n" << lines_of(report.faults);
			EXPECT_NE(report.faults[i].find("(" + std::string(c.file) + ":" + std::to_string(line) + " includes "), std::string::npos)
				<< report.faults[i];
		}
	}
}


// A small tree under a small table: which hold wins, and how an edge is
// allowed or refused.
TEST(IncludeLayering, EdgesFollowTheMostSpecificHold)
{
	const std::string table =
		"| Floor | Unit | Holds | May include |\n"
		"|---|---|---|---|\n"
		"| 0 | `types` | `src/keltypes.*` | — |\n"
		"| 0 | `low` | `src/a/value.*` `src/a/tag.h` | `types` |\n"
		"| 1 | `src/b` | `src/b/` | `types` `low` ↑`src/a` |\n"
		"| 1 | `src/c` | `src/c/` | `types` `low` |\n"
		"| 2 | `src/a` | `src/a/` | `types` `low` |\n"
		"| 3 | `src/gui` | `src/gui/` | `types` |\n"
		"| 1 | `src/squirrel/squirrel` | `src/squirrel/squirrel/` | `types` |\n"
		"\n";
	const std::vector<source_file_t> base = {
		{ "src/keltypes.h", "" },
		{ "src/a/value.h", "#include \"../keltypes.h\"\n" },
		{ "src/a/value.cc", "#include \"value.h\"\n#include \"other.h\"\n" },  // value.cc is low: may not include src/a
		{ "src/a/tag.h", "" },
		{ "src/a/other.h", "#include \"value.h\"\n" },
		{ "src/b/user.h", "#include \"../a/value.h\"\n#include \"../a/other.h\"\n" },  // the upward edge
		{ "src/c/client.cc", "#include \"a/tag.h\"\n#include \"keltypes.h\"\n#include \"../a/other.h\"\n" },
	};
	const layering_report_t report = check_layering(table, base);
	EXPECT_EQ(lines_of(report.faults),
		"src/a/value.cc:2: includes src/a/other.h (unit src/a), which unit low may not include\n"
		"src/c/client.cc:3: includes src/a/other.h (unit src/a), which unit src/c may not include\n"
		"a loop of includes between units low, src/a: low -> src/a (src/a/value.cc:2 includes src/a/other.h); "
		"src/a -> low (src/a/other.h:1 includes src/a/value.h)\n");
	EXPECT_EQ(report.edges_checked, 9);
}


// Loops between units, planted into a small sound tree: each is named with
// its units and one include (or table row) per edge; an upward edge that
// the table does not mark is named by file and line.
TEST(IncludeLayering, LoopsAndUnmarkedUpwardEdgesAreNamed)
{
	const std::string head =
		"| Floor | Unit | Holds | May include |\n"
		"|---|---|---|---|\n"
		"| 0 | `types` | `src/keltypes.*` | — |\n";
	const std::string sound_rows =
		"| 1 | `src/a` | `src/a/` | `types` |\n"
		"| 1 | `src/b` | `src/b/` | `types` `src/a` |\n"
		"| 2 | `src/c` | `src/c/` | `types` `src/a` `src/b` |\n"
		"| 3 | `src/gui` | `src/gui/` | `types` |\n";
	const std::vector<source_file_t> base = {
		{ "src/keltypes.h", "" },
		{ "src/a/x.h", "#include \"../keltypes.h\"\n" },
		{ "src/a/x.cc", "#include \"x.h\"\n" },
		{ "src/b/y.h", "#include \"../a/x.h\"\n" },
		{ "src/c/z.h", "#include \"../b/y.h\"\n" },
		{ "src/gui/w.h", "" },
	};
	EXPECT_EQ(lines_of(check_layering(head + sound_rows, base).faults), "");

	const struct {
		const char *what;
		const char *rows;         // the table's rows after `types`
		const char *file;         // gets the include as its last line
		const char *include;
		const char *expected;     // every fault, one a line
	} cases[] = {
		{ "a two-unit loop that the table refuses one way", sound_rows.c_str(), "src/a/x.cc", "../b/y.h",
			"src/a/x.cc:2: includes src/b/y.h (unit src/b), which unit src/a may not include\n"
			"a loop of includes between units src/a, src/b: src/a -> src/b (src/a/x.cc:2 includes src/b/y.h); "
			"src/b -> src/a (src/b/y.h:1 includes src/a/x.h)\n" },
		{ "a three-unit loop through an upward edge", sound_rows.c_str(), "src/a/x.h", "../c/z.h",
			"src/a/x.h:2: includes src/c/z.h (unit src/c), which unit src/a may not include\n"
			"a loop of includes between units src/a, src/b, src/c: src/a -> src/c (src/a/x.h:2 includes src/c/z.h); "
			"src/b -> src/a (src/b/y.h:1 includes src/a/x.h); src/c -> src/b (src/c/z.h:1 includes src/b/y.h)\n" },
		{ "the bottom unit reaching up into a loop", sound_rows.c_str(), "src/keltypes.h", "b/y.h",
			"src/keltypes.h:1: includes src/b/y.h (unit src/b), which unit types may not include\n"
			"a loop of includes between units src/a, src/b, types: src/a -> types (src/a/x.h:1 includes src/keltypes.h); "
			"src/b -> src/a (src/b/y.h:1 includes src/a/x.h); types -> src/b (src/keltypes.h:1 includes src/b/y.h)\n" },
		{ "an upward edge to a unit that does not reach back", sound_rows.c_str(), "src/b/y.cc", "../gui/w.h",
			"src/b/y.cc:1: includes src/gui/w.h (unit src/gui), which unit src/b may not include\n" },
		{ "rows that permit each other, and the includes that use it",
			"| 1 | `src/a` | `src/a/` | `types` `src/b` |\n"
			"| 1 | `src/b` | `src/b/` | `types` `src/a` |\n"
			"| 2 | `src/c` | `src/c/` | `types` `src/a` `src/b` |\n"
			"| 3 | `src/gui` | `src/gui/` | `types` |\n",
			"src/a/x.cc", "../b/y.h",
			"layering table: a loop of permitted edges between units src/a, src/b: src/a -> src/b (layering table line 4); "
			"src/b -> src/a (layering table line 5)\n"
			"a loop of includes between units src/a, src/b: src/a -> src/b (src/a/x.cc:2 includes src/b/y.h); "
			"src/b -> src/a (src/b/y.h:1 includes src/a/x.h)\n" },
		{ "an upward edge marked with the arrow that closes a loop",
			"| 1 | `src/a` | `src/a/` | `types` \xE2\x86\x91`src/c` |\n"
			"| 1 | `src/b` | `src/b/` | `types` `src/a` |\n"
			"| 2 | `src/c` | `src/c/` | `types` `src/a` `src/b` |\n"
			"| 3 | `src/gui` | `src/gui/` | `types` |\n",
			"src/a/x.cc", "../c/z.h",
			"layering table: a loop of permitted edges between units src/a, src/b, src/c: src/a -> src/c (layering table line 4); "
			"src/b -> src/a (layering table line 5); src/c -> src/a (layering table line 6); src/c -> src/b (layering table line 6)\n"
			"a loop of includes between units src/a, src/b, src/c: src/a -> src/c (src/a/x.cc:2 includes src/c/z.h); "
			"src/b -> src/a (src/b/y.h:1 includes src/a/x.h); src/c -> src/b (src/c/z.h:1 includes src/b/y.h)\n" },
	};
	for(const auto &c : cases) {
		std::vector<source_file_t> files = base;
		plant_include(files, c.file, c.include);
		EXPECT_EQ(lines_of(check_layering(head + c.rows, files).faults), c.expected) << c.what;
	}
}


// Faults of the table itself, each in a table that is otherwise sound.
TEST(IncludeLayering, TableFaultsAreReported)
{
	const std::string head =
		"| Floor | Unit | Holds | May include |\n"
		"|---|---|---|---|\n"
		"| 0 | `types` | `src/keltypes.*` | — |\n"
		"| 1 | `src/squirrel/squirrel` | `src/squirrel/squirrel/` | `types` |\n"
		"| 2 | `src/utils` | `src/utils/` | `types` |\n"
		"| 5 | `src/gui` | `src/gui/` | `types` `src/utils` |\n";
	const struct {
		const char *row;
		const char *expected;
	} cases[] = {
		{ "| 1 | `low` | `src/low/` | `src/utils` |\n", "(low): includes src/utils on the higher floor 2 without marking the edge upward" },
		{ "| 3 | `high` | `src/high/` | ↑`src/utils` |\n", "(high): marks the edge to src/utils upward, but it is not on a higher floor" },
		{ "| 3 | `high` | `src/high/` | `nowhere` |\n", "(high): names unknown unit nowhere" },
		{ "| 3 | `high` | `src/utils/` | `types` |\n", "(high): holds src/utils/, which src/utils holds already" },
		{ "| 3 | `high` | `tools/lib/` | `types` |\n", "(high): holds tools/lib/, which is not under src/" },
		{ "| 1 | `src/squirrel/sqstdlib` | `src/squirrel/sqstdlib/` | `types` `src/squirrel/squirrel` ↑`src/utils` |\n",
			"(src/squirrel/sqstdlib): the script engine includes src/utils" },
		{ "| 3 | `world` | `src/kelworld.*` | `types` ↑`src/gui` |\n", "(world): below the windows, but includes src/gui" },
		{ "| x | `high` | `src/high/` | `types` |\n", "floor \"x\" is no number 0..99" },
		{ "| 3 | `high` `higher` | `src/high/` | `types` |\n", "the unit cell names one unit" },
	};
	EXPECT_TRUE(parse_layering(head).faults.empty()) << lines_of(parse_layering(head).faults);
	for(const auto &c : cases) {
		const layering_t t = parse_layering(head + c.row);
		ASSERT_EQ(t.faults.size(), 1u) << c.row << lines_of(t.faults);
		EXPECT_NE(t.faults[0].find(c.expected), std::string::npos) << t.faults[0];
	}
	EXPECT_NE(lines_of(parse_layering("no table here\n").faults).find("no layering table"), std::string::npos);
	EXPECT_NE(lines_of(parse_layering(
		"| Floor | Unit | Holds | May include |\n|---|---|---|---|\n| 0 | `types` | `src/keltypes.*` | — |\n").faults)
		.find("no row holds src/gui/"), std::string::npos);
}

} // namespace
