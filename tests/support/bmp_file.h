#ifndef TESTS_SUPPORT_BMP_FILE_H
#define TESTS_SUPPORT_BMP_FILE_H

#include <string>
#include <vector>

#include "keltypes.h"

// Writes a picture of w x h pixels (row after row from the top, each
// 0xRRGGBB) as an uncompressed 24-bit BMP file, creating missing folders of
// the path; false when it cannot be written.
bool write_bmp(const std::string &path, int w, int h, const std::vector<uint32> &rgb);

// Draws registered images side by side, `columns` to a row, each in a cell
// of cell x cell pixels at its offset (RGB555 pixels; clear pixels stay
// grey), and writes the sheet as a BMP file.
bool write_image_sheet(const std::string &path, const std::vector<image_id> &images, int cell, int columns);

// Every pixel of a BMP file as 0xRRGGBB, row after row from the top, with
// its size; empty (with a test failure) when the file cannot be read.
std::vector<uint32> read_bmp(const std::string &path, int &width, int &height);

#endif
