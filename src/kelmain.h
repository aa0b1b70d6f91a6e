#ifndef KELMAIN_H
#define KELMAIN_H

// The program's start-up sequence; returns the process exit code.
int kelv_main(int argc, char **argv);

#endif
