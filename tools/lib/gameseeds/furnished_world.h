#ifndef TOOLS_GAMESEEDS_FURNISHED_WORLD_H
#define TOOLS_GAMESEEDS_FURNISHED_WORLD_H

// A small world with one object of every kind a savegame holds records
// for, on the demo pakset: the start of the whole-game savegame fuzzer and
// of the seeds it is given.

#include <string>

class karte_t;

// Writes the demo pakset, a power line type, a ferry, an aircraft with its
// taxiway and hangar into `folder` and reads them into the registries.
// False with `error` set when that fails.
bool load_seed_paks(const std::string &folder, std::string &error);

// A 32 x 16 world of flat land with a lake and a ridge along its east
// border, made the world of the program:
// roads with two named bus stops, a railway crossing a road with a
// signal, a power line, labels, a second company, news, a bus on a line,
// a train on the railway and a ferry on the lake, each started at the end
// of its way; a road, a rail and an air depot with vehicles kept in them
// (a bus and a convoy of one, a train, an aircraft), a road bridge over a
// track, a road tunnel through the ridge, a timber forest supplying a
// sawmill, and a town. The paks must
// have been loaded. Null with `error` set when an object cannot be built.
karte_t *make_furnished_world(std::string &error);

#endif
