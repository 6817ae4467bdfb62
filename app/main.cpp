// The game: starts the application and its main window.
#include "game/Program.h"

int main(int argc, char** argv) { return vantorel::runProgram(argc, argv); }
