// Entry of the background remover.
#include "MaskTool.h"

int main(int argc, char** argv) { return MaskToolMain(argc, argv); }
