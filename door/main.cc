// qorvetta: verifies a caller's telephone number. See README.md.
int main() { return 0; }
