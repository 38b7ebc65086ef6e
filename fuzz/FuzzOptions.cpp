// The address sanitizer's settings for the fuzz targets; ASAN_OPTIONS still overrides them.
//
// Freed memory waits in a quarantine before it is handed out again, so that a use after
// free is caught. The default quarantine of 256 MB keeps each input's blocks apart from
// the next few thousand inputs' too, and touching that much fresh memory made every input
// nearly twice as slow. One input of these targets frees less than 16 MB, so a use
// after free within an input is caught as before.

extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=16";
}
