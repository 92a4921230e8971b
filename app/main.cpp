// PrTelvio: the Telvio exercise program.
#include "PrTelvio.h"

int main(int argc, char** argv) { return telvio::PrTelvio(argc, argv); }
