// Reads a savegame stream primitive by primitive. The stream describes
// itself: each step reads a byte whose value chooses the next primitive
// (a number of every width, a double, a bool, the three text forms, a tag
// pair, an object id, an old name marker), so any mode's file can be read
// to its end. Every input must give values, an error from the open or the
// close, or the fatal error of a corrupt savegame; never a crash.
//
// The first byte selects the compression and the buffered reader (see
// format_fuzz_env.h). Seeds: fuzz/corpus/loadsave_fuzz/, written by
// tools/mkformatseeds. Run with -detect_leaks=0: a fatal error leaves the
// texts of the primitive it ended.

#include "format_fuzz_env.h"

#include "dataobj/loadsave.h"
#include "kelmem.h"
#include "utils/plainstring.h"

namespace {

// Reads what `op` names; the seed writer writes the same.
void read_primitive(loadsave_t &file, uint8_t op)
{
	switch(op % 13) {
		case 0: { sint8 v = 0; file.rdwr_byte(v); break; }
		case 1: { sint16 v = 0; file.rdwr_short(v); break; }
		case 2: { uint32 v = 0; file.rdwr_long(v); break; }
		case 3: { sint64 v = 0; file.rdwr_longlong(v); break; }
		case 4: { double v = 0; file.rdwr_double(v); break; }
		case 5: { bool v = false; file.rdwr_bool(v); break; }
		case 6: {
			const char *s = nullptr;
			file.rdwr_str(s);
			guarded_free(const_cast<char *>(s));
			break;
		}
		case 7: {
			char buffer[32];
			file.rdwr_str(buffer, sizeof(buffer));
			(void)strlen(buffer);
			break;
		}
		case 8: {
			plainstring s;
			file.rdwr_str(s);
			(void)strlen(s.c_str());
			break;
		}
		case 9: file.start_tag("record"); break;
		case 10: file.end_tag("record"); break;
		case 11: (void)file.rd_obj_id(); break;
		default: {
			char name[16];
			file.rd_obj_id(name, sizeof(name));
			(void)strlen(name);
			break;
		}
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const std::string path = format_fuzz::folder() + "input.sve";
	const uint8_t selector = format_fuzz::write_stream_input(path, data, size);

	loadsave_t *file = new loadsave_t();
	try {
		if(file->rd_open(path.c_str())) {
			(void)file->get_version();
			(void)strlen(file->get_pak_name());
			if(selector & 4) {
				file->set_buffered(true);
			}
			for(int steps = 0; steps < 4096 && !file->is_eof() && !file->had_short_read(); steps++) {
				uint8 op = 0;
				file->rdwr_byte(op);
				if(file->had_short_read()) {
					break;
				}
				read_primitive(*file, op);
			}
			(void)file->close();
		}
	}
	catch(const format_fuzz::fatal_exit_t &) {
		// The program would end here; the stream is still taken down.
	}
	delete file;
	return 0;
}
