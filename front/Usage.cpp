/*
 * Writes the fixed help text that main shows when given no arguments.
 */
#include "front/Usage.h"

#include "recycle/Transcript.h"

void PrintUsage()
{
    WriteLine("Usage: Binlo cmd [cmd ...]");
    WriteLine("  cmd: File-name or Option");
    WriteLine("  opt: /S ... Skip Go Binlo");
    WriteLine("       /V ... Dsiplay Full-path");
}
