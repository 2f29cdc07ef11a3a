// The table "std": standard math and conversion functions and the string classes.
#include <cmath>
#include <cstdlib>

#include "bindings/EngineApi.h"
#include "bindings/StdString.h"
#include "misc/Random.h"

namespace tarn::bindings {
namespace {

using Unary = double (*)(double);

template <Unary F>
double Call(double x) { return F(x); }

double Pow(double x, double y) { return std::pow(x, y); }
double Atan2(double y, double x) { return std::atan2(y, x); }
double Abs(double x) { return std::fabs(x); }
double Atof(const char* text) { return text ? std::atof(text) : 0.0; }
// The engine's own generator: 0 to 32767, shared with the engine's other uses.
void SRand(int seed) { misc::SRand(static_cast<unsigned>(seed)); }
int Rand() { return misc::Rand(); }

}  // namespace

void BindStdApi(lua::CLua& host) {
  using corvane::MakeFunction;
  auto* table = corvane::MakeNamespace("std");
  table->AddFunction(MakeFunction("sqrt", &Call<std::sqrt>));
  table->AddFunction(MakeFunction("srand", &SRand));
  table->AddFunction(MakeFunction("rand", &Rand));
  table->AddFunction(MakeFunction("pow", &Pow));
  table->AddFunction(MakeFunction("log10", &Call<std::log10>));
  table->AddFunction(MakeFunction("log", &Call<std::log>));
  table->AddFunction(MakeFunction("floor", &Call<std::floor>));
  table->AddFunction(MakeFunction("exp", &Call<std::exp>));
  table->AddFunction(MakeFunction("tanh", &Call<std::tanh>));
  table->AddFunction(MakeFunction("sinh", &Call<std::sinh>));
  table->AddFunction(MakeFunction("cosh", &Call<std::cosh>));
  table->AddFunction(MakeFunction("tan", &Call<std::tan>));
  table->AddFunction(MakeFunction("sin", &Call<std::sin>));
  table->AddFunction(MakeFunction("cos", &Call<std::cos>));
  table->AddFunction(MakeFunction("ceil", &Call<std::ceil>));
  table->AddFunction(MakeFunction("atof", &Atof));
  table->AddFunction(MakeFunction("atan2", &Atan2));
  table->AddFunction(MakeFunction("atan", &Call<std::atan>));
  table->AddFunction(MakeFunction("asin", &Call<std::asin>));
  table->AddFunction(MakeFunction("acos", &Call<std::acos>));
  table->AddFunction(MakeFunction("abs", &Abs));
  BindWideString(*table);
  BindNarrowString(*table);
  host.RegisterNamespace(table);
}

}  // namespace tarn::bindings
