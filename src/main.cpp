// Program entry: hands over to the application shell.
#include "shell/program.h"

int main(int argc, char *argv[])
{
    return Loomwright_Main(argc, argv);
}
