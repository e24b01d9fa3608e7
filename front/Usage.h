/*
 * Lets main print the help and return 0 before it asks for a window.
 */
#pragma once

void PrintUsage();
