// Every source file under src/ (outside the script engine in src/squirrel/)
// opens with a comment saying what it holds: the first line of a .cc file,
// the first line after the include guard of a header.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string trim(const std::string &s)
{
	const size_t a = s.find_first_not_of(" \t\r");
	if(a == std::string::npos) {
		return std::string();
	}
	const size_t b = s.find_last_not_of(" \t\r");
	return s.substr(a, b - a + 1);
}


bool starts_with(const std::string &s, const char *prefix)
{
	return s.rfind(prefix, 0) == 0;
}


// Whether the text opens with a head: its first non-blank line is a comment
// with words in it. A header may put its include guard (or "#pragma once")
// before the head, nothing else.
bool has_head(const std::string &path, const std::string &text)
{
	std::vector<std::string> lines;
	std::istringstream in(text);
	for(std::string line; std::getline(in, line);) {
		line = trim(line);
		if(!line.empty()) {
			lines.push_back(line);
		}
	}
	size_t i = 0;
	const bool header = path.size() >= 2 && path.compare(path.size() - 2, 2, ".h") == 0;
	if(header) {
		if(i + 1 < lines.size() && starts_with(lines[i], "#ifndef") && starts_with(lines[i + 1], "#define")) {
			i += 2;
		}
		else if(i < lines.size() && starts_with(lines[i], "#pragma once")) {
			i += 1;
		}
	}
	if(i >= lines.size()) {
		return false;
	}
	const std::string &first = lines[i];
	if(!starts_with(first, "//") && !starts_with(first, "/*")) {
		return false;
	}
	// a bare "//" or "/*" is no sentence
	return trim(first.substr(2)).size() > 1;
}


const std::filesystem::path source_dir = KEL_SOURCE_DIR;

std::string read_file(const std::filesystem::path &path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream s;
	s << in.rdbuf();
	return s.str();
}


TEST(FileHead, EveryFileUnderSrcOpensWithItsPurpose)
{
	std::vector<std::string> checked;
	std::vector<std::string> missing;
	for(const auto &entry : std::filesystem::recursive_directory_iterator(source_dir / "src")) {
		if(!entry.is_regular_file()) {
			continue;
		}
		const std::string rel = std::filesystem::relative(entry.path(), source_dir).generic_string();
		if(starts_with(rel, "src/squirrel/")) {
			continue;
		}
		const std::string ext = entry.path().extension().string();
		if(ext != ".cc" && ext != ".h") {
			continue;
		}
		checked.push_back(rel);
		if(!has_head(rel, read_file(entry.path()))) {
			missing.push_back(rel);
		}
	}
	ASSERT_GT(checked.size(), 300u) << "the source tree was not found at " << source_dir;
	std::sort(missing.begin(), missing.end());
	std::string list;
	for(const std::string &m : missing) {
		list += "  " + m + "\n";
	}
	EXPECT_TRUE(missing.empty()) << missing.size()
		<< " files open without a comment saying what they hold and the rule a reader must know"
		   " (a .cc file on its first line, a header right after its include guard):\n"
		<< list;
}


TEST(FileHead, HeadsAreFoundOnlyWhereTheyStand)
{
	const struct {
		const char *path;
		const char *text;
		bool head;
	} cases[] = {
		{ "src/a.cc", "// Holds the thing.\n\n#include \"a.h\"\n", true },
		{ "src/a.cc", "\n\n/* Holds the thing. */\n#include \"a.h\"\n", true },
		{ "src/a.cc", "#include \"a.h\"\n\n// Holds the thing.\n", false },
		{ "src/a.cc", "//\n#include \"a.h\"\n", false },
		{ "src/a.cc", "", false },
		{ "src/a.h", "#ifndef A_H\n#define A_H\n\n// Holds the thing.\n\n#include \"b.h\"\n#endif\n", true },
		{ "src/a.h", "#pragma once\n// Holds the thing.\nclass a_t;\n", true },
		{ "src/a.h", "// Holds the thing.\n#ifndef A_H\n#define A_H\n#endif\n", true },
		// the comment after the includes describes a declaration, not the file
		{ "src/a.h", "#ifndef A_H\n#define A_H\n\n#include \"b.h\"\n\n// A thing.\nclass a_t;\n#endif\n", false },
		{ "src/a.h", "#ifndef A_H\n#define A_H\n#endif\n", false },
		// a guard is a header's privilege
		{ "src/a.cc", "#ifndef A_H\n#define A_H\n// Holds the thing.\n", false },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(has_head(c.path, c.text), c.head) << c.path << ":\n" << c.text;
	}
}

} // namespace
