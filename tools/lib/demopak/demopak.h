#ifndef TOOLS_DEMOPAK_DEMOPAK_H
#define TOOLS_DEMOPAK_DEMOPAK_H

// The project's own small demo pakset: every object the loader requires
// and what a small world needs, drawn by the painters of this folder, plus
// the pakset's configuration files and its English texts.

#include <string>
#include <vector>

#include "pakwriter/pak_writer.h"

// Tile raster of the demo pakset in pixels, and its height step (pixels
// per height level at that raster: raster x step / 64).
const int DEMO_RASTER = 64;
const int DEMO_TILE_HEIGHT = 8;

struct demo_pak_file_t
{
	std::string name; // file name inside the pakset folder
	pak_node_t root;
};

struct demo_text_file_t
{
	std::string name; // path inside the pakset folder, "/" separated
	std::string text;
};

// The pak files, each a ROOT node with its objects.
std::vector<demo_pak_file_t> demo_pak_files();
// The configuration and language files.
std::vector<demo_text_file_t> demo_text_files();

// Writes the whole pakset into `folder` (made when missing, with its
// "config" and "text" folders). False with `error` set when a file cannot
// be written.
bool write_demo_pakset(const std::string &folder, std::string &error);

#endif
