#pragma once

// A random integer from 0 to n over the engine's 15-bit generator; n itself
// comes out only when the generator gives its largest value.
int RandomInt(int n);
