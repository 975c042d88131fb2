#pragma once

// Where a program with a command line writes its usage and what it serves.
// A windowed Windows program has no console: one started from a command
// prompt writes to the prompt's, where its output goes nowhere else. On
// other systems the standard streams already are the terminal's.
void UseParentConsole();
