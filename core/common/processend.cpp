#include "processend.h"

#include <cstdio>
#include <cstdlib>

void ProcessEnd::exit(int status)
{
    std::fflush(nullptr);
    std::_Exit(status);
}
