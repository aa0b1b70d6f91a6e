#include "environment.h"

#include "../network/network.h"

uint8 env_t::verbose_debug = 0;
uint8 env_t::pak_height_conversion_factor = 1;
const char *env_t::language_iso = "en";
bool env_t::networkmode = false;
uint16 &env_t::server = network_server_port;
uint32 env_t::fps = 25;
uint32 env_t::network_frames_per_step = 4;
uint32 env_t::server_frames_ahead = 4;
uint32 env_t::default_ai_construction_speed = 8000;
uint8 env_t::just_in_time = 1;
settings_t env_t::default_settings;
