// PALETTE.COM: the palette show. Its exit code is the code of the key that ended it.

#include "show/main.h"

int main()
{
	return show::main();
}
