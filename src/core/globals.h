// The library-global state, shared by the subsystems. All of it is zero when the library is loaded.
#pragma once

#include <cstdint>

extern int32_t chunk_file_size; // stored size of the chunk last opened for reading or closed after
                                // writing; written and read by pack_fopen_chunk and pack_fclose_chunk
extern int32_t chunk_data_size; // data size of that chunk, positive also when compressed; same users
