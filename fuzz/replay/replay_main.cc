// The entry of a fuzz target's replay program: built with the normal
// compiler and linked with one fuzz/<target>.cc, it feeds each file named on
// the command line to the target's LLVMFuzzerTestOneInput, as a libFuzzer
// binary does when given files. A folder stands for the files directly in
// it, in byte order of their names. A target with an LLVMFuzzerInitialize
// has it called first.
//
// Each input is named on standard error before it runs, so that a crash,
// a sanitizer report or an abort of the target points at its input. Exit
// status 0 when every input ran; 2 when an input could not be read.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace {

// The files an argument names: itself, or a folder's regular files.
bool collect(const std::string &arg, std::vector<std::string> &files)
{
	namespace fs = std::filesystem;
	std::error_code ec;
	if(!fs::is_directory(arg, ec)) {
		files.push_back(arg);
		return true;
	}
	std::vector<std::string> found;
	for(const fs::directory_entry &e : fs::directory_iterator(arg, ec)) {
		if(e.is_regular_file(ec)) {
			found.push_back(e.path().string());
		}
	}
	if(ec) {
		fprintf(stderr, "cannot list %s: %s\n", arg.c_str(), ec.message().c_str());
		return false;
	}
	std::sort(found.begin(), found.end());
	files.insert(files.end(), found.begin(), found.end());
	return true;
}

} // namespace


int main(int argc, char **argv)
{
	if(LLVMFuzzerInitialize) {
		LLVMFuzzerInitialize(&argc, &argv);
	}
	std::vector<std::string> files;
	for(int i = 1; i < argc; i++) {
		if(!collect(argv[i], files)) {
			return 2;
		}
	}
	for(const std::string &name : files) {
		std::ifstream in(name, std::ios::binary);
		if(!in) {
			fprintf(stderr, "cannot read %s\n", name.c_str());
			return 2;
		}
		const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		fprintf(stderr, "replaying %s (%zu bytes)\n", name.c_str(), bytes.size());
		fflush(stderr);
		// A block of exactly the input's size, as libFuzzer passes, so that
		// the sanitizers see a read beyond its end.
		std::unique_ptr<uint8_t[]> data(new uint8_t[bytes.size()]);
		std::copy(bytes.begin(), bytes.end(), data.get());
		LLVMFuzzerTestOneInput(data.get(), bytes.size());
	}
	fprintf(stderr, "replayed %zu inputs\n", files.size());
	return 0;
}
