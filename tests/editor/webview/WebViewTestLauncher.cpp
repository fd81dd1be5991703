// The web view tests' program. The tests themselves, the framework and the
// plug-in code live in a shared library, as they do in the plug-in: the web
// view's helper process loads that library to show the page, which it could
// not do with an executable.

extern "C" int selmoRunWebViewTests (int argc, char** argv);

int main (int argc, char** argv) { return selmoRunWebViewTests (argc, argv); }
