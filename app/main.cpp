#include "app/Modes/EntryPoint.h"

int main(int argc, char** argv) { return App::EntryPoint::run(argc, argv); }
