#ifndef TESTS_SUPPORT_LOG_CAPTURE_H
#define TESTS_SUPPORT_LOG_CAPTURE_H

#include <memory>
#include <string>

#include "support/tempdir.h"
#include "utils/log.h"

// Sends the main log `dbg` to a file of its own at full detail for the
// lifetime of the object, so that a test can read what was logged; restores
// the log and its level afterwards.
class log_capture_t
{
public:
	log_capture_t();
	~log_capture_t();
	log_capture_t(const log_capture_t &) = delete;
	log_capture_t &operator=(const log_capture_t &) = delete;

	// Everything logged so far.
	std::string text() const;
	// Whether the log holds this text.
	bool contains(const std::string &part) const { return text().find(part) != std::string::npos; }
	// How often it holds it.
	int count(const std::string &part) const;

private:
	temp_dir_t dir;
	std::string path;
	std::unique_ptr<log_t> log;
	log_t *previous;
	uint8 previous_level;
};

#endif
