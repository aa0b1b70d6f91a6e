// Reads a main configuration file as the program reads each copy of it
// (program, pakset, user), then the colour object after it, and uses the
// year tables it gave. Every input must give settings or logged complaints,
// never a crash or undefined arithmetic.
//
// Seeds: fuzz/corpus/kelvconf_fuzz/, written by tools/mkformatseeds.

#include "format_fuzz_env.h"

#include "dataobj/environment.h"
#include "dataobj/settings.h"
#include "dataobj/tabfile.h"
#include "utils/plainstring.h"

namespace {

// Every year near a table entry, and a sweep over all years.
void use_year_tables(const settings_t &s)
{
	for(int i = 0; i < settings_t::YEAR_TABLE_SIZE; i++) {
		const sint16 year = s.get_locality_factor_entry(i).year;
		for(int d = -1; d <= 1; d++) {
			const sint16 y = (sint16)(year + d);
			(void)s.get_locality_factor(y);
			(void)s.get_starting_money(y);
		}
	}
	for(int year = -32768; year < 32768; year += 251) {
		(void)s.get_locality_factor((sint16)year);
		(void)s.get_starting_money((sint16)year);
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const std::string path = format_fuzz::folder() + "kelvconf.tab";
	format_fuzz::write_plain(path, data, size);

	env_t::init();
	settings_t *settings = new settings_t();
	tabfile_t file;
	if(file.open(path.c_str())) {
		try {
			sint16 width = 0, height = 0, fullscreen = 0;
			plainstring objfilename;
			settings->parse_kelvconf(file, width, height, fullscreen, objfilename);
			settings_t::parse_colours(file);
			use_year_tables(*settings);
		}
		catch(const format_fuzz::fatal_exit_t &) {
		}
	}
	delete settings;
	return 0;
}
