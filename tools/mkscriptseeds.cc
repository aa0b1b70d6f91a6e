// Writes the seed corpus of the compiled-code fuzzer: each script given is
// compiled and its main function written as a compiled-code stream to
// OUTDIR/<script name>.cnut. Scripts that do not compile are skipped with a
// message.
//
//     mkscriptseeds fuzz/corpus/sq_readclosure_fuzz fuzz/corpus/sq_compile_fuzz/*.nut

#include "squirrel/sqstdlib/sqstdio.h"

#include <cstdio>
#include <string>

namespace {

SQInteger write_file(SQUserPointer up, SQUserPointer data, SQInteger size)
{
	return SQInteger(fwrite(data, 1, size_t(size), static_cast<FILE *>(up)));
}

std::string base_name(const std::string &path)
{
	size_t slash = path.find_last_of('/');
	std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
	size_t dot = name.rfind('.');
	return dot == std::string::npos ? name : name.substr(0, dot);
}

} // namespace

int main(int argc, char **argv)
{
	if(argc < 3) {
		fprintf(stderr, "usage: %s OUTDIR script.nut...\n", argc > 0 ? argv[0] : "mkscriptseeds");
		return 2;
	}
	HSQUIRRELVM v = sq_open(1024);
	if(!v) {
		fprintf(stderr, "cannot create the script engine\n");
		return 1;
	}
	int status = 0;
	for(int i = 2; i < argc; i++) {
		if(SQ_FAILED(sqstd_loadfile(v, argv[i], SQFalse))) {
			fprintf(stderr, "%s: does not compile, skipped\n", argv[i]);
			continue;
		}
		const std::string out = std::string(argv[1]) + "/" + base_name(argv[i]) + ".cnut";
		FILE *fp = fopen(out.c_str(), "wb");
		if(!fp) {
			fprintf(stderr, "%s: cannot write\n", out.c_str());
			status = 1;
		}
		else {
			if(SQ_FAILED(sq_writeclosure(v, write_file, fp))) {
				fprintf(stderr, "%s: cannot write the compiled code\n", out.c_str());
				status = 1;
			}
			if(fclose(fp) != 0) {
				status = 1;
			}
		}
		sq_pop(v, 1);
	}
	sq_close(v);
	return status;
}
