#include "kelskin.h"

const skin_desc_t *skinverwaltung_t::biglogosymbol = nullptr;
