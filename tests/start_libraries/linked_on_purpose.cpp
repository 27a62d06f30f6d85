// A program that links Qt's network module on purpose, for the check that
// refuses such a program (tests/CMakeLists.txt, start_libraries_refuse_linked_ones):
// it uses the module, so that no linker drops it as unneeded.

#include <QHostAddress>

int main()
{
    return QHostAddress(QHostAddress::LocalHost).isLoopback() ? 0 : 1;
}
