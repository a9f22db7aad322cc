#pragma once
#include "model/variables.hpp"

namespace tavex {

void welcome(Variables& v);
// The whole run: banner, stages in their fixed order, release, Euler check.
void run(Variables& v);
// Plane norms, base plane and the copies among the planes.
void prepare_planes(Variables& v);
// Every triple i < j < k: intersect, test, write temp.vertices-in/out.dat, print
// the progress lines. Returns the number of inside records.
long long triple_search(Variables& v);
void deallocate_all(Variables& v);
void euler_check(Variables& v);

// Runs the program on v and returns the exit status; prints a stop text or a read
// error on `err` after flushing the console.
int run_main(Variables& v, std::FILE* err);

}  // namespace tavex
