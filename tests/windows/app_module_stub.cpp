// A stand-in for the application module: the one entry the runner looks up.
extern "C" __declspec(dllexport) const char* tavloAppEntries()
{
    return "tavlo test module";
}
