// Placeholder until the page host lands.
int main() { return 0; }
