/*
 * Declares the entry shared by libFuzzer and the corpus replay; its one static reader rules out
 * concurrent calls.
 */
#pragma once
#include <cstddef>
#include <cstdint>

int fuzzProtocol(const uint8_t* data, size_t size);
