#pragma once
// The program's entry after the toolkit has started: splash, then the
// application object with the first argument ("-" when there is none).

int OwlMain(int argc, char* argv[]);
