#pragma once
// The C runtime's random generator as the engine and its scripts know it: values from 0 to
// 32767, the same sequence for the same seed on every platform.
namespace tarn::misc {

constexpr int kRandMax = 32767;

void SRand(unsigned seed);
int Rand();

}  // namespace tarn::misc
