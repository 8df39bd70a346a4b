// quelmar-gen: writes a generated data set for benchmarks and load tests.
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "dataset.h"

// Exits with 2 for a wrong command line and with 1 when generating fails, so a script can tell the
// two apart.
int main(int argc, char** argv)
{
    // The option and its number come as a pair, so five arguments to main are never valid.
    if (argc != 4 && argc != 6) {
        std::cerr << "usage: quelmar-gen LINES PROGRAM_DIR DATA_DIR [--seed N]\n"
                     "  writes files.cfg, the definitions and default.css to PROGRAM_DIR and\n"
                     "  about LINES data lines to DATA_DIR\n";
        return 2;
    }
    char* end = nullptr;
    const long long lines = std::strtoll(argv[1], &end, 10);
    // end points at the first character that is not part of the number, so "12k" is refused. An
    // empty argument passes that test but yields 0, which the second one catches.
    if (*end != '\0' || lines <= 0) {
        std::cerr << "quelmar-gen: not a number of lines: " << argv[1] << "\n";
        return 2;
    }
    std::uint64_t seed = 1;
    if (argc == 6) {
        if (std::string(argv[4]) != "--seed") {
            std::cerr << "quelmar-gen: unknown option: " << argv[4] << "\n";
            return 2;
        }
        seed = std::strtoull(argv[5], nullptr, 10);
    }
    // Folders that cannot be made and files that cannot be written arrive here as exceptions.
    try {
        const auto set = quelmar::bench::GenerateDataset(lines, argv[2], argv[3], seed);
        for (const auto& f : set.Files)
            std::cout << f.Name << ".dat: " << f.Lines << " lines, " << f.Bytes << " bytes, " << f.Elements
                      << " elements\n";
        std::cout << "total: " << set.Lines << " lines, " << set.Bytes << " bytes; " << set.LinkFields
                  << " link fields, " << set.BrokenLinks << " broken; world map of " << set.WorldTiles
                  << " tiles\n";
    } catch (const std::exception& e) {
        std::cerr << "quelmar-gen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
