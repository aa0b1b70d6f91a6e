// Loads a whole savegame into a world. Every input must give a loaded game
// or a refused or damaged file (load returns false and the world stays
// usable: the load catches the stream's and the records' fatal errors);
// never a crash. A fatal error that still gets out (one raised on a worker
// thread) starts the next input from a clean world.
//
// The first byte selects the compression (see format_fuzz_env.h). Seeds in
// fuzz/corpus/savegame_fuzz/: a 3 x 2 world of flat land saved by
// karte_t::save in gzip and in bzip2 (selector 0, read as they are), and
// the first 300 bytes of its binary save. Run with -detect_leaks=0:
// a fatal error leaves what the record being read had made.

#include "format_fuzz_env.h"

#include "kelworld.h"
#include "dataobj/environment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const std::string path = format_fuzz::folder() + "input.sve";
	format_fuzz::write_stream_input(path, data, size);

	static karte_t *welt = nullptr;
	if(welt == nullptr) {
		env_t::default_settings.set_size(4, 4);
		welt = new karte_t();
		welt->init_tiles();
	}
	try {
		(void)welt->load(path.c_str());
	}
	catch(const format_fuzz::fatal_exit_t &) {
		// The program would end here; the next input starts from a clean
		// world.
		welt->destroy();
	}
	return 0;
}
