/*
 * Builds small WAV and MIDI files in memory as byte strings, writing numbers byte by byte so that
 * the result does not depend on the byte order of the host.
 */
#include "audio_files.h"

#include <cstdint>
#include <cstdlib>

namespace {

void put_le(std::string &out, uint32_t value, int bytes)
{
	for(int i = 0; i < bytes; i++) {
		out.push_back((char)((value >> (8 * i)) & 0xFF));
	}
}


void put_be(std::string &out, uint32_t value, int bytes)
{
	for(int i = bytes - 1; i >= 0; i--) {
		out.push_back((char)((value >> (8 * i)) & 0xFF));
	}
}


// A MIDI delta time as a variable-length quantity.
void put_vlq(std::string &out, uint32_t value)
{
	char bytes[5];
	int n = 0;
	do {
		bytes[n++] = (char)(value & 0x7F);
		value >>= 7;
	} while(value);
	// The groups of seven bits go out highest first, and all but the last have the top bit set:
	// 480 is 3 * 128 + 96, written as 0x83 0x60.
	while(n > 1) {
		out.push_back((char)(bytes[--n] | 0x80));
	}
	out.push_back(bytes[0]);
}

}


std::string make_wav(int frames, int amplitude)
{
	const uint32_t rate = 44100;
	const uint32_t data_size = (uint32_t)frames * 2;
	std::string out = "RIFF";
	// The size counts what follows this field: 4 bytes for "WAVE", 24 for the format chunk and 8
	// for the data header, then the samples.
	put_le(out, 36 + data_size, 4);
	out += "WAVEfmt ";
	put_le(out, 16, 4);
	put_le(out, 1, 2);          // PCM
	put_le(out, 1, 2);          // mono
	put_le(out, rate, 4);
	put_le(out, rate * 2, 4);   // bytes a second
	put_le(out, 2, 2);          // bytes a frame
	put_le(out, 16, 2);         // bits a sample
	out += "data";
	put_le(out, data_size, 4);
	for(int i = 0; i < frames; i++) {
		// A square wave with a period of 100 frames, which is 441 Hz at this rate.
		const int value = (i % 100) < 50 ? amplitude : -amplitude;
		put_le(out, (uint32_t)(uint16_t)(int16_t)value, 2);
	}
	return out;
}


std::string make_midi(int ticks)
{
	std::string track;
	put_vlq(track, 0);
	track += "\xC0\x00";                 // piano
	put_vlq(track, 0);
	track += "\x90\x3C\x64";             // middle C on
	put_vlq(track, (uint32_t)ticks);
	track += std::string("\x80\x3C\x00", 3); // and off
	put_vlq(track, 0);
	track += std::string("\xFF\x2F\x00", 3); // end of track

	std::string out = "MThd";
	put_be(out, 6, 4);
	put_be(out, 0, 2);    // format 0
	put_be(out, 1, 2);    // one track
	put_be(out, 480, 2);  // ticks a quarter note
	out += "MTrk";
	put_be(out, (uint32_t)track.size(), 4);
	return out + track;
}


void use_silent_audio_driver()
{
	// The last argument keeps a driver already chosen in the environment.
	setenv("SDL_AUDIODRIVER", "dummy", 0);
}
