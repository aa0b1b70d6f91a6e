// Reads a configuration file object by object, with its bracket expansions
// and expressions, and asks each object for the keys the input names in
// every form a reader of configuration files asks for them. Every input must
// give objects, logged warnings, or the fatal error of mismatched brackets;
// never a crash.
//
// Seeds: fuzz/corpus/tabfile_fuzz/, written by tools/mkformatseeds.

#include "format_fuzz_env.h"

#include <memory>
#include <string>
#include <vector>

#include "dataobj/koord.h"
#include "dataobj/tabfile.h"

namespace {

// The keys as the lines write them: the text before "=" of each line.
std::vector<std::string> keys_of(const uint8_t *data, size_t size)
{
	std::vector<std::string> keys;
	size_t start = 0;
	for(size_t i = 0; i <= size && keys.size() < 64; i++) {
		if(i == size || data[i] == '\n') {
			const std::string line(reinterpret_cast<const char *>(data) + start, i - start);
			const size_t eq = line.find('=');
			if(eq != std::string::npos && eq > 0) {
				keys.push_back(line.substr(0, eq));
			}
			start = i + 1;
		}
	}
	return keys;
}

void ask(tabfileobj_t &obj, const std::string &key)
{
	const char *k = key.c_str();
	(void)strlen(obj.get(k));
	(void)obj.get_string(k, nullptr);
	(void)obj.get_int(k, 7);
	(void)obj.get_int64(k, 7);
	std::unique_ptr<sint32[]> ints(obj.get_ints(k));
	for(sint32 i = 1; i <= ints[0]; i++) {
		(void)ints[i];
	}
	std::unique_ptr<sint64[]> longs(obj.get_sint64s(k));
	for(sint64 i = 1; i <= longs[0]; i++) {
		(void)longs[i];
	}
	sint16 x = 0, y = 0;
	(void)obj.get_x_y(k, x, y);
	(void)obj.get_koord(k, koord(1, 2));
	(void)obj.get_scr_size(k, scr_size(1, 2));
	uint32 rgb = 0;
	(void)obj.get_color(k, 0, &rgb);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const std::string path = format_fuzz::folder() + "input.tab";
	format_fuzz::write_plain(path, data, size);
	const std::vector<std::string> keys = keys_of(data, size);

	tabfile_t file;
	if(!file.open(path.c_str())) {
		return 0;
	}
	tabfileobj_t obj;
	try {
		for(int objects = 0; objects < 64 && file.read(obj); objects++) {
			for(const std::string &key : keys) {
				ask(obj, key);
			}
			obj.unused("#");
		}
	}
	catch(const format_fuzz::fatal_exit_t &) {
	}
	return 0;
}
