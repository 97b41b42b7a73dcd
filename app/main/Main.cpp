// Entry point of the engine executable.
int main() { return 0; }
