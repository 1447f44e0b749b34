// main.cpp: the main job's driver. It runs the furthest workflow of the system that exists.
#include <cstdio>

int main()
{
    std::printf("Vellumtide: the platform core is built; the CAD host and the plug-in are not built yet.\n");
    return 0;
}
