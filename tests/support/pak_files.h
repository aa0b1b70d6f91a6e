#ifndef TESTS_SUPPORT_PAK_FILES_H
#define TESTS_SUPPORT_PAK_FILES_H

#include <string>
#include <vector>

#include "pakwriter/pak_writer.h"
#include "support/tempdir.h"

// Writes a pak file `name` with this root into the folder and returns its
// path; fails the calling test when it cannot be written.
std::string write_pak(const temp_dir_t &dir, const std::string &name, const pak_node_t &root,
	uint32 version = pak_writer_t::NEWEST_VERSION);

// Writes raw bytes as a file and returns its path.
std::string write_bytes(const temp_dir_t &dir, const std::string &name, const std::vector<uint8> &bytes);

// The bytes of a pak file with this root.
std::vector<uint8> pak_bytes(const pak_node_t &root, uint32 version = pak_writer_t::NEWEST_VERSION);

#endif
