/*
 * Runs the probe on standard output and exits with its status.
 */
#include "Probe.h"

#include <iostream>

int main(int argc, char** argv) {
    return runProbe(argc, argv, std::cout);
}
