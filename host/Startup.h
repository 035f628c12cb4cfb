#pragma once
// Process entry of the host: brings the platform up, runs the main routine and
// tears everything down again. Always returns 0.
int PelmoraWinMain(const char* commandLine);
