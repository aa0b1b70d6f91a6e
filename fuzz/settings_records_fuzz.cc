// Reads the records of "settings.xml" from a savegame stream: the
// environment record, then the game settings record, as the program reads
// its settings file (selector bit 3: the settings record alone, as a
// savegame holds it). Every input must give settings, a refusal of the
// record or the stream, or the fatal error of a corrupt file; never a crash.
// The settings read are then used as the game uses them.
//
// The first byte selects the compression and the buffered reader (see
// format_fuzz_env.h). Seeds: fuzz/corpus/settings_records_fuzz/, written by
// tools/mkformatseeds. Run with -detect_leaks=0.

#include "format_fuzz_env.h"

#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "dataobj/settings.h"

namespace {

// What the game asks of a loaded settings record.
void use_settings(const settings_t &s)
{
	for(sint16 year = -20; year < 3000; year += 37) {
		(void)s.get_locality_factor(year);
		(void)s.get_starting_money(year);
	}
	(void)strlen(s.get_filename());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const std::string path = format_fuzz::folder() + "settings.xml";
	const uint8_t selector = format_fuzz::write_stream_input(path, data, size);

	env_t::init();
	loadsave_t *file = new loadsave_t();
	settings_t *settings = new settings_t();
	try {
		if(file->rd_open(path.c_str())) {
			if(selector & 4) {
				file->set_buffered(true);
			}
			if(!(selector & 8)) {
				env_t::rdwr(file);
			}
			if(settings->rdwr(file) == nullptr) {
				use_settings(*settings);
			}
			(void)file->close();
		}
	}
	catch(const format_fuzz::fatal_exit_t &) {
	}
	delete file;
	delete settings;
	return 0;
}
