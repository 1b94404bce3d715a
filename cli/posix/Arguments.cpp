/*
 * Copies the argc strings of argv, leaving out its closing null pointer.
 */
#include "cli/Arguments.h"

namespace ZARN {

std::vector<std::string> programArguments(int argc, char** argv) {
    return {argv, argv + argc};
}

} // namespace ZARN
