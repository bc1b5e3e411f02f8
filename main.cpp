// The executable: hands the command line to Main.
#include "control/startup.h"

int main(int argc, char** argv) { return tolvex::Main(argc, argv); }
