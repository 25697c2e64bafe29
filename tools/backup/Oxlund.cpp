// Entry of the backup copier.
int main(int, char**) { return 0; }
