// selfdoc-view: shows the document carried behind its own program image.
int main() { return 0; }
