// Assimp's PLY reader leaks a few bytes of every file with a material
// element (2 bytes for the empty one a test reads): its own allocation, not
// ours.  The converter reads every file in a child that ends once it has
// answered, so only tests that call Assimp in their own process meet it.
// Leaks of our own code still count.
extern "C" const char* __lsan_default_suppressions() { return "leak:libassimp.so\n"; }
