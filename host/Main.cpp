/*
 * Hands the program's name and first argument to HostMain, empty where missing.
 */
#include "host/HostMain.h"

int main(int argc, char* argv[]) {
    return skyvale::HostMain({argc > 0 ? argv[0] : "", argc > 1 ? argv[1] : ""});
}
