// Compiles the source file that it is given and prints the processor time that this took, in seconds.
#include "engine/Engine.h"
#include "engine/stdlib/StandardLibraries.h"

#include <ctime>
#include <iostream>

int main(int count, char** arguments) {
    if (count != 2)
        return 2;
    velkarn::TVelkarn engine;
    engine.LoadLibrary<velkarn::TVelkarnLibStd>();
    const std::clock_t start = std::clock();
    engine.LoadModuleFromFile(arguments[1]);
    std::cout << static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC << '\n';
}
