// The same checks as C++.
#include "HeaderCheck.c"
