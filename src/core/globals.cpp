// Definitions of the library-global state declared in globals.h.
#include "globals.h"

int32_t chunk_file_size;
int32_t chunk_data_size;
