// Reads a text as comma-separated values field by field and line by line,
// writes the fields it got into a new list and reads that back: the fields
// must come back as they were written (the run aborts otherwise). An empty
// field is written as nothing, so one that ends a line cannot come back and
// is left out.
//
// Seeds: fuzz/corpus/csv_fuzz/, written by tools/mkformatseeds.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "utils/cbuffer.h"
#include "utils/csv.h"

namespace {

// Each line's fields, read to the end of the text or the first bad field.
std::vector<std::vector<std::string>> fields_of(CSV_t &csv)
{
	std::vector<std::vector<std::string>> lines(1);
	for(int steps = 0; steps < 100000; steps++) {
		cbuffer_t field;
		const int n = csv.get_next_field(field);
		if(n >= 0) {
			lines.back().push_back(field.get_str());
			continue;
		}
		if(n != CSV_t::END_OF_LINE || !csv.next_line()) {
			break;
		}
		lines.emplace_back();
	}
	return lines;
}

CSV_t written(const std::vector<std::vector<std::string>> &lines)
{
	CSV_t csv;
	for(size_t l = 0; l < lines.size(); l++) {
		if(l > 0) {
			csv.new_line();
		}
		for(const std::string &f : lines[l]) {
			csv.add_field(f.c_str());
		}
	}
	return csv;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const std::string text(reinterpret_cast<const char *>(data), size);
	CSV_t input(text.c_str());
	(void)input.get_lines();
	const auto lines = fields_of(input);

	auto kept = lines;
	for(auto &line : kept) {
		while(!line.empty() && line.back().empty()) {
			line.pop_back();
		}
	}
	CSV_t copy = written(kept);
	CSV_t reread(copy.get_str());
	if(fields_of(reread) != kept) {
		abort();
	}
	return 0;
}
