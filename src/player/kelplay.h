#ifndef PLAYER_KELPLAY_H
#define PLAYER_KELPLAY_H

#include "../keltypes.h"
#include "../utils/plainstring.h"

// A company in one of the world's slots.
class player_t
{
public:
	// A new company for slot `nr`, with the default colours of the world's
	// settings.
	explicit player_t(uint8 nr);
	virtual ~player_t() {}

	player_t(const player_t &) = delete;
	player_t &operator=(const player_t &) = delete;

	uint8 get_player_nr() const { return player_nr; }

	// The translation of the stored name ("player %i" with the number - 1
	// at first).
	const char *get_name() const;
	// Keeps at most 255 bytes, never ending inside a character.
	void set_name(const char *name);

	// The two colour values: colour index * 8, each naming a ramp of 8 shades.
	uint8 get_player_color1() const { return player_color_1; }
	uint8 get_player_color2() const { return player_color_2; }
	void set_player_color(uint8 col1, uint8 col2);

	// The simulation step and the calendar's calls; new_month is false when
	// the company is to be removed.
	virtual void step() {}
	virtual bool new_month() { return true; }
	virtual void new_year() {}

private:
	char player_name_buf[256];
	uint8 player_color_1;
	uint8 player_color_2;
	uint8 player_nr;
};

#endif
