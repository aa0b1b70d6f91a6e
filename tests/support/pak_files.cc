/*
 * Turns pak trees and raw bytes into files or byte vectors for tests. Failures are reported
 * through non-fatal expectations, so a helper still returns its path or bytes after one.
 */
#include "support/pak_files.h"

#include <cstdio>

#include <gtest/gtest.h>


std::string write_pak(const temp_dir_t &dir, const std::string &name, const pak_node_t &root, uint32 version)
{
	const std::string path = dir.file(name);
	std::string error;
	EXPECT_TRUE(pak_writer_t::write_file(path, root, version, &error)) << error;
	return path;
}


std::string write_bytes(const temp_dir_t &dir, const std::string &name, const std::vector<uint8> &bytes)
{
	const std::string path = dir.file(name);
	FILE *fp = fopen(path.c_str(), "wb");
	EXPECT_NE(fp, nullptr) << path;
	// The expectation above does not leave the function, so a null handle must be kept away from
	// fwrite and fclose.
	if(fp) {
		EXPECT_EQ(fwrite(bytes.data(), 1, bytes.size(), fp), bytes.size());
		fclose(fp);
	}
	return path;
}


std::vector<uint8> pak_bytes(const pak_node_t &root, uint32 version)
{
	std::vector<uint8> bytes;
	std::string error;
	EXPECT_TRUE(pak_writer_t::encode_file(root, bytes, version, pak_writer_t::default_header, &error)) << error;
	return bytes;
}
