// Feeds arbitrary bytes to the pak loader as one pak file, then resolves the
// references. The loader must answer every input with a logged error or the
// fatal error a corrupt pak deserves, never with a crash or undefined
// behaviour. Fatal errors are turned into an exception here, so that one
// input that ends the program does not end the run.
//
// Descriptors live until the program ends by design, so run with
// -detect_leaks=0. Seeds: fuzz/corpus/pak_loader_fuzz/, written by
// tools/mkpakseeds.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "dataobj/environment.h"
#include "descriptor/obj_desc.h"
#include "descriptor/reader/node_payload.h"
#include "descriptor/reader/obj_reader.h"
#include "network/checksum.h"
#include "network/pakset_info.h"
#include "utils/log.h"

namespace {

struct fatal_exit_t {};

// Whether the last fatal error was an unresolvable reference.
bool fatal_was_reference = false;

void throw_on_fatal(const char *text)
{
	fatal_was_reference = text && strstr(text, "cannot resolve") != nullptr;
	throw fatal_exit_t();
}

// A registered kind of named objects ("FZND": a uint16 payload, child 0 the
// name), so that references in the input can find targets and the pakset
// checksum gets entries.
const uint32 TAG_FUZZ = obj_tag('F', 'Z', 'N', 'D');

class fuzz_desc_t : public obj_named_desc_t
{
public:
	static bool is_node_type(obj_type t) { return t == (obj_type)TAG_FUZZ; }
	uint16 value = 0;
};

class fuzz_reader_t : public obj_reader_t
{
public:
	static fuzz_reader_t the_instance;

	obj_desc_t *read_node(node_payload_t &payload, obj_node_info_t &) override
	{
		const uint16 version = payload.read_version();
		if(!payload.require(version ? 4 : 2, get_type_name(), version)) {
			return nullptr;
		}
		fuzz_desc_t *desc = new fuzz_desc_t();
		desc->value = payload.get_uint16();
		return desc;
	}

	void register_obj(obj_desc_t *&slot) override
	{
		fuzz_desc_t *desc = static_cast<fuzz_desc_t *>(slot);
		// Read every child as the kinds a family would expect.
		for(uint32 i = 0; i < desc->get_child_count() + 2u; i++) {
			(void)desc->get_child<fuzz_desc_t>(i);
			(void)desc->get_child_type(i);
		}
		obj_for_xref(get_type(), desc->get_name(), desc);
		checksum_t *chk = new checksum_t();
		chk->input(desc->value);
		chk->input(desc->get_name());
		pakset_info_t::append(desc->get_name(), get_type(), chk);
	}

	obj_type get_type() const override { return (obj_type)TAG_FUZZ; }
	const char *get_type_name() const override { return "fuzz"; }

private:
	fuzz_reader_t() { register_reader(); }
};

fuzz_reader_t fuzz_reader_t::the_instance;


std::string input_path;

void set_up()
{
	const char *base = getenv("TMPDIR");
	std::string dir = std::string(base && *base ? base : "/tmp") + "/kel-pak-fuzz-XXXXXX";
	if(mkdtemp(&dir[0]) == nullptr) {
		abort();
	}
	input_path = dir + "/input.pak";
	// Every line is formatted, none is shown.
	dbg = new log_t("/dev/null", false, true, false, nullptr, nullptr);
	log_t::fatal_hook = throw_on_fatal;
}

} // namespace


extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if(input_path.empty()) {
		set_up();
	}
	FILE *fp = fopen(input_path.c_str(), "wb");
	if(fp == nullptr) {
		abort();
	}
	if(size && fwrite(data, 1, size, fp) != size) {
		abort();
	}
	fclose(fp);

	env_t::verbose_debug = 4;
	try {
		obj_reader_t::read_file(input_path.c_str());
	}
	catch(const fatal_exit_t &) {
	}
	// Each unresolvable mandatory reference ends one attempt; the next one
	// goes on with the rest. A kind of object that is incomplete (a required
	// skin, goods or ground missing) stays so: that ends the completion.
	for(;;) {
		try {
			env_t::verbose_debug = 4;
			obj_reader_t::finish_loading();
			break;
		}
		catch(const fatal_exit_t &) {
			if(!fatal_was_reference) {
				break;
			}
		}
	}
	pakset_info_t::calculate_checksum();
	while(!pakset_info_t::info.empty()) {
		delete pakset_info_t::info.remove_first().value;
	}
	return 0;
}
